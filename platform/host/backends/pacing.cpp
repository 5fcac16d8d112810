// Frame pacing on the host's clock: when the next of the 70 frames a second
// is due, for the back ends that keep real time (the window, the invisible
// display). A program that falls behind is not made to catch up in a burst;
// frames the display itself chose to sleep through (a still window) are
// taken at once afterwards, so that the count of frames keeps time.
#include "platform/host/backends/pacing.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/pc/bios.h"
#include "platform/pc/internal.h"

namespace display::pacing {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto FramePeriod = std::chrono::nanoseconds(1000000000 / clk::FramesPerSecond);

Clock::time_point NextDue;      // when the next frame is due
Clock::time_point NextPumpDue;  // when a pump presents again
int SleptThrough = 0;           // frames slept through by choice, still to be taken at once
}  // namespace

void Start() {
    NextDue = Clock::now() + FramePeriod;
    NextPumpDue = NextDue;
    SleptThrough = 0;
}

int MillisUntilDue(int later) {
    auto due = NextDue + later * FramePeriod;
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(due - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
}

int FramesUntilNextTick(int most) {
    const auto now = Clock::now();
    if (SleptThrough > 0 || NextDue <= now) return 0;  // catching up: no more sleep
    // The next BIOS tick on the clock the program reads, from now.
    const uint32_t ms = clk::MillisOfDay();
    const uint64_t tick = uint64_t{ms} * bios::TicksPerDay / clk::MillisPerDay;
    const uint64_t nextMs = ((tick + 1) * clk::MillisPerDay + bios::TicksPerDay - 1) / bios::TicksPerDay;
    const auto tickAt = now + std::chrono::milliseconds(nextMs - ms);
    if (tickAt <= NextDue) return 0;
    const int64_t frames = (tickAt - NextDue + FramePeriod - std::chrono::nanoseconds(1)) / FramePeriod;
    return static_cast<int>(std::min<int64_t>(frames, most));
}

void FrameTaken(int sleptThrough) {
    auto now = Clock::now();
    NextDue += FramePeriod;
    SleptThrough = std::max(SleptThrough, sleptThrough);
    if (NextDue > now)
        SleptThrough = 0;  // on time
    else if (SleptThrough > 0)
        --SleptThrough;  // a frame the display slept through: due now, taken at once
    else
        NextDue = now + FramePeriod;  // fell behind: no burst to catch up
    NextPumpDue = NextDue > now ? NextDue : now + FramePeriod;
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
