// The resident mouse driver, reached as interrupt 33h with its registers.
// The pointer is never written into the frame buffer: the display composes
// it over the picture while the show counter says it is visible.
#pragma once

#include <cstdint>

namespace mousedrv {

struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    const uint16_t* esdx = nullptr;  // service 9: 16 screen-mask words, then 16 cursor-mask words
};

// Services used: 0 reset, 1 show, 2 hide, 3 position and buttons,
// 5 press data, 6 release data, 9 graphics pointer shape, and the wheel
// extension: 11h presence (AX = WheelSignature, CX bit 0 a wheel), the
// notches since the last read in BH of service 3 (signed, positive towards
// the user), and services 5 and 6 with BX = WheelButton.
void Int33(Regs& r);

constexpr uint16_t WheelSignature = 0x574D;  // 'WM'
constexpr uint16_t WheelCapable = 0x0001;    // CX of service 11h: the mouse has a wheel
constexpr uint16_t WheelButton = 0xFFFF;     // BX of services 5 and 6: the wheel's record

// True while the show counter is at its visible value (0).
bool PointerVisible();

}  // namespace mousedrv
