// The display's back ends behind one contract: the window (window.cpp, the
// one file that knows SDL) and the displays without a picture (headless.cpp:
// headless on the virtual clock, invisible on the host's). Each back end is
// a file of its own with the same few operations; backend.cpp opens the one
// the settings choose and is the one place that asks which runs. The
// browser build has one back end, the page (web.cpp), which carries out the
// contract itself in place of backend.cpp and the native back ends. Only
// the host's rooms above the back ends (and their tests) include this
// header.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/input/keys.h"
#include "platform/host/picture/picture.h"

namespace display {

// What the settings choose for the display.
struct DisplaySettings {
    bool headless = false;            // --headless
    std::string scriptPath;           // --script FILE ("-" = standard input); empty = none
    int scale = 3;                    // --scale N
    Aspect aspect = Aspect::Monitor;  // --aspect
    std::string title = "fdialog";    // the window's title: the name of the program that opens it
    bool noDisplay = false;           // tests: a machine without a display, whatever DISPLAY names
    bool inputlessDriver = false;     // tests: SDL's dummy driver stands in for a desktop with SDL's own wait
    unsigned long parentX11 = 0;      // X window the window belongs to, as a dialog; 0 = none
};

enum class Backend : uint8_t { Closed, Invisible, Headless, Window };

// [SECTION] The contract

namespace backend {

// One back end's entry points, as a table: each back end fills one, and the
// dispatch (backend.cpp) chooses one when the display opens and calls
// through it until it closes. The only table of function pointers besides
// the frame rhythm's host entries.
struct Entries {
    // Opens this back end for the settings, or gives Closed when it is not
    // the one they ask for or cannot open here (why then says why, where
    // there is a reason to tell).
    Backend (*open)(const DisplaySettings& s, std::string& why);
    void (*close)();
    // A display exists (not the invisible one).
    bool (*available)();
    // Shows the frame buffer with the pointer, where there is a picture.
    void (*present)();
    // From any platform call: presents and takes input once a frame is due.
    void (*pump)();
    // The rest of the frame passes: until the next frame is due on the
    // host's clock, taking input meanwhile; headless, one step of the
    // virtual clock. mayIdle: the display has nothing to play (no script
    // left, no terminal to read), so a back end whose picture stands still
    // and that got no input may sleep past the frame to the next BIOS tick.
    void (*waitUntilDue)(bool mayIdle);
    // In text mode with the terminal raw the dispatch waits on the
    // terminal, whose keys it reads while the frame's time passes, and asks
    // the back end in between: beginWait once a frame, takeEvents (what
    // waits, without waiting) before each read. nullptr where the back end
    // never has the terminal's keys (headless, the page).
    void (*beginWait)();
    void (*takeEvents)();
    // The BIOS video mode changed: graphics shows the picture, text hides it.
    void (*showPicture)(bool on);
    bool (*pictureShown)();
    // A person can give input here: a script that runs out does not end
    // the run.
    bool (*interactive)();
    // Shows the dialog's answer (its DOS name and, when it names an existing
    // file, that file's host path) where the back end has a place for it
    // (the page); nullptr where it has none.
    void (*showAnswer)(const std::string& dosName, const std::string& hostPath);
};

// The back end with a picture of this build: the window (window.cpp), or in
// the browser build the page (web.cpp). The one back end that the build
// chooses by its files; the rest is chosen at open.
extern const Entries PictureEntries;
// The back ends without a picture (headless.cpp).
extern const Entries HeadlessEntries;

// Opens a back end: the one with a picture when the settings ask for it and
// it opens, else headless when asked, or the invisible display when no
// window can be opened here (whyNoWindow then says why: which variable is
// unset, or which display could not be opened and SDL's reason). The
// pacing starts afresh.
Backend Open(const DisplaySettings& s, std::string& whyNoWindow);
// Closes it; Active() is Closed afterwards. Safe when closed.
void Close();
Backend Active();
bool Available();
void Present();
void Pump();
void WaitUntilDue(bool mayIdle);
void ShowPicture(bool on);
bool PictureShown();
bool Interactive();
// The back end has a place for the dialog's answer, and shows it there.
bool ShowsAnswer();
void ShowAnswer(const std::string& dosName, const std::string& hostPath);

}  // namespace backend

// [SECTION] The window (window.cpp)

namespace window {
// SDL video and a hidden window of --scale times 320 x 240 (4:3) or
// 320 x 200 (square), titled s.title; false with why set when no window
// can be opened here. Where the X display opens (asked of Xlib at once) and
// libX11 loads its compose table from a cache (compose_cache.h), SDL starts
// and the window is made on a thread of its own: true at once,
// and the window is there from the first present or pump after it finished.
// Should SDL fail there, the run ends as when the display is lost.
bool Open(const DisplaySettings& s, std::string& why);
// Waits for the window's thread first, as FinishOpening does.
void Close();
// Tests: the window's thread waits before starting SDL while held (Close
// and FinishOpening let it go); whether it was started and is not joined;
// waiting for it and settling its window now.
void HoldOpening(bool hold);
bool WindowOpening();
void FinishOpening();
// Where the window is made when the X display opens: on its thread where
// libX11 loads its compose table from a cache (the program's own choice),
// or, for tests, always on the thread or always before the program runs,
// neither of which touches the cache.
enum class OpenWay : uint8_t { WhereCached, OnThread, BeforeProgram };
void SetOpeningWay(OpenWay way);
// Presents the frame buffer with the pointer through the colour registers.
// Nothing is composed while the segment, the colour registers and the
// pointer stay as they were, and an unchanged picture is not uploaded again
// unless the window needs it. The first present after ShowPicture(true) draws the
// picture and then maps the window, so that it never stands blank.
void Present();
void Pump();
// Takes the window's events while it sleeps until the frame is due; mayIdle
// as the contract's.
void WaitUntilDue(bool mayIdle);
// The frame's wait begins (the terminal's wait, in text mode), and what
// events wait meanwhile.
void BeginWait();
void TakeWaitingEvents();
// Graphics mode: the window is to be shown (by the next present); text
// mode: it is hidden.
void ShowPicture(bool on);
bool PictureShown();
// What the window did since it opened, for tests: pictures composed,
// uploads to the server, times SDL was asked for events, and frames slept
// through by a still window.
struct Counts {
    uint64_t composed = 0, uploaded = 0, pumps = 0, sleptThrough = 0;
};
Counts GetCounts();
}  // namespace window

// Modifier bits as the window's key translation takes them.
constexpr uint16_t ModShift = 1, ModCtrl = 2, ModAlt = 4, ModNum = 8;
// The modifier bits of the keys held: the one map of the window and the
// page (which counts Meta as Ctrl and has no Num Lock).
constexpr uint16_t ModsOf(bool shift, bool ctrl, bool alt, bool num) {
    return static_cast<uint16_t>((shift ? ModShift : 0) | (ctrl ? ModCtrl : 0) | (alt ? ModAlt : 0) |
                                 (num ? ModNum : 0));
}
// A key press of the window (an SDL key code and the modifiers) as a BIOS
// key. False when the key gives no BIOS key by itself (characters come as
// text; F keys, lone modifiers). swallowText: the text event that the same
// press may bring must be dropped (Alt combinations). The table lives in
// window.cpp.
bool KeyFromSdl(int32_t sym, uint16_t mods, BiosKey& key, bool& swallowText);

}  // namespace display
