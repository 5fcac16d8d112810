// The browser build's display back end: the page's canvas in place of the
// window: the build's back end with a picture, a table of entries as the
// window's is (backend.h); the dispatch chooses it at open. The program runs
// in the page's worker (web/fdialog-worker.js), which draws on the canvas
// the page handed it. The 320 x 200 picture with the pointer goes through
// the colour registers into the canvas (the page shows it 4:3, crisp); the
// page's mouse and keys come from its main thread as messages, which call
// the entries below, and wait in a queue until the frame takes them, as
// SDL's do for the window. Waiting for the next frame sleeps through
// Asyncify, which gives the worker's messages their turn. A script
// (?script) runs on the virtual clock, as headless, and gives them a turn
// every 20 ms of real time.
//
// [SECTION] State
// [SECTION] Page events
// [SECTION] Picture
// [SECTION] The contract
// [SECTION] The answer
// [SECTION] The page's input
#include "platform/host/backends/web.h"

#include <emscripten.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/backends/backend.h"
#include "platform/host/backends/pacing.h"
#include "platform/host/input/input.h"
#include "platform/host/input/keys.h"
#include "platform/host/picture/picture.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/vga.h"

// The page's side (platform/host/backends/web/library.js).
extern "C" {
void fdialog_web_show(int on);
// The page takes its input events, or stops; with the keys it keeps from
// the browser without Alt (KeptKeys), one a line, without and with Ctrl.
void fdialog_web_listen(int on, const char* kept, const char* keptWithCtrl);
void fdialog_web_draw(const uint8_t* rgba, int firstRow, int rows);
void fdialog_web_answer(const char* dosName, const char* hostPath);
}

