// The window back end, the one file that knows SDL: an SDL2 window that
// shows the 320 x 200 picture through the colour registers, at the 4:3
// shape of a VGA monitor (sharp: a whole scale, then a linear finish) or
// with square pixels (exact N x N blocks), centred in a resizable window;
// F11 toggles full screen. The picture, with the driver's pointer composed
// over it, is scaled here into the window's own framebuffer (no GL). It is
// composed only when the segment, the colour registers or the pointer may
// have changed, and between frames the back end sleeps on the X server's
// connection itself, asking SDL for events only when some may wait. Its
// events become the display's input and BIOS keys through SDL's key table
// below; in text mode the terminal gives the keys. On X, where libX11 loads
// its compose table from a cache, SDL's video and the window are made on a
// thread of their own while the program does its first work; until they
// are there nothing is presented.
//
// [SECTION] Key table
// [SECTION] State
// [SECTION] Events
// [SECTION] Drawing
// [SECTION] Waiting for events
// [SECTION] Opening on a thread
// [SECTION] The contract
#include <SDL.h>
#include <SDL_syswm.h>  // after it, X11's macros (Bool, Status, None) are defined
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/backends/backend.h"
#include "platform/host/backends/compose_cache.h"
#include "platform/host/backends/pacing.h"
#include "platform/host/input/input.h"
#include "platform/host/input/keys.h"
#include "platform/host/picture/picture.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/scancodes.h"
#include "platform/pc/vga.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

constexpr int ScreenW = vga::ScreenWidth, ScreenH = vga::ScreenHeight;
// Every so many frames SDL is asked for events even when the connection is
// quiet, for what it keeps on timers of its own (a focus change it delays).
constexpr int FramesBetweenPumps = 16;
// A still window sleeps through at most this many frames after the due one
// (to the next BIOS tick, 3.84 frames away).
constexpr int MostFramesSlept = 3;

SDL_Window* Window = nullptr;    // null while closed
Aspect Shape = Aspect::Monitor;  // --aspect
bool WantShown = false;          // graphics mode: the window is to be on screen
bool Mapped = false;             // it is: shown with its first picture
bool FullScreen = false;         // F11 state
bool NeedRepaint = true;         // the window lost its picture (exposed, resized, shown)
ShownPicture Shown;              // the picture on screen
Rect TapsFor{0, 0, 0, 0};        // the picture rectangle the taps were made for
std::vector<Tap> ColumnTaps;     // screen columns of each column of the picture rectangle
std::vector<Tap> RowTaps;        // screen rows of each row of it
std::vector<uint32_t> Line;      // one scaled window row, 0x00RRGGBB
bool SwallowText = false;        // drop the text event of the last key press (Alt combinations)
bool CursorOff = false;          // the host pointer is hidden (it is over the picture)
int XConnection = -1;            // the X server's connection; -1: SDL's own wait (Wayland)
bool PumpOwed = true;            // SDL talked to the server: events may wait in its queues
int FramesSincePump = 0;         // frames since SDL was last asked for events
bool Still = false;              // the last present found nothing changed
bool InputCame = false;          // SDL gave events during this frame's wait
Counts Count{};                  // what the window did, for tests

// The window's making on its thread (see Opening on a thread).
bool Opening = false;                 // the opener was started and is not joined yet
pthread_t Opener{};                   // the thread that starts SDL's video and makes the window
std::atomic<bool> OpenerDone{false};  // it has finished, with a window or without
std::mutex OpenerLock;                // guards what follows, and the wait for OpenerDone
std::condition_variable OpenerEvent;  // OpenerDone became true, or the hold was let go
SDL_Window* Made = nullptr;           // the window it made; nullptr when SDL failed
bool VideoStarted = false;            // SDL's video started, the window could not be made
std::string OpenerError;              // SDL's reason, when it failed (its errors are per thread)
bool OpenerHeld = false;              // tests: the opener waits before SDL's start
std::string OpenTitle;                // what the opener makes: the title and size
int OpenW = 0, OpenH = 0;
int MinW = 0, MinH = 0;  // what Open sets once the window is made
unsigned long ParentX11 = 0;
OpenWay Way = OpenWay::WhereCached;  // tests choose

