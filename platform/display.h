// The display back end behind the emulated VGA: nothing (invisible), the
// headless script player, or a real window. Exactly one is chosen at start.
// Only the platform layer includes this header.
#pragma once

#include <cstdint>
#include <string>

namespace display {

struct DisplaySettings {
    bool headless = false;      // --headless
    std::string scriptPath;     // --script FILE ("-" = standard input); empty = none
    int scale = 3;              // --scale N
};

// Chooses and opens the back end before the system starts. A script is read
// and parsed here; a line that cannot be parsed gives false and err names
// the line number and the fault.
bool OpenDisplay(const DisplaySettings& s, std::string& err);
// A display is available: headless, or a window can be opened.
bool DisplayAvailable();
// The BIOS video mode changed (graphics: show the window; text: hide it).
void VideoModeChanged(uint8_t mode);
// Ends one frame: presents the picture, takes input, and either sleeps until
// the next frame is due (window) or advances the virtual clock (headless).
void EndFrame();
// Called from any platform call: presents and takes input when a frame is due.
void Pump();
// Blocks until a key is in the BIOS buffer (a frame at a time). With no input
// source left the program ends (script run out: exit code 3; none: 1).
void WaitForKey();
// Writes a text-mode string to the host; used by the console.
void CloseDisplay();

}  // namespace display
