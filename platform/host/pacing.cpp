// Frame pacing on the host's clock: when the next of the 70 frames a second
// is due, for the back ends that keep real time (the window, the invisible
// display). A program that falls behind is not made to catch up in a burst.
#include <chrono>
#include <thread>

#include "platform/host/backend.h"
#include "platform/pc/internal.h"

namespace display::pacing {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto FramePeriod = std::chrono::nanoseconds(1000000000 / clk::FramesPerSecond);

Clock::time_point NextDue;      // when the next frame is due
Clock::time_point NextPumpDue;  // when a pump presents again
}  // namespace

void Start() {
    NextDue = Clock::now() + FramePeriod;
    NextPumpDue = NextDue;
}

int MillisUntilDue() {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(NextDue - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
}

void FrameTaken() {
    auto now = Clock::now();
    NextDue += FramePeriod;
    if (NextDue <= now) NextDue = now + FramePeriod;  // fell behind: no burst to catch up
    NextPumpDue = NextDue;
}

bool PumpDue() {
    auto now = Clock::now();
    if (now < NextPumpDue) return false;
    NextPumpDue = now + FramePeriod;
    return true;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace display::pacing