// [SECTION] Events

uint16_t Mods(uint16_t sdl) {
    return ModsOf(sdl & KMOD_SHIFT, sdl & KMOD_CTRL, sdl & KMOD_ALT, sdl & KMOD_NUM);
}

// A window point to driver units; also shows the host pointer only outside
// the picture. (The window is not high-DPI: its points are its pixels.)
void PointerAt(int wx, int wy, int& x640, int& y200) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(Window, &ww, &wh);
    Rect r = PictureRect(ww, wh, Shape);
    AreaToDriver(r, wx, wy, x640, y200);
    bool over = wx >= r.x && wx < r.x + r.w && wy >= r.y && wy < r.y + r.h;
    if (over != CursorOff) {
        SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
        CursorOff = over;
        PumpOwed = true;
    }
}

int ButtonIndex(uint8_t sdlButton) {
    return ButtonAtPlace(sdlButton - SDL_BUTTON_LEFT);
}

void ToggleFullScreen() {
    FullScreen = !FullScreen;
    SDL_SetWindowFullscreen(Window, FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    NeedRepaint = true;
    PumpOwed = true;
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

// One scaled row into the surface's own pixel format.
void StoreLine(const SDL_PixelFormat* f, const uint32_t* rgb, int w, uint8_t* line) {
    const int bpp = f->BytesPerPixel;
    if (bpp == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0x00FF00u && f->Bmask == 0x0000FFu) {
        uint32_t alpha = f->Amask;  // opaque, where the format has alpha at all
        if (!alpha) {
            std::memcpy(line, rgb, static_cast<size_t>(w) * 4);
            return;
        }
        for (int x = 0; x < w; ++x) {
            uint32_t c = rgb[x] | alpha;
            std::memcpy(line + x * 4, &c, 4);
        }
        return;
    }
    for (int x = 0; x < w; ++x) {
        uint32_t c = SDL_MapRGB(f, static_cast<uint8_t>(rgb[x] >> 16), static_cast<uint8_t>(rgb[x] >> 8),
                                static_cast<uint8_t>(rgb[x]));
        for (int b = 0; b < bpp; ++b) line[x * bpp + b] = static_cast<uint8_t>(c >> (8 * b));
    }
}

// Black around the picture rectangle r (the picture itself is drawn over).
void FillBars(SDL_Surface* surface, const Rect& r) {
    const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect bars[4] = {
        {0, 0, surface->w, r.y},                               // above
        {0, r.y + r.h, surface->w, surface->h - (r.y + r.h)},  // below
        {0, r.y, r.x, r.h},                                    // left
        {r.x + r.w, r.y, surface->w - (r.x + r.w), r.h},       // right
    };
    for (const SDL_Rect& b : bars)
        if (b.w > 0 && b.h > 0) SDL_FillRect(surface, &b, black);
}

// Screen pixels that changed: rows first..last, columns left..right.
// True when window pixel t (a tap) shows one of screen pixels lo..hi.
bool Touches(const Tap& t, int lo, int hi) {
    return (t.first >= lo && t.first <= hi) || (t.share && t.second >= lo && t.second <= hi);
}

// The changed screen pixels of the picture scaled into r of the surface, by
// the taps of picture.cpp (each window pixel that shows or blends one of
// them). Returns the window area drawn.
SDL_Rect DrawPicture(SDL_Surface* surface, const Rect& r, const Changed& c) {
    SDL_Rect drawn{0, 0, 0, 0};
    if (r.w <= 0 || r.h <= 0) return drawn;
    uint32_t colour[256];
    ColoursOf(Shown.dac, colour);
    if (r.w != TapsFor.w || r.h != TapsFor.h) {
        ColumnTaps = ScaleTaps(ScreenW, r.w);
        RowTaps = ScaleTaps(ScreenH, r.h);
        Line.resize(static_cast<size_t>(r.w));
        TapsFor = r;
    }
    // The window columns that show the changed ones: one run, as the taps rise.
    int x0 = 0, x1 = r.w - 1;
    while (x0 < r.w && !Touches(ColumnTaps[static_cast<size_t>(x0)], c.left, c.right)) ++x0;
    while (x1 >= x0 && !Touches(ColumnTaps[static_cast<size_t>(x1)], c.left, c.right)) --x1;
    if (x0 > x1) return drawn;
    const int bpp = surface->format->BytesPerPixel;
    const int w = x1 - x0 + 1;
    auto* base = static_cast<uint8_t*>(surface->pixels);
    int y0 = -1, y1 = -1;
    const uint8_t* lastLine = nullptr;
    Tap lastTap{};
    for (int y = 0; y < r.h; ++y) {
        const Tap t = RowTaps[static_cast<size_t>(y)];
        if (!Touches(t, c.first, c.last)) {
            lastLine = nullptr;
            continue;
        }
        if (y0 < 0) y0 = y;
        y1 = y;
        uint8_t* line =
            base + static_cast<size_t>(r.y + y) * surface->pitch + static_cast<size_t>(r.x + x0) * bpp;
        if (lastLine && t.first == lastTap.first && t.second == lastTap.second && t.share == lastTap.share) {
            std::memcpy(line, lastLine, static_cast<size_t>(w) * bpp);  // the same screen rows again
            continue;
        }
        ScaleRow(Shown.picture, colour, ColumnTaps.data() + x0, w, t, Line.data());
        StoreLine(surface->format, Line.data(), w, line);
        lastLine = line;
        lastTap = t;
    }
    if (y0 >= 0) drawn = SDL_Rect{r.x + x0, r.y + y0, w, y1 - y0 + 1};
    return drawn;
}

// [SECTION] Waiting for events

// A variable's setting as a message shows it: NAME="value", escaped.
std::string Setting(const char* name) {
    const char* v = std::getenv(name);
    return std::string(name) + "=\"" + cp437::EscapeControls(v ? v : "") + "\"";
}

// The desktops named by the environment, as SDL's video drivers: only those
// are tried (never a console, framebuffer or off-screen driver).
std::string DesktopDrivers() {
    std::string drivers;
    if (std::getenv("DISPLAY")) drivers = "x11";
    if (std::getenv("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// Why no window can be opened here, for the note the display gives: the
// displays tried, then SDL's reason.
std::string WhyNoWindow(bool made, const char* sdlError) {
    std::string tried;
    const bool x = std::getenv("DISPLAY"), wayland = std::getenv("WAYLAND_DISPLAY");
    if (std::getenv("SDL_VIDEODRIVER"))
        tried = "SDL's video driver " + Setting("SDL_VIDEODRIVER");
    else if (x && wayland)
        tried = "the displays " + Setting("DISPLAY") + " and " + Setting("WAYLAND_DISPLAY");
    else
        tried = "the display " + Setting(x ? "DISPLAY" : "WAYLAND_DISPLAY");
    const std::string sdl = " (SDL: " + cp437::EscapeControls(sdlError) + ")";
    if (made) return "no window could be made on " + tried + sdl;
    return tried + " could not be opened" + sdl;
}

#if defined(SDL_VIDEO_DRIVER_X11) && defined(FDIALOG_XLIB)
bool XErrorSeen = false;  // an X error came while ParentExists asked

int NoteXError(Display*, XErrorEvent*) {
    XErrorSeen = true;
    return 0;
}

// Whether an X window exists, asked with an error handler of our own: the
// one in force ends the program on an error, and a parent window may have
// closed before we ask.
bool ParentExists(Display* d, ::Window parent) {
    XSync(d, False);
    XErrorSeen = false;
    XErrorHandler before = XSetErrorHandler(NoteXError);
    XWindowAttributes a;
    bool got = XGetWindowAttributes(d, parent, &a) != 0;
    XSync(d, False);
    XSetErrorHandler(before);
    return got && !XErrorSeen;
}
#endif

// Whether the X display that DISPLAY names opens, asked with Xlib itself:
// the answer SDL's X11 driver would come to, without starting SDL.
bool XDisplayOpens() {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(FDIALOG_XLIB)
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
#else
    return false;
#endif
}

// Makes the window a dialog of another application's X window: the window
// manager keeps it above that one (WM_TRANSIENT_FOR, as SDL's modal hint
// sets it). Not on another display system, nor for a window that is gone.
void SetParentWindow(SDL_Window* w, unsigned long parent) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(FDIALOG_XLIB)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!parent || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* d = info.info.x11.display;
    if (!ParentExists(d, parent)) {
        std::fprintf(stderr, "fdialog: the parent window x11:%lx does not exist; ignored\n", parent);
        return;
    }
    XSetTransientForHint(d, info.info.x11.window, parent);
    XFlush(d);
#else
    (void)w;
    (void)parent;
#endif
}

// The X server's connection of SDL's window, to sleep on; -1 elsewhere.
int XConnectionOf(SDL_Window* w) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)w;
#endif
    return -1;
}

// The display is gone, so the run cannot end through the normal end: the
// terminal is put back, the note written, and the process ends as a failure
// (1, or 255 when it answers as a picker), never as "nothing chosen".
[[noreturn]] void EndAsDisplayLost(const char* what) {
    sys::RestoreTerminal();
    char note[640];
    int n = std::snprintf(note, sizeof note, "fdialog: %s (exit code %d)\n", what, sys::MapExitCode(1));
    if (n > 0 && write(2, note, std::min(static_cast<size_t>(n), sizeof note - 1)) < 0) {
    }
    std::_Exit(sys::MapExitCode(1));
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib calls this when the connection to the X server breaks (the server
// ended, the client was killed from it) and ends the process when it
// returns, with code 1, which a picker's caller would read as "nothing
// chosen".
int OnXConnectionLost(Display*) {
    EndAsDisplayLost("the connection to the display was lost");
}

// SDL opens libX11 at run time; its handler for a lost connection is set
// through the library SDL loaded.
void WatchXConnection() {
    using SetHandler = int (*(*)(int (*)(Display*)))(Display*);
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "XSetIOErrorHandler"))) set(OnXConnectionLost);
    dlclose(lib);  // SDL holds it open
}
#endif

// [SECTION] Opening on a thread

// What Open does once the window exists: SDL's video was started and the
// window made, here or on the opener.
void SettleWindow() {
    SDL_SetWindowMinimumSize(Window, MinW, MinH);
    SetParentWindow(Window, ParentX11);  // before the window is first shown
    SDL_StartTextInput();
    XConnection = XConnectionOf(Window);
#if defined(SDL_VIDEO_DRIVER_X11)
    if (XConnection >= 0) WatchXConnection();
#endif
}

// SDL's video on the desktop the hint names (or on the user's own driver);
// false with SDL's reason in error.
bool StartVideo(bool ownDriver, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!ownDriver && (!driver || (std::strcmp(driver, "x11") && std::strcmp(driver, "wayland")))) {
        error = std::string("its video driver is ") + (driver ? driver : "none") + ", no desktop's";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

// The window's framebuffer made resident and black on the opener, before
// the first picture is drawn into it on the program's thread: its pages are
// the X server's shared memory, populated by one request rather than a
// fault each.
void MakeResident(SDL_Surface* surface) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = reinterpret_cast<uintptr_t>(surface->pixels) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(surface->pixels) +
                         static_cast<uintptr_t>(surface->pitch) * static_cast<uintptr_t>(surface->h);
#if defined(MADV_POPULATE_WRITE)
    (void)madvise(reinterpret_cast<void*>(from), to - from,
                  MADV_POPULATE_WRITE);  // else the fill faults them in
#endif
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
}

// The window, hidden until its first picture is drawn so that it never
// stands blank; nullptr with SDL's reason in error (and SDL's video ended).
SDL_Window* MakeWindow(std::string& error) {
    SDL_Window* made = SDL_CreateWindow(OpenTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        OpenW, OpenH, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (made) return made;
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
}

// The opener: the only thread that calls SDL or Xlib until it is joined.
void* RunOpener(void*) {
#if defined(__SANITIZE_ADDRESS__)
    // SDL keeps what it sets up here (its bus connection, the X libraries'
    // tables) until the process ends; none of it is the program's to free.
    __lsan_disable();
#endif
    {
        std::unique_lock<std::mutex> hold(OpenerLock);
        OpenerEvent.wait(hold, [] { return !OpenerHeld; });
    }
    std::string error;
    const bool started = StartVideo(false, error);
    SDL_Window* made = started ? MakeWindow(error) : nullptr;
    if (made)
        if (SDL_Surface* surface = SDL_GetWindowSurface(made)) MakeResident(surface);
    {
        std::lock_guard<std::mutex> done(OpenerLock);
        Made = made;
        VideoStarted = started;
        OpenerError = error;
        OpenerDone.store(true, std::memory_order_release);
    }
    OpenerEvent.notify_all();
    return nullptr;
}

// Starts the opener, with every signal blocked on it: the run-time's
// handlers run on the program's thread.
bool StartOpener() {
    OpenerDone.store(false);
    Made = nullptr;
    VideoStarted = false;
    OpenerError.clear();
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    Opening = pthread_create(&Opener, nullptr, RunOpener, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return Opening;
}

// Joins the opener (waiting for it) and settles the window it made. When
// SDL failed although the display opened, the display is lost: the run
// ends so when endIfFailed, else (closing) nothing more is done.
void JoinOpener(bool endIfFailed) {
    if (!Opening) return;
    {
        std::lock_guard<std::mutex> let(OpenerLock);
        OpenerHeld = false;
    }
    OpenerEvent.notify_all();
    pthread_join(Opener, nullptr);
    Opening = false;
    if (!Made) {
        if (!endIfFailed) return;
        const std::string why = "the display was lost: " + WhyNoWindow(VideoStarted, OpenerError.c_str());
        EndAsDisplayLost(why.c_str());
    }
    Window = Made;
    Made = nullptr;
    SettleWindow();
}

// The window exists; the first call after the opener finished (a look at
// an atomic flag, no wait) joins it.
bool WindowReady() {
    if (!Window && Opening && OpenerDone.load(std::memory_order_acquire)) JoinOpener(true);
    return Window != nullptr;
}

// The frame's wait while the opener runs: it sleeps until the frame is due
// or the opener finishes, whichever comes first; never spins.
void AwaitOpenerOrDue() {
    for (int ms = pacing::MillisUntilDue(); ms > 0 && !OpenerDone.load(); ms = pacing::MillisUntilDue()) {
        std::unique_lock<std::mutex> wait(OpenerLock);
        OpenerEvent.wait_for(wait, std::chrono::milliseconds(ms), [] { return OpenerDone.load(); });
    }
}

// SDL reads what the server sent (and what waits in the client's queues)
// and its events are taken.
void PumpSdl() {
    SDL_PumpEvents();
    ++Count.pumps;
    PumpOwed = false;
    FramesSincePump = 0;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        OnEvent(e);
        PumpOwed = true;  // what an event did may have talked to the server
        InputCame = true;
    }
}

// Takes the window's events until the deadline (milliseconds from now; 0:
// only what waits). On X the back end sleeps on the server's connection
// and asks SDL only when something came, or when SDL talked to the server
// since its queues were last emptied (a present, a mode change, an event
// handled): an idle frame is one poll, and a frame that is due at once
// one look at the connection. Elsewhere SDL's own wait serves.
void TakeEvents(int waitMs) {
    if (!WindowReady()) return;
    if (XConnection < 0) {
        SDL_Event e;
        ++Count.pumps;
        if (waitMs > 0) {
            if (!SDL_WaitEventTimeout(&e, waitMs)) return;
            OnEvent(e);
            InputCame = true;
        } else {
            SDL_PumpEvents();
        }
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            OnEvent(e);
            InputCame = true;
        }
        return;
    }
    if (PumpOwed) PumpSdl();
    pollfd p{XConnection, POLLIN, 0};
    if (poll(&p, 1, waitMs) > 0) PumpSdl();
}

}  // namespace

