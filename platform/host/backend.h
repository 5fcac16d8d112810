// The display's back ends behind one contract: the window (window.cpp, the
// one file that knows SDL) and the displays without a picture (headless.cpp:
// headless on the virtual clock, invisible on the host's). Each back end is
// a file of its own with the same few operations; backend.cpp opens the one
// the settings choose and is the one place that asks which runs. The
// browser build has one back end, the page (web.cpp), which carries out the
// contract itself in place of backend.cpp and the native back ends. Only
// the display's own files (and their tests) include this header.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/display.h"

namespace display {

// [SECTION] The contract

namespace backend {

// Opens a back end: headless when asked, else a window, or the invisible
// display when no window can be opened here (whyNoWindow then says why:
// which variable is unset, or which display could not be opened and SDL's
// reason). The pacing starts afresh.
Backend Open(const DisplaySettings& s, std::string& whyNoWindow);
// Closes it; Active() is Closed afterwards. Safe when closed.
void Close();
Backend Active();
// A display exists: the window, or headless (not the invisible one).
bool Available();
// Shows the frame buffer with the pointer, where there is a picture to show.
void Present();
// From any platform call: presents and takes input once a frame is due.
void Pump();
// The rest of the frame passes: until the next frame is due on the host's
// clock, taking input meanwhile; headless, one step of the virtual clock.
void WaitUntilDue();
// The BIOS video mode changed: graphics shows the picture, text hides it.
void ShowPicture(bool on);
// The picture is on the host's screen now.
bool PictureShown();
// A person can give input here (a window): a script that runs out does not
// end the run.
bool Interactive();

}  // namespace backend

// [SECTION] The window (window.cpp)

namespace window {
// SDL video and a hidden window of --scale times 320 x 240 (4:3) or
// 320 x 200 (square), titled s.title; false with why set when no window
// can be opened here.
bool Open(const DisplaySettings& s, std::string& why);
void Close();
// Presents the frame buffer with the pointer through the colour registers.
// Nothing is composed while the segment, the colour registers and the
// pointer stay as they were, and an unchanged picture is not uploaded again
// unless the window needs it. The first present after Show(true) draws the
// picture and then maps the window, so that it never stands blank.
void Present();
void Pump();
// Takes the window's events (and the terminal's keys in text mode) while it
// sleeps until the frame is due.
void WaitUntilDue();
// Graphics mode: the window is to be shown (by the next present); text
// mode: it is hidden.
void Show(bool on);
bool Shown();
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
// A key press of the window (an SDL key code and the modifiers) as a BIOS
// key. False when the key gives no BIOS key by itself (characters come as
// text; F keys, lone modifiers). swallowText: the text event that the same
// press may bring must be dropped (Alt combinations). The table lives in
// window.cpp.
bool KeyFromSdl(int32_t sym, uint16_t mods, BiosKey& key, bool& swallowText);

// [SECTION] Without a picture (headless.cpp)

namespace headless {
// virtualClock: headless, a frame is one step of the virtual clock;
// otherwise the invisible display, frames at the host's pace.
void Open(bool virtualClock);
void Close();
void Present();
void Pump();
void WaitUntilDue();
void Show(bool on);
bool Shown();
bool Available();
}  // namespace headless

// [SECTION] Frame pacing (pacing.cpp): the host's clock, 70 frames a second

namespace pacing {
// The next frame is due one period from now.
void Start();
// Milliseconds until the next frame is due (or the one that many frames
// later), rounded up; 0 once it is.
int MillisUntilDue(int later = 0);
// While the window stands still: how many frames after the next one the
// display may sleep through, so that it wakes at the first frame due at or
// after the next BIOS tick (the program's timers change only then); at
// most most, and 0 while frames slept through are still to be taken.
int FramesUntilNextTick(int most);
// The due frame was taken: the next is one period later. sleptThrough: the
// display slept that many frames past it by choice; those are then due at
// once, one a wait, and not lost. A program that fell behind by itself
// gets no burst: the next frame is one period from now.
void FrameTaken(int sleptThrough = 0);
// True once a frame is due for a pump (a present between frames); the next
// pump is due one period later.
bool PumpDue();
// Sleeps for ms milliseconds.
void Sleep(int ms);
}  // namespace pacing

}  // namespace display
