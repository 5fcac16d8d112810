// The back ends without a picture. Headless: nothing is shown and a frame
// is one step of the virtual clock, so a run goes as fast as the machine
// allows and two runs of one script see the same times. Invisible (no
// --headless and no window here): nothing is shown and frames keep the
// host's pace. Input comes from the script alone.
#include "platform/host/backends/backend.h"
#include "platform/host/backends/pacing.h"
#include "platform/pc/internal.h"

namespace display::headless {

namespace {
bool VirtualClock = false;  // headless; false: the invisible display
}  // namespace

void Open(bool virtualClock) {
    VirtualClock = virtualClock;
    if (virtualClock) clk::UseVirtualClock(true);
}

void Close() {}

void Present() {}

void Pump() {}

void WaitUntilDue() {
    if (VirtualClock) {
        clk::AdvanceFrame();
        return;
    }
    for (int ms; (ms = pacing::MillisUntilDue()) > 0;) pacing::Sleep(ms);
    pacing::FrameTaken();
}

void Show(bool) {}

bool Shown() {
    return false;
}

bool Available() {
    return VirtualClock;  // the invisible display stands for a missing one
}

}  // namespace display::headless
