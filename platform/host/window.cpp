// The window back end, the one file that knows SDL: an SDL2 window that
// shows the 320 x 200 picture through the colour registers, sharp and at
// the 4:3 shape of a VGA monitor, letterboxed in a resizable window; F11
// toggles full screen. The picture, with the driver's pointer composed over
// it, is scaled here into the window's own framebuffer (no GL, exact
// pixels). Its events become the display's input and BIOS keys through
// SDL's key table below; in text mode the terminal gives the keys.
//
// [SECTION] Key table
// [SECTION] State
// [SECTION] Events
// [SECTION] Drawing
// [SECTION] The contract
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/backend.h"
#include "platform/host/display.h"
#include "platform/host/terminal.h"
#include "platform/pc/host_side.h"
#include "platform/pc/scancodes.h"
#include "platform/pc/vga.h"

namespace display {

// [SECTION] Key table

namespace {

struct KeyMap {
    int32_t sym;
    BiosKey key;
};

// Keys that give a BIOS key whatever the modifiers (Shift-Tab aside).
constexpr std::array<KeyMap, 15> PlainKeys{{
    {SDLK_RETURN, KeyEnter},
    {SDLK_KP_ENTER, KeyEnter},
    {SDLK_ESCAPE, KeyEsc},
    {SDLK_BACKSPACE, KeyBackspace},
    {SDLK_TAB, KeyTab},
    {SDLK_HOME, Extended(bios::ScanHome)},
    {SDLK_UP, Extended(bios::ScanUp)},
    {SDLK_PAGEUP, Extended(bios::ScanPgUp)},
    {SDLK_LEFT, Extended(bios::ScanLeft)},
    {SDLK_RIGHT, Extended(bios::ScanRight)},
    {SDLK_END, Extended(bios::ScanEnd)},
    {SDLK_DOWN, Extended(bios::ScanDown)},
    {SDLK_PAGEDOWN, Extended(bios::ScanPgDn)},
    {SDLK_INSERT, Extended(bios::ScanInsert)},
    {SDLK_DELETE, Extended(bios::ScanDelete)},
}};

// Keys that Ctrl gives a scan code of their own.
constexpr std::array<KeyMap, 2> CtrlKeys{{
    {SDLK_HOME, Extended(bios::ScanCtrlHome)},
    {SDLK_END, Extended(bios::ScanCtrlEnd)},
}};

// The keypad's second meaning, while Num Lock is off.
constexpr std::array<KeyMap, 10> KeypadKeys{{
    {SDLK_KP_7, Extended(bios::ScanHome)},
    {SDLK_KP_8, Extended(bios::ScanUp)},
    {SDLK_KP_9, Extended(bios::ScanPgUp)},
    {SDLK_KP_4, Extended(bios::ScanLeft)},
    {SDLK_KP_6, Extended(bios::ScanRight)},
    {SDLK_KP_1, Extended(bios::ScanEnd)},
    {SDLK_KP_2, Extended(bios::ScanDown)},
    {SDLK_KP_3, Extended(bios::ScanPgDn)},
    {SDLK_KP_0, Extended(bios::ScanInsert)},
    {SDLK_KP_PERIOD, Extended(bios::ScanDelete)},
}};

}  // namespace

bool KeyFromSdl(int32_t sym, uint16_t mods, BiosKey& key, bool& swallowText) {
    swallowText = false;
    if (mods & ModAlt) {
        swallowText = true;  // Alt never types text
        bool letterOrDigit = (sym >= 'a' && sym <= 'z') || (sym >= '0' && sym <= '9');
        if (!letterOrDigit) return false;
        key = Extended(bios::AltScanCode(static_cast<char>(sym)));
        return true;
    }
    if (sym == SDLK_TAB && (mods & ModShift)) {
        key = Extended(bios::ScanShiftTab);
        return true;
    }
    if (mods & ModCtrl)
        for (const KeyMap& m : CtrlKeys)
            if (m.sym == sym) {
                key = m.key;
                return true;
            }
    for (const KeyMap& m : PlainKeys)
        if (m.sym == sym) {
            key = m.key;
            return true;
        }
    if (!(mods & ModNum))
        for (const KeyMap& m : KeypadKeys)
            if (m.sym == sym) {
                key = m.key;
                swallowText = true;
                return true;
            }
    return false;
}

namespace window {

namespace {

// [SECTION] State

constexpr int ScreenW = 320, ScreenH = 200, ScreenPixels = ScreenW * ScreenH;

SDL_Window* Window = nullptr;       // null while closed
bool IsShown = false;               // graphics mode: the window is on screen
bool FullScreen = false;            // F11 state
bool NeedRepaint = true;            // the window lost its picture (exposed, resized, shown)
bool HaveLast = false;              // LastPicture and LastDac hold the picture on screen
uint8_t LastPicture[ScreenPixels];  // composed indices of the picture on screen
uint8_t LastDac[256][3];            // colour registers of the picture on screen
uint8_t Composed[ScreenPixels];     // the frame buffer with the pointer, palette indices
std::vector<int> ColumnOf;          // screen column of each column of the picture rectangle
bool SwallowText = false;           // drop the text event of the last key press (Alt combinations)
bool CursorOff = false;             // the host pointer is hidden (it is over the picture)

// [SECTION] Events

uint16_t Mods(uint16_t sdl) {
    uint16_t m = 0;
    if (sdl & KMOD_SHIFT) m |= ModShift;
    if (sdl & KMOD_CTRL) m |= ModCtrl;
    if (sdl & KMOD_ALT) m |= ModAlt;
    if (sdl & KMOD_NUM) m |= ModNum;
    return m;
}

// A window point to driver units; also shows the host pointer only outside
// the picture. (The window is not high-DPI: its points are its pixels.)
void PointerAt(int wx, int wy, int& x640, int& y200) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(Window, &ww, &wh);
    Rect r = LetterboxRect(ww, wh);
    AreaToDriver(r, wx, wy, x640, y200);
    bool over = wx >= r.x && wx < r.x + r.w && wy >= r.y && wy < r.y + r.h;
    if (over != CursorOff) {
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
        CursorOff = over;
    }
}

int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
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
        case SDL_QUIT:
            RequestClose();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    RequestClose();
                    break;
                // The picture must be drawn again.
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    NeedRepaint = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            OnKey(e.key);
            break;
        case SDL_TEXTINPUT:
            OnText(e.text.text);
            break;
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
        case SDL_MOUSEWHEEL:  // SDL counts away from the user, the driver towards
            HostWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y);
            break;
        default:
            break;
    }
}

