// The window back end: an SDL2 window that shows the 320 x 200 picture
// through the colour registers, sharp and at the 4:3 shape of a VGA monitor,
// letterboxed in a resizable window; F11 toggles full screen. Its events
// become driver state and BIOS keys through the display seam.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/display.h"
#include "platform/vga.h"

namespace display::win {

namespace {

constexpr int ScreenW = 320, ScreenH = 200, ScreenPixels = ScreenW * ScreenH;

SDL_Window* Window = nullptr;       // null while closed
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;     // 320 x 200 ARGB, streamed
bool IsShown = false;               // graphics mode: the window is on screen
bool FullScreen = false;            // F11 state
bool NeedRepaint = true;            // the window lost its picture (exposed, resized, shown)
bool HaveLast = false;              // LastPicture and LastDac hold the picture on screen
uint8_t LastPicture[ScreenPixels];  // composed indices of the picture on screen
uint8_t LastDac[256][3];            // colour registers of the picture on screen
uint32_t Pixels[ScreenPixels];      // ARGB upload buffer
bool SwallowText = false;           // drop the text event of the last key press (Alt combinations)
bool CursorOff = false;             // the host pointer is hidden (it is over the picture)

uint16_t Mods(uint16_t sdl) {
    uint16_t m = 0;
    if (sdl & KMOD_SHIFT) m |= ModShift;
    if (sdl & KMOD_CTRL) m |= ModCtrl;
    if (sdl & KMOD_ALT) m |= ModAlt;
    if (sdl & KMOD_NUM) m |= ModNum;
    return m;
}

Rect PictureRect() {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(Renderer, &ow, &oh);
    return LetterboxRect(ow, oh);
}

// A window point (SDL's window coordinates) to driver units; also shows
// the host pointer only outside the picture.
void PointerAt(int wx, int wy, int& x640, int& y200) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(Window, &ww, &wh);
    SDL_GetRendererOutputSize(Renderer, &ow, &oh);
    int ax = ww > 0 ? static_cast<int>(static_cast<int64_t>(wx) * ow / ww) : 0;
    int ay = wh > 0 ? static_cast<int>(static_cast<int64_t>(wy) * oh / wh) : 0;
    Rect r = LetterboxRect(ow, oh);
    AreaToDriver(r, ax, ay, x640, y200);
    bool over = ax >= r.x && ax < r.x + r.w && ay >= r.y && ay < r.y + r.h;
    if (over != CursorOff) {
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
        CursorOff = over;
    }
}

int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

void ToggleFullScreen() {
    FullScreen = !FullScreen;
    SDL_SetWindowFullscreen(Window, FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    NeedRepaint = true;
}

void OnKey(const SDL_KeyboardEvent& k) {
    if (k.keysym.sym == SDLK_F11) {
        if (!k.repeat) ToggleFullScreen();
        SwallowText = true;
        return;
    }
    BiosKey key{};
    if (KeyFromSdl(k.keysym.sym, Mods(k.keysym.mod), key, SwallowText)) bios::PushKey(key.ch, key.scan);
}

void OnText(const char* utf8) {
    if (SwallowText) {
        SwallowText = false;
        return;
    }
    for (const BiosKey& k : KeysFromText(utf8)) bios::PushKey(k.ch, k.scan);
}

void OnEvent(const SDL_Event& e) {
    int x = 0, y = 0;
    switch (e.type) {
        case SDL_QUIT: RequestClose(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) RequestClose();
            else NeedRepaint = true;   // exposed, resized, shown, restored: draw again
            break;
        case SDL_KEYDOWN: OnKey(e.key); break;
        case SDL_TEXTINPUT: OnText(e.text.text); break;
        case SDL_MOUSEMOTION:
            PointerAt(e.motion.x, e.motion.y, x, y);
            HostMove(x, y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ButtonIndex(e.button.button) < 0) break;
            PointerAt(e.button.x, e.button.y, x, y);
            HostMove(x, y);
            HostButton(ButtonIndex(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
            break;
        default: break;
    }
}

bool CanReachDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

}  // namespace

bool Open(int scale) {
    if (Window) return true;
    if (!CanReachDisplay()) return false;   // no X or Wayland: no window, and no console takeover
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");   // the run-time handles Ctrl-C and SIGTERM
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");   // the first click into the window counts
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    Window = SDL_CreateWindow("fdialog", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenW * scale,
                              ScreenH * 6 / 5 * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    // The software renderer: exact nearest-neighbour pixels, no GL driver in
    // the process, and cheap for a picture this small (drawn only when it changes).
    if (Window) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (Renderer)
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ScreenW,
                                    ScreenH);
    if (!Texture) {
        Close();
        return false;
    }
    SDL_SetTextureScaleMode(Texture, SDL_ScaleModeNearest);
    SDL_SetWindowMinimumSize(Window, ScreenW, ScreenH * 6 / 5);
    SDL_StartTextInput();
    IsShown = FullScreen = HaveLast = SwallowText = CursorOff = false;
    NeedRepaint = true;
    return true;
}

void Close() {
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    if (Window) SDL_Quit();   // all of SDL, so that nothing it started stays behind
    Window = nullptr;
    IsShown = false;
}

void Show(bool on) {
    if (!Window || on == IsShown) return;
    IsShown = on;
    if (on) {
        SDL_ShowWindow(Window);
        SDL_RaiseWindow(Window);
        NeedRepaint = true;
    } else {
        SDL_HideWindow(Window);
    }
}

bool Shown() { return Window && IsShown; }

void Present(const uint8_t* composed) {
    if (!Shown()) return;
    bool changed = !HaveLast || std::memcmp(composed, LastPicture, ScreenPixels) != 0 ||
                   std::memcmp(vga::Dac, LastDac, sizeof LastDac) != 0;
    if (!changed && !NeedRepaint) return;   // an idle screen costs nothing
    if (changed) {
        std::memcpy(LastPicture, composed, ScreenPixels);
        std::memcpy(LastDac, vga::Dac, sizeof LastDac);
        uint32_t rgb[256];
        for (int i = 0; i < 256; ++i)
            rgb[i] = 0xFF000000u | uint32_t{Dac6To8(LastDac[i][0] & 63)} << 16 |
                     uint32_t{Dac6To8(LastDac[i][1] & 63)} << 8 | Dac6To8(LastDac[i][2] & 63);
        for (int i = 0; i < ScreenPixels; ++i) Pixels[i] = rgb[composed[i]];
        SDL_UpdateTexture(Texture, nullptr, Pixels, ScreenW * 4);
        HaveLast = true;
    }
    Rect r = PictureRect();
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, &dst);
    SDL_RenderPresent(Renderer);
    NeedRepaint = false;
}

void TakeEvents(uint32_t waitMs) {
    if (!Window) return;
    SDL_Event e;
    if (waitMs > 0 && SDL_WaitEventTimeout(&e, static_cast<int>(waitMs))) OnEvent(e);
    while (SDL_PollEvent(&e)) OnEvent(e);
}

}  // namespace display::win
