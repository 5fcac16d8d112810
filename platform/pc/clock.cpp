// The one clock of the emulated PC: host local time, or a virtual clock that
// moves 1/70 s with every display frame (headless runs). The BIOS tick
// counter and the DOS time of day both read it.
#include <ctime>

#include "platform/pc/bios.h"
#include "platform/pc/internal.h"

namespace clk {

namespace {
bool Virtual = false;                      // true: time moves only with AdvanceFrame
uint32_t BaseMillis = VirtualStartMillis;  // virtual time of day at frame 0, ms since midnight
uint64_t Frames = 0;                       // frames since BaseMillis was set
}  // namespace

void UseVirtualClock(bool on) {
    Virtual = on;
}
bool IsVirtual() {
    return Virtual;
}

uint32_t MillisOfDay() {
    if (Virtual) return static_cast<uint32_t>((BaseMillis + Frames * 1000 / FramesPerSecond) % MillisPerDay);
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    uint32_t sec = static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    if (sec >= 86400) sec = 86399;  // a leap second stays in the day
    return sec * 1000 + static_cast<uint32_t>(ts.tv_nsec / 1000000);
}

void AdvanceFrame() {
    ++Frames;
}

void SetTimeOfDay(uint32_t millis) {
    BaseMillis = millis % MillisPerDay;
    Frames = 0;
}

}  // namespace clk

namespace bios {

uint32_t Ticks() {
    return static_cast<uint32_t>(uint64_t{clk::MillisOfDay()} * TicksPerDay / clk::MillisPerDay);
}

}  // namespace bios