// [SECTION] The contract

bool Open(const DisplaySettings& s, std::string& why) {
    if (Window || Opening) return true;
    const std::string drivers = DesktopDrivers();
    const bool ownDriver = std::getenv("SDL_VIDEODRIVER");  // the user chose SDL's driver
    if (drivers.empty() && !ownDriver) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";  // no window, and no console takeover
        return false;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");        // the run-time handles Ctrl-C and SIGTERM
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the X server's own framebuffer, no GL
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the first click into the window counts
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A dialog waiting for its user keeps no screen awake (and asks no
    // session bus to inhibit the screen saver).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL opens the session bus at start-up and has no hint against it;
    // where no bus is named, libdbus would launch a daemon that outlives the
    // dialog. The dialog uses no bus: when none is named, none is opened.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    if (!ownDriver) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    Shape = s.aspect;
    WindowSize(s.scale, Shape, OpenW, OpenH);
    WindowSize(1, Shape, MinW, MinH);
    OpenTitle = s.title;
    ParentX11 = s.parentX11;
    WantShown = Mapped = FullScreen = Shown.have = SwallowText = CursorOff = false;
    NeedRepaint = PumpOwed = true;
    FramesSincePump = 0;
    TapsFor = Rect{0, 0, 0, 0};
    Count = Counts{};
    // On X, the input method's compose table is loaded from libX11's cache
    // where it can keep one (compose_cache.h).
    const bool onThread = Way == OpenWay::OnThread ||
                          (Way == OpenWay::WhereCached && std::getenv("DISPLAY") && compose::UseCache());
    // Where the X display opens, the answer is known: SDL starts there, on
    // a thread of its own, while the program does its first work. Not where
    // libX11 must parse the compose table: on a second thread that costs
    // more than the overlap gains.
    if (!ownDriver && onThread && drivers.rfind("x11", 0) == 0 && XDisplayOpens() && StartOpener())
        return true;
    std::string error;
    if (!StartVideo(ownDriver, error)) {
        why = WhyNoWindow(false, error.c_str());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!s.inputlessDriver && driver &&
        (!std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen"))) {
        // A driver the user chose that shows nothing and gives no input:
        // the dialog would wait for ever, so it counts as no display.
        why = "SDL's video driver " + Setting("SDL_VIDEODRIVER") + " shows no window and takes no input";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    Window = MakeWindow(error);
    if (!Window) {
        why = WhyNoWindow(true, error.c_str());
        return false;
    }
    SettleWindow();
    return true;
}

void HoldOpening(bool hold) {
    {
        std::lock_guard<std::mutex> held(OpenerLock);
        OpenerHeld = hold;
    }
    OpenerEvent.notify_all();
}

bool WindowOpening() {
    return Opening;
}

void FinishOpening() {
    JoinOpener(true);
}

void SetOpeningWay(OpenWay way) {
    Way = way;
}

void Close() {
    JoinOpener(false);
    if (Window) {
        SDL_DestroyWindow(Window);
        SDL_Quit();  // all of SDL, so that nothing it started stays behind
    }
    Window = nullptr;
    ColumnTaps.clear();
    RowTaps.clear();
    Line.clear();
    TapsFor = Rect{0, 0, 0, 0};
    WantShown = Mapped = false;
    XConnection = -1;
}

void ShowPicture(bool on) {
    if ((!Window && !Opening) || on == WantShown) return;
    WantShown = on;
    NeedRepaint = true;
    if (!on && Mapped) {
        SDL_HideWindow(Window);
        Mapped = false;
        PumpOwed = true;
    }
    // Shown by the next present, with its picture.
}

bool PictureShown() {
    return (Window || Opening) && WantShown;  // while the window is being made, it is to come
}

void Present() {
    // Nothing is presented before the window exists; the program draws on
    // into the segment, and the first present after it is made shows that.
    if (!PictureShown() || !WindowReady()) return;
    // What changed: everything (palette, lost window), a rectangle, or
    // nothing; while nothing the picture is made of changed, nothing is
    // composed or compared.
    bool composed = false;
    const Changed c = TakeChange(Shown, NeedRepaint || !Mapped, composed);
    Still = !composed;
    if (Still) return;
    ++Count.composed;
    if (c.first > c.last) return;  // touched, but the same picture
    // Draw those rows into the window's framebuffer (a new one after a resize).
    SDL_Surface* surface = SDL_GetWindowSurface(Window);
    PumpOwed = true;
    if (!surface || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
        NeedRepaint = true;  // not drawn: all of it next time
        return;
    }
    Rect r = PictureRect(surface->w, surface->h, Shape);
    if (NeedRepaint) FillBars(surface, r);
    SDL_Rect dst = DrawPicture(surface, r, c);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // The first picture is ready: now the window may appear, and show it at once.
    if (!Mapped) {
        SDL_ShowWindow(Window);  // returns once the server has mapped it
        SDL_RaiseWindow(Window);
        Mapped = true;
        NeedRepaint = true;
    }
    ++Count.uploaded;
    if (NeedRepaint)
        SDL_UpdateWindowSurface(Window);
    else if (dst.h > 0)
        SDL_UpdateWindowSurfaceRects(Window, &dst, 1);
    NeedRepaint = false;
}

void Pump() {
    // The first picture goes up as soon as there is one (the mode switch
    // shows at once on a monitor); later ones once a frame is due.
    const bool first = PictureShown() && !Mapped;
    if (!pacing::PumpDue() && !first) return;
    Present();
    TakeEvents(0);
}

void BeginWait() {
    if (++FramesSincePump >= FramesBetweenPumps) PumpOwed = true;
    InputCame = false;
}

void TakeWaitingEvents() {
    TakeEvents(0);
}

void WaitUntilDue(bool mayIdle) {
    if (Opening) {  // the window may come during the wait: then the picture goes up at once
        AwaitOpenerOrDue();
        Present();
    }
    const bool inputCame = InputCame;
    BeginWait();
    // A still picture, no input, and nothing for the display to play (it
    // says so): nothing the program does can change the picture before its
    // timers move at the next BIOS tick, so the back end sleeps to the frame
    // due then (or until input comes), and pacing lets the frames slept
    // through pass at once.
    int later = 0;
    if (mayIdle && Mapped && Still && !inputCame) later = pacing::FramesUntilNextTick(MostFramesSlept);
    int ms = pacing::MillisUntilDue(later);
    if (ms == 0) TakeEvents(0);  // due already (a frame slept through): what waits, at least
    for (; ms > 0; ms = pacing::MillisUntilDue(InputCame ? 0 : later)) TakeEvents(ms);
    pacing::FrameTaken(later);
    Count.sleptThrough += static_cast<uint64_t>(later);
}

Counts GetCounts() {
    return Count;
}

}  // namespace window

// [SECTION] The window's entries

namespace backend {

namespace {

// The window, unless the settings ask for headless or for no display.
Backend OpenWindow(const DisplaySettings& s, std::string& why) {
    if (s.headless) return Backend::Closed;
    if (s.noDisplay) {
        why = "the caller asked for a machine without one";
        return Backend::Closed;
    }
    return window::Open(s, why) ? Backend::Window : Backend::Closed;
}

bool ReturnTrue() {  // a window exists, and a person sits at it
    return true;
}

}  // namespace

const Entries PictureEntries{
    OpenWindow,          window::Close,        ReturnTrue,        window::Present,
    window::Pump,        window::WaitUntilDue, window::BeginWait, window::TakeWaitingEvents,
    window::ShowPicture, window::PictureShown, ReturnTrue,        nullptr};

}  // namespace backend

}  // namespace display
