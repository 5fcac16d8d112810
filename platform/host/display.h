// The display behind the emulated VGA: the window, the headless script
// player, or nothing to see (invisible). One back end is chosen at start;
// the display installs its frame entries into the PC's frame rhythm while it
// is open. Only the platform's host room (and its tests) includes this
// header; the back ends' contract is platform/host/backend.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/host_side.h"
#include "platform/pc/scancodes.h"

namespace display {

// The picture's shape in the window: a VGA monitor's 4:3 (each screen pixel
// 1 wide and 1.2 high), or square pixels, each an exact N x N block.
enum class Aspect : uint8_t { Monitor, Square };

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

// Exit codes of the display's own ends (kept with the run-time's codes).
using sys::ExitNoInput;
using sys::ExitScriptRunOut;

enum class Backend : uint8_t { Closed, Invisible, Headless, Window };

// [SECTION] Open and close

// Chooses and opens the back end before the system starts. A script is read
// and parsed here; a line that cannot be parsed gives false and err names
// the line number and the fault. Commands before the script's first frame
// run here, so they take effect before start-up.
bool OpenDisplay(const DisplaySettings& s, std::string& err);
// At the program's end: leaves raw terminal mode and closes the window.
// Safe to call more than once; a later OpenDisplay starts afresh.
void CloseDisplay();
Backend CurrentBackend();
// A display is available: headless, or a window can be opened.
bool DisplayAvailable();

// [SECTION] The frame entries (installed into the PC's frame rhythm)

// Ends one frame: presents the picture, takes input, and either sleeps until
// the next frame is due (window) or advances the virtual clock (headless).
// Then the script's commands of the new frame run and the next queued
// button change of each button is applied.
void EndFrame();
// Called from any platform call: presents and takes input when a frame is due.
void Pump();
// Blocks until a key is in the BIOS buffer (a frame at a time). With no input
// source left the program ends (script run out: exit code 3; none: 1).
void WaitForKey();
// The BIOS video mode changed (graphics: show the window; text: hide it).
void VideoModeChanged(uint8_t mode);

// [SECTION] Host input (input.cpp)

// From the window or the script. A button change is queued with the
// position where it happened; each frame applies at most one change per
// button, so a press and its release that arrive within one frame reach the
// driver in two successive frames.
void HostMove(int x640, int y200);
void HostButton(int button, bool down);
// Wheel notches, positive towards the user; the driver counts them at once.
void HostWheel(int notches);
// The window was closed: the program ends at the next frame or key wait.
void RequestClose();
// The frame's share of the queue: the next change of each button.
void ApplyButtonChanges();
bool CloseRequested();
void ResetInput();

// [SECTION] Screenshots (shots.cpp)

// One colour register component, 6 bits to 8: v * 255 / 63, rounded. The
// window and both kinds of screenshot use this one rule.
constexpr uint8_t Dac6To8(uint8_t v) {
    return static_cast<uint8_t>((v * 255 + 31) / 63);
}

// What a person sees: the frame buffer with the pointer composed over it,
// through the colour registers; rgb holds 320 * 200 * 3 bytes.
void ComposeView(uint8_t* rgb);
// Screenshots of the script commands shot and view.
bool SaveShot(const std::string& path, std::string& err);
bool SaveView(const std::string& path, std::string& err);

// [SECTION] Text and terminal keys, window geometry (display_keys.cpp)

struct BiosKey {
    uint8_t ch;    // character; 0 for an extended key
    uint8_t scan;  // scan code
};
// The keys that come with a character, and the extended keys.
constexpr BiosKey KeyEnter{13, bios::ScanEnter};
constexpr BiosKey KeyEsc{27, bios::ScanEsc};
constexpr BiosKey KeyBackspace{8, bios::ScanBackspace};
constexpr BiosKey KeyTab{9, bios::ScanTab};
constexpr BiosKey Extended(uint8_t scan) {
    return {0, scan};
}
// Typed text (UTF-8) as BIOS keys; characters without a code page 437 code
// are skipped.
std::vector<BiosKey> KeysFromText(std::string_view utf8);
// Bytes read from a terminal (a whole read at a time) as BIOS keys: text,
// Enter, Esc, Backspace, Tab and the ANSI cursor sequences.
std::vector<BiosKey> KeysFromTerminal(std::string_view bytes);

struct Rect {
    int x, y, w, h;
};
// The picture's place in a drawable area of outW x outH pixels: the largest
// rectangle of the VGA monitor's 4:3 shape, centred (letterboxed).
Rect LetterboxRect(int outW, int outH);
// A point of the drawable area to driver units: x 0..638 (screen pixel x 2),
// y 0..199; points outside the picture go to its nearest edge.
void AreaToDriver(const Rect& picture, int ax, int ay, int& x640, int& y200);

// [SECTION] The picture in the window (picture.cpp)

// The window's size at --scale N: N times 320 x 240 (4:3) or 320 x 200.
void WindowSize(int scale, Aspect aspect, int& w, int& h);
// The picture's place in a drawable area of outW x outH pixels, centred:
// 4:3, the largest rectangle of that shape (LetterboxRect); square, the
// largest whole multiple of 320 x 200 that fits (where not even one does,
// the largest 16:10 rectangle).
Rect PictureRect(int outW, int outH, Aspect aspect);

// One window column (or row) of the scaled picture: the screen column (row)
// it shows, and where it falls between two, the next one and its share in
// 256ths (0: the first alone).
struct Tap {
    uint16_t first, second;
    uint16_t share;  // 0..255
};
// The taps of one axis, screen pixels to window pixels as sharp scalers do:
// first a whole scale k (the largest that fits, at least 1), each screen
// pixel k window pixels, then a linear finish from those k * screen pixels
// to the window's own. Where window is a whole multiple of screen, every
// pixel is an exact block and no tap has a share; otherwise each screen
// pixel keeps k - 1 or k whole window pixels, with one or two blended
// between it and the next.
std::vector<Tap> ScaleTaps(int screen, int window);
// Window pixels of one row of the picture as 0x00RRGGBB, one for each of
// count column taps: the palette indices of the 320 x 200 picture through
// colours (0x00RRGGBB by index), for the screen rows of row.
void ScaleRow(const uint8_t* picture, const uint32_t* colours, const Tap* columns, int count, Tap row,
              uint32_t* out);

}  // namespace display