// [SECTION] Drawing

// Screen rows first..last of the picture scaled into r of the surface,
// nearest neighbour: window column x shows screen column (x - r.x) * 320 /
// r.w and window row y screen row (y - r.y) * 200 / r.h, the same rule that
// maps the pointer back. Returns the window area drawn.
SDL_Rect DrawPicture(SDL_Surface* surface, const Rect& r, int first, int last) {
    SDL_Rect drawn{r.x, 0, r.w, 0};
    if (r.w <= 0 || r.h <= 0) return drawn;
    uint32_t colour[256];
    for (int i = 0; i < 256; ++i)
        colour[i] = SDL_MapRGB(surface->format, Dac6To8(LastDac[i][0] & 63), Dac6To8(LastDac[i][1] & 63),
                               Dac6To8(LastDac[i][2] & 63));
    if (static_cast<int>(ColumnOf.size()) != r.w) {
        ColumnOf.resize(static_cast<size_t>(r.w));
        for (int x = 0; x < r.w; ++x) ColumnOf[x] = static_cast<int>(static_cast<int64_t>(x) * ScreenW / r.w);
    }
    auto* base = static_cast<uint8_t*>(surface->pixels);
    const int bpp = surface->format->BytesPerPixel;
    const size_t lineBytes = static_cast<size_t>(r.w) * bpp;
    int lastRow = -1, y0 = -1, y1 = -1;
    uint8_t* lastLine = nullptr;
    for (int y = 0; y < r.h; ++y) {
        int row = static_cast<int>(static_cast<int64_t>(y) * ScreenH / r.h);
        if (row < first || row > last) continue;
        if (y0 < 0) y0 = y;
        y1 = y;
        uint8_t* line = base + static_cast<size_t>(r.y + y) * surface->pitch + static_cast<size_t>(r.x) * bpp;
        if (row == lastRow) {  // the same screen row again: copy the line above
            std::memcpy(line, lastLine, lineBytes);
            continue;
        }
        const uint8_t* src = LastPicture + row * ScreenW;
        for (int x = 0; x < r.w; ++x) {
            uint32_t c = colour[src[ColumnOf[x]]];
            if (bpp == 4) {
                std::memcpy(line + x * 4, &c, 4);
            } else {
                for (int b = 0; b < bpp; ++b) line[x * bpp + b] = static_cast<uint8_t>(c >> (8 * b));
            }
        }
        lastRow = row;
        lastLine = line;
    }
    if (y0 >= 0) {
        drawn.y = r.y + y0;
        drawn.h = y1 - y0 + 1;
    }
    return drawn;
}

