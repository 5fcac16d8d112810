// The browser back end: the page's canvas in place of the window. The 320 x
// 200 picture goes through the colour registers into the canvas (the page
// shows it 4:3, crisp); the page's mouse and keys, taken through
// emscripten/html5.h, wait in a queue until the display takes its events,
// as SDL's do for the window. Waiting for the next frame sleeps through
// Asyncify, which gives the browser its turn; a script on the virtual clock
// gives it one now and then (ScriptFrame).
#include "platform/host/web.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <csignal>
#include <cstring>

#include "platform/host/display.h"
#include "platform/pc/bios.h"
#include "platform/pc/internal.h"
#include "platform/pc/vga.h"

// The page's side (platform/host/web/library.js).
extern "C" {
void fdialog_web_show(int on);
void fdialog_web_canvas_rect(double* rect);  // left, top, width, height in CSS pixels
void fdialog_web_draw(const uint8_t* rgba, int firstRow, int rows);
void fdialog_web_answer(const char* dosName, const char* hostPath);
}

namespace display {

namespace {

constexpr int ScreenW = 320, ScreenH = 200, ScreenPixels = ScreenW * ScreenH;
constexpr const char* CanvasId = "#fdialog-canvas";
constexpr int QueueCap = 256;         // page events waiting for the display
constexpr double ScriptSliceMs = 20;  // real time a script runs before the browser gets a turn

enum class EventKind : uint8_t { Move, Button, Key };

struct PageEvent {
    EventKind kind;
    int16_t x, y;  // driver units (Move, Button)
    uint8_t button;
    bool down;
    BiosKey key;
};

// [SECTION] State

bool IsOpen = false;                // the page's events are taken
bool IsShown = false;               // graphics mode: the canvas is on the page
bool HaveLast = false;              // LastPicture and LastDac hold the picture on the canvas
uint8_t LastPicture[ScreenPixels];  // composed indices of the picture on the canvas
uint8_t LastDac[256][3];            // colour registers of that picture
uint8_t Rgba[ScreenPixels * 4];     // the picture as the canvas takes it
uint8_t Composed[ScreenPixels];     // the screen with the pointer (script frames)
PageEvent Queue[QueueCap];          // oldest at QueueHead
int QueueHead = 0, QueueLen = 0;    // 0 <= QueueLen <= QueueCap
double NextBreath = 0;              // when a script next gives the browser its turn

// [SECTION] Page events

void Push(const PageEvent& e) {
    if (QueueLen == QueueCap) return;  // far behind: the newest event is dropped
    Queue[(QueueHead + QueueLen) % QueueCap] = e;
    ++QueueLen;
}

// A point of the page (CSS pixels from the viewport's corner) in driver
// units, by the window's rule with the canvas as the picture's rectangle:
// points outside it go to its nearest edge.
// True when the point is over the canvas.
bool PageToDriver(long px, long py, int16_t& x, int16_t& y) {
    double r[4] = {};
    fdialog_web_canvas_rect(r);
    Rect picture{0, 0, static_cast<int>(r[2] + 0.5), static_cast<int>(r[3] + 0.5)};
    int x640 = 0, y200 = 0;
    AreaToDriver(picture, static_cast<int>(px - r[0]), static_cast<int>(py - r[1]), x640, y200);
    x = static_cast<int16_t>(x640);
    y = static_cast<int16_t>(y200);
    return px >= r[0] && px < r[0] + r[2] && py >= r[1] && py < r[1] + r[3];
}

int ButtonIndex(unsigned short domButton) {
    switch (domButton) {
        case 0:
            return 0;  // left
        case 2:
            return 1;  // right
        case 1:
            return 2;  // middle
        default:
            return -1;
    }
}

// A press on the canvas, and releases anywhere on the page (one outside
// the canvas still lets the button go); moves over the canvas, and anywhere
// while a button is held.
EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* m, void*) {
    PageEvent e{};
    bool over = PageToDriver(m->clientX, m->clientY, e.x, e.y);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && !over && m->buttons == 0) return EM_FALSE;
    e.kind = EventKind::Move;
    Push(e);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    int b = ButtonIndex(m->button);
    if (b < 0) return EM_FALSE;
    e.kind = EventKind::Button;
    e.button = static_cast<uint8_t>(b);
    e.down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    Push(e);
    return e.down ? EM_TRUE : EM_FALSE;  // no text selection or dragging from the canvas
}

