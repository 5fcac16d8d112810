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

// Headless when asked, else the invisible display: this back end always
// opens.
Backend Open(const DisplaySettings& s, std::string&) {
    VirtualClock = s.headless;
    if (VirtualClock) clk::UseVirtualClock(true);
    return VirtualClock ? Backend::Headless : Backend::Invisible;
}

void Close() {}

void Present() {}

void Pump() {}

void WaitUntilDue(bool) {
    if (VirtualClock) {
        clk::AdvanceFrame();
        return;
    }
    for (int ms; (ms = pacing::MillisUntilDue()) > 0;) pacing::Sleep(ms);
    pacing::FrameTaken();
}

void ShowPicture(bool) {}

bool PictureShown() {
    return false;
}

bool Available() {
    return VirtualClock;  // the invisible display stands for a missing one
}

bool Interactive() {
    return false;
}

}  // namespace

}  // namespace display::headless

namespace display::backend {

const Entries HeadlessEntries{headless::Open,
                              headless::Close,
                              headless::Available,
                              headless::Present,
                              headless::Pump,
                              headless::WaitUntilDue,
                              nullptr,
                              nullptr,
                              headless::ShowPicture,
                              headless::PictureShown,
                              headless::Interactive,
                              nullptr};

}  // namespace display::backend
