// Placeholder back end until the real displays land: shows nothing, takes no
// input. Frames still pass at 70 a second (virtual or real).
#include "platform/display.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/bios.h"
#include "platform/internal.h"

namespace display {

namespace {
bool Headless = false;   // --headless was given
}

bool OpenDisplay(const DisplaySettings& s, std::string& err) {
    Headless = s.headless;
    return true;
}
bool DisplayAvailable() { return Headless; }
void VideoModeChanged(uint8_t) {}
void EndFrame() {
    if (clk::IsVirtual())
        clk::AdvanceFrame();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(1000000 / clk::FramesPerSecond));
}
void Pump() {}
void WaitForKey() {
    if (!bios::KeyPressed()) std::exit(1);
}
void CloseDisplay() {}

}  // namespace display