bool CanReachDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

// Takes the window's events until the deadline (milliseconds from now; 0:
// only what waits), sleeping in between. The X server is asked once (by the
// wait, or by the pump); then the queue is drained without asking again.
void TakeEvents(uint32_t waitMs) {
    if (!Window) return;
    SDL_Event e;
    if (waitMs > 0) {
        if (!SDL_WaitEventTimeout(&e, static_cast<int>(waitMs))) return;
        OnEvent(e);
    } else {
        SDL_PumpEvents();
    }
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) OnEvent(e);
}

}  // namespace

// [SECTION] The contract

bool Open(int scale) {
    if (Window) return true;
    if (!CanReachDisplay()) return false;           // no X or Wayland: no window, and no console takeover
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the run-time handles Ctrl-C and SIGTERM
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the X server's own framebuffer, no GL
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the first click into the window counts
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Only a desktop's window: never a console, framebuffer or off-screen driver.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!std::getenv("SDL_VIDEODRIVER") &&
        (!driver || (std::strcmp(driver, "x11") && std::strcmp(driver, "wayland")))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    Window = SDL_CreateWindow("fdialog", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenW * scale,
                              ScreenH * 6 / 5 * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!Window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetWindowMinimumSize(Window, ScreenW, ScreenH * 6 / 5);
    SDL_StartTextInput();
    IsShown = FullScreen = HaveLast = SwallowText = CursorOff = false;
    NeedRepaint = true;
    return true;
}

void Close() {
    if (Window) {
        SDL_DestroyWindow(Window);
        SDL_Quit();  // all of SDL, so that nothing it started stays behind
    }
    Window = nullptr;
    ColumnOf.clear();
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

bool Shown() {
    return Window && IsShown;
}

void Present() {
    if (!Shown()) return;
    mousedrv::ComposePointer(vga::VideoMem, Composed);
    // What changed: everything (palette, lost window), some rows, or nothing.
    bool all = NeedRepaint || !HaveLast || std::memcmp(vga::Dac, LastDac, sizeof LastDac) != 0;
    int first = all ? 0 : ScreenH, last = all ? ScreenH - 1 : -1;
    if (!all)
        for (int row = 0; row < ScreenH; ++row)
            if (std::memcmp(Composed + row * ScreenW, LastPicture + row * ScreenW, ScreenW) != 0) {
                first = std::min(first, row);
                last = row;
            }
    if (first > last) return;  // an idle screen costs nothing
    std::memcpy(LastPicture, Composed, ScreenPixels);
    std::memcpy(LastDac, vga::Dac, sizeof LastDac);
    HaveLast = true;
    // Draw those rows into the window's framebuffer (a new one after a resize).
    SDL_Surface* surface = SDL_GetWindowSurface(Window);
    if (!surface) return;
    Rect r = LetterboxRect(surface->w, surface->h);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (NeedRepaint) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect dst = DrawPicture(surface, r, first, last);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // Show them.
    if (NeedRepaint)
        SDL_UpdateWindowSurface(Window);
    else if (dst.h > 0)
        SDL_UpdateWindowSurfaceRects(Window, &dst, 1);
    NeedRepaint = false;
}

void Pump() {
    if (!pacing::PumpDue()) return;
    Present();
    TakeEvents(0);
}

void WaitUntilDue() {
    for (int ms; (ms = pacing::MillisUntilDue()) > 0;) {
        if (terminal::IsRaw()) {  // text mode: the terminal gives the keys
            TakeEvents(0);
            terminal::ReadKeys(ms);
        } else {
            TakeEvents(static_cast<uint32_t>(ms));
        }
    }
    pacing::FrameTaken();
}

}  // namespace window

}  // namespace display