uint16_t Mods(const EmscriptenKeyboardEvent& k) {
    uint16_t m = 0;
    if (k.shiftKey) m |= ModShift;
    if (k.ctrlKey || k.metaKey) m |= ModCtrl;
    if (k.altKey) m |= ModAlt;
    return m;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* k, void*) {
    PageEvent e{};
    e.kind = EventKind::Key;
    if (web::KeyFromBrowser(k->key, k->code, Mods(*k), e.key)) Push(e);
    return web::KeepFromBrowser(k->key, k->code, Mods(*k)) ? EM_TRUE : EM_FALSE;
}

void Listen(bool on) {
    em_mouse_callback_func mouse = on ? OnMouse : nullptr;
    emscripten_set_mousedown_callback(CanvasId, nullptr, true, mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, mouse);
    emscripten_set_keydown_callback(CanvasId, nullptr, true, on ? OnKey : nullptr);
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
        }
    }
}

// [SECTION] Picture

// Draws composed when it differs from the picture on the canvas: only the
// rows that changed, all of them after a change of the colour registers.
void Draw(const uint8_t* composed) {
    bool all = !HaveLast || std::memcmp(vga::Dac, LastDac, sizeof LastDac) != 0;
    int first = all ? 0 : ScreenH, last = all ? ScreenH - 1 : -1;
    if (!all)
        for (int row = 0; row < ScreenH; ++row)
            if (std::memcmp(composed + row * ScreenW, LastPicture + row * ScreenW, ScreenW) != 0) {
                if (first > row) first = row;
                last = row;
            }
    if (first > last) return;  // an idle screen costs nothing
    std::memcpy(LastPicture, composed, ScreenPixels);
    std::memcpy(LastDac, vga::Dac, sizeof LastDac);
    HaveLast = true;
    for (int i = first * ScreenW; i < (last + 1) * ScreenW; ++i) {
        const uint8_t* c = vga::Dac[composed[i]];
        uint8_t* p = Rgba + i * 4;
        p[0] = Dac6To8(c[0] & 63);
        p[1] = Dac6To8(c[1] & 63);
        p[2] = Dac6To8(c[2] & 63);
        p[3] = 255;
    }
    fdialog_web_draw(Rgba, first, last - first + 1);
}

}  // namespace

// [SECTION] The window's contract

namespace win {

bool Open(int) {
    if (!IsOpen) Listen(true);
    IsOpen = true;
    IsShown = HaveLast = false;
    QueueHead = QueueLen = 0;
    return true;
}

void Close() {
    if (IsOpen) Listen(false);
    IsOpen = IsShown = false;
}

void Show(bool on) {
    if (!IsOpen || on == IsShown) return;
    IsShown = on;
    HaveLast = false;
    fdialog_web_show(on ? 1 : 0);
}

bool Shown() {
    return IsOpen && IsShown;
}

void Present(const uint8_t* composed) {
    if (Shown()) Draw(composed);
}

void TakeEvents(uint32_t waitMs) {
    emscripten_sleep(waitMs);  // the browser's turn: it draws, and the page's events come
    TakeQueue();
}

}  // namespace win

// [SECTION] Scripts and the answer

namespace web {

void ScriptFrame() {
    double now = emscripten_get_now();
    if (now < NextBreath) return;
    bool graphics = vga::BiosVideoMode() == vga::ModeGraphics;
    if (graphics != IsShown) {
        IsShown = graphics;
        HaveLast = false;
        fdialog_web_show(graphics ? 1 : 0);
    }
    if (graphics) {
        mousedrv::ComposePointer(vga::VideoMem, Composed);
        Draw(Composed);
    }
    emscripten_sleep(0);
    NextBreath = emscripten_get_now() + ScriptSliceMs;
}

void ShowAnswer(const std::string& dosName, const std::string& hostPath) {
    std::string text;
    for (unsigned char c : dosName) cp437::AppendUtf8(text, c);
    fdialog_web_answer(text.c_str(), hostPath.c_str());
}

}  // namespace web

}  // namespace display

// The browser has no signals, and so no stack for their handlers; the
// run-time's request for one is granted without effect.
extern "C" int sigaltstack(const stack_t*, stack_t*) {
    return 0;
}
