// The display behind the emulated VGA: the window, the headless script
// player, or nothing to see (invisible). One back end is chosen at start;
// the display installs its frame entries into the PC's frame rhythm while it
// is open, and keeps the frame: the back end presents and paces it, then the
// script's commands of the next frame run and the queued button changes
// apply. Only the host's start-up (and the tests) include this header; the
// back ends' contract is platform/host/backends/backend.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/backends/backend.h"
#include "platform/pc/host_side.h"

namespace display {

// Exit codes of the display's own ends (kept with the run-time's codes).
using sys::ExitNoInput;
using sys::ExitScriptRunOut;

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
// The back end has a place of its own for the dialog's answer (the page),
// and shows it there: its DOS name and, when it names an existing file,
// that file's host path ("" otherwise).
bool ShowsAnswer();
void ShowAnswer(const std::string& dosName, const std::string& hostPath);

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

}  // namespace display