namespace display {

namespace {

constexpr int ScreenW = vga::ScreenWidth, ScreenPixels = vga::ScreenBytes;
constexpr int QueueCap = 256;         // page events waiting for the display
constexpr double ScriptSliceMs = 20;  // real time a script runs before the worker's messages get a turn
constexpr int MostFramesSlept = 3;    // frames an idle page sleeps through at most, as the window

enum class EventKind : uint8_t { Move, Button, Key, Wheel };

struct PageEvent {
    EventKind kind;
    int16_t x, y;  // driver units (Move, Button)
    uint8_t button;
    bool down;
    BiosKey key;
    int8_t notches;  // Wheel: positive towards the user
};

// [SECTION] State

bool IsOpen = false;              // the page's events are taken (not during a script)
bool VirtualClock = false;        // a script plays: frames on the virtual clock
bool IsShown = false;             // graphics mode: the canvas is on the page
bool Still = false;               // the last draw found nothing changed
int CatchUp = 0;                  // frames slept through, still to be taken at once
ShownPicture Shown;               // the picture on the canvas
uint8_t Rgba[ScreenPixels * 4];   // the picture as the canvas takes it
PageEvent Queue[QueueCap];        // oldest at QueueHead
double WheelRest = 0;             // wheel movement not yet a whole notch, in notches
int QueueHead = 0, QueueLen = 0;  // 0 <= QueueLen <= QueueCap
double NextTurn = 0;              // when a script next gives the worker's messages their turn

// [SECTION] Page events

void Push(const PageEvent& e) {
    if (QueueLen == QueueCap) return;  // far behind: the newest event is dropped
    Queue[(QueueHead + QueueLen) % QueueCap] = e;
    ++QueueLen;
}

// The canvas's rectangle on the page when the event came, CSS pixels.
struct CanvasRect {
    double left, top, width, height;
};

// A point of the page (CSS pixels from the viewport's corner) in driver
// units, by the window's rule with the canvas as the picture's rectangle:
// points outside it go to its nearest edge. True when it is over the canvas.
bool PageToDriver(long px, long py, const CanvasRect& r, int16_t& x, int16_t& y) {
    Rect picture{0, 0, static_cast<int>(r.width + 0.5), static_cast<int>(r.height + 0.5)};
    int x640 = 0, y200 = 0;
    AreaToDriver(picture, static_cast<int>(px - r.left), static_cast<int>(py - r.top), x640, y200);
    x = static_cast<int16_t>(x640);
    y = static_cast<int16_t>(y200);
    return px >= r.left && px < r.left + r.width && py >= r.top && py < r.top + r.height;
}

std::string Lines(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += k + "\n";
    return out;
}

void Listen(bool on) {
    if (!on) {
        fdialog_web_listen(0, "", "");
        return;
    }
    fdialog_web_listen(1, Lines(web::KeptKeys(false)).c_str(), Lines(web::KeptKeys(true)).c_str());
}

void TakeQueue() {
    while (QueueLen > 0) {
        PageEvent e = Queue[QueueHead];
        QueueHead = (QueueHead + 1) % QueueCap;
        --QueueLen;
        switch (e.kind) {
            case EventKind::Move:
                HostMove(e.x, e.y);
                break;
            case EventKind::Button:
                HostMove(e.x, e.y);
                HostButton(e.button, e.down);
                break;
            case EventKind::Key:
                bios::PushKey(e.key.ch, e.key.scan);
                break;
            case EventKind::Wheel:
                HostWheel(e.notches);
                break;
        }
    }
}

// [SECTION] Picture

// Draws the frame buffer with the pointer when it differs from the picture
// on the canvas: only the rows that changed, all of them after a change of
// the colour registers. While nothing the picture is made of changed (the
// segment, the registers, the pointer), nothing is composed or compared.
void Draw() {
    bool composed = false;
    const Changed c = TakeChange(Shown, false, composed);
    const int first = c.first, last = c.last;
    Still = first > last;
    if (Still) return;  // an idle screen costs nothing
    uint32_t colour[256];
    ColoursOf(Shown.dac, colour);
    for (int i = first * ScreenW; i < (last + 1) * ScreenW; ++i) {
        const uint32_t rgb = colour[Shown.picture[i]];
        uint8_t* p = Rgba + i * 4;
        p[0] = static_cast<uint8_t>(rgb >> 16);
        p[1] = static_cast<uint8_t>(rgb >> 8);
        p[2] = static_cast<uint8_t>(rgb);
        p[3] = 255;
    }
    fdialog_web_draw(Rgba, first, last - first + 1);
}

}  // namespace

// [SECTION] The contract

namespace page {

// The page stands for the window, or with a script for the headless display.
Backend Open(const DisplaySettings& s, std::string&) {  // the page's size decides the picture's
    VirtualClock = s.headless;
    if (VirtualClock) {
        clk::UseVirtualClock(true);
    } else {
        Listen(true);
        IsOpen = true;
    }
    IsShown = Shown.have = false;
    QueueHead = QueueLen = 0;
    NextTurn = 0;
    return VirtualClock ? Backend::Headless : Backend::Window;
}

void Close() {
    if (IsOpen) Listen(false);
    IsOpen = IsShown = VirtualClock = false;
}

bool Available() {
    return true;
}

// A script's frames are drawn only at the turns it gives.
void Present() {
    if (IsShown && !VirtualClock) Draw();
}

void Pump() {
    if (VirtualClock || !pacing::PumpDue()) return;
    if (IsShown) Draw();
    emscripten_sleep(0);  // the worker's turn: the canvas's changes go out, the page's events come
    TakeQueue();
}

void WaitUntilDue(bool mayIdle) {
    if (VirtualClock) {
        clk::AdvanceFrame();
        if (emscripten_get_now() < NextTurn) return;
        if (IsShown) Draw();
        emscripten_sleep(0);
        NextTurn = emscripten_get_now() + ScriptSliceMs;
        return;
    }
    // Frames slept through are taken at once, without a turn for the messages.
    if (CatchUp > 0 && QueueLen == 0 && pacing::MillisUntilDue() == 0) {
        --CatchUp;
        pacing::FrameTaken();
        return;
    }
    CatchUp = 0;
    // The messages' turn at least once a frame, also when the frame is late.
    // A still picture, no input, and the display lets it idle: nothing
    // changes before the timers move at the next BIOS tick, so the page
    // sleeps to the frame due then, as the window does (input that comes
    // meanwhile waits for that frame).
    int later =
        mayIdle && IsShown && Still && QueueLen == 0 ? pacing::FramesUntilNextTick(MostFramesSlept) : 0;
    int ms = pacing::MillisUntilDue(later);
    do {
        emscripten_sleep(static_cast<unsigned>(ms));
        if (QueueLen > 0) later = 0;
        TakeQueue();
    } while ((ms = pacing::MillisUntilDue(later)) > 0);
    pacing::FrameTaken(later);
    CatchUp = later;
}

void ShowPicture(bool on) {
    if (on == IsShown) return;
    IsShown = on;
    Shown.have = false;
    fdialog_web_show(on ? 1 : 0);
}

bool PictureShown() {
    return IsShown;
}

// A person at the page; a script's run ends when it has no more commands.
bool Interactive() {
    return !VirtualClock;
}

}  // namespace page

// [SECTION] The answer

namespace web {

void ShowAnswer(const std::string& dosName, const std::string& hostPath) {
    std::string text;
    for (unsigned char c : dosName) cp437::AppendUtf8(text, c);
    fdialog_web_answer(text.c_str(), hostPath.c_str());
}

}  // namespace web

// The page is the browser build's one back end with a picture.
const backend::Entries backend::PictureEntries{
    page::Open, page::Close, page::Available,   page::Present,      page::Pump,        page::WaitUntilDue,
    nullptr,    nullptr,     page::ShowPicture, page::PictureShown, page::Interactive, web::ShowAnswer};

}  // namespace display

