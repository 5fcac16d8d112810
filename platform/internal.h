// What the platform's own pieces offer each other: the clock, the host side
// of the mouse driver and the keyboard. Only the platform layer includes it.
#pragma once

#include <cstdint>
#include <string>

namespace clk {

constexpr int FramesPerSecond = 70;

// The one clock behind the tick counter and the DOS time of day: the host's
// local time, or a virtual clock that moves only with AdvanceFrame.
void UseVirtualClock(bool on);
bool IsVirtual();
// Milliseconds since midnight, 0..86,399,999.
uint32_t MillisOfDay();
// Virtual clock: one frame (1/70 s) passes.
void AdvanceFrame();
// Virtual clock: sets the time of day.
void SetTimeOfDay(uint32_t millis);

}  // namespace clk

namespace mousedrv {

// Host side of the driver, fed by the display back end.
void EnableDriver(bool present);                    // --no-mouse: absent
void SetHostPosition(int x640, int y200);           // driver units, clamped
void SetHostButton(int button, bool down);          // 0 left, 1 right, 2 middle
uint16_t HostX();
uint16_t HostY();
// The picture a person sees: screen (64,000 palette indices) with the
// pointer composed over it while visible. out holds 64,000 bytes.
void ComposePointer(const uint8_t* screen, uint8_t* out);
// Driver state as the last services set it, for tests.
struct DriverState {
    bool present;
    int showCount;          // 0 = visible, negative = hidden
    uint16_t hotX, hotY;    // service 9: BX, CX
    uint16_t screenMask[16], cursorMask[16];
};
DriverState GetDriverState();

}  // namespace mousedrv