// [SECTION] The page's input

// The page's input, posted by its main thread (fdialog-page.js) and called
// by the worker between the program's frames: a press on the canvas
// (type 0), a release (1) and a move (2) anywhere on the page, at the
// viewport's point x, y (truncated to whole CSS pixels, as the browser's
// own events give them); button and buttons as MouseEvent has them; the
// canvas's rectangle when the event came. Moves count over the canvas, and
// anywhere while a button is held; a release outside it still lets the
// button go. The page keeps a press of a button the driver has from the
// browser (no text selection or dragging from the canvas).
extern "C" EMSCRIPTEN_KEEPALIVE void fdialog_web_mouse(int type, double x, double y, int button, int buttons,
                                                       double left, double top, double width, double height) {
    using namespace display;
    if (!IsOpen) return;  // posted before the program stopped listening
    PageEvent e{};
    bool over =
        PageToDriver(static_cast<long>(x), static_cast<long>(y), {left, top, width, height}, e.x, e.y);
    if (type == 2 && !over && buttons == 0) return;
    e.kind = EventKind::Move;
    Push(e);
    if (type == 2) return;
    int b = ButtonAtPlace(button);
    if (b < 0) return;
    e.kind = EventKind::Button;
    e.button = static_cast<uint8_t>(b);
    e.down = type == 0;
    Push(e);
}

// The wheel over the canvas in notches: a notch is 100 pixels, 3 lines or a
// page of the browser's own measure (deltaMode 0, 1, 2); what is left over
// waits for the next movement, so a smooth touchpad scrolls as far as a
// wheel. The page keeps every wheel event over the canvas from the browser.
extern "C" EMSCRIPTEN_KEEPALIVE void fdialog_web_wheel(double deltaY, int deltaMode, double x, double y,
                                                       double left, double top, double width, double height) {
    using namespace display;
    if (!IsOpen) return;
    static constexpr double PerNotch[3] = {100.0, 3.0, 1.0};  // pixel, line, page
    int mode = deltaMode >= 0 && deltaMode <= 2 ? deltaMode : 0;
    WheelRest += deltaY / PerNotch[mode];
    int whole = static_cast<int>(WheelRest);  // towards zero
    WheelRest -= whole;
    PageEvent e{};
    PageToDriver(static_cast<long>(x), static_cast<long>(y), {left, top, width, height}, e.x, e.y);
    e.kind = EventKind::Move;
    Push(e);
    while (whole != 0) {
        int n = whole > 127 ? 127 : whole < -127 ? -127 : whole;
        e.kind = EventKind::Wheel;
        e.notches = static_cast<int8_t>(n);
        Push(e);
        whole -= n;
    }
}

// A key press on the canvas: KeyboardEvent's key and code, written by the
// worker into KeyText (at 0 and at KeyTextBytes, UTF-8 with a terminating
// zero, whole characters), and its modifiers as bits (1 Shift, 2 Ctrl, 4
// Alt, 8 Meta, which counts as Ctrl). The page decided from KeptKeys
// whether the browser also has it.
namespace {
constexpr int KeyTextBytes = 64;  // longer than any name that gives a key
char KeyText[2 * KeyTextBytes];
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* fdialog_web_key_text() {
    return KeyText;
}

// Where the code starts in KeyText, and the room of each.
extern "C" EMSCRIPTEN_KEEPALIVE int fdialog_web_key_text_bytes() {
    return KeyTextBytes;
}

extern "C" EMSCRIPTEN_KEEPALIVE void fdialog_web_key(int modifiers) {
    using namespace display;
    if (!IsOpen) return;
    KeyText[KeyTextBytes - 1] = KeyText[2 * KeyTextBytes - 1] = '\0';
    PageEvent e{};
    e.kind = EventKind::Key;
    uint16_t mods = ModsOf(modifiers & 1, modifiers & (2 | 8), modifiers & 4, false);
    if (web::KeyFromBrowser(KeyText, KeyText + KeyTextBytes, mods, e.key)) Push(e);
}

// The browser has no signals, and so no stack for their handlers; the
// run-time's request for one is granted without effect.
extern "C" int sigaltstack(const stack_t*, stack_t*) {
    return 0;
}
