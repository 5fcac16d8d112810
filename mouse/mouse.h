// The mouse layer: a thin layer over the resident mouse driver (int 33h,
// platform/pc/mousedrv.h). Positions are screen pixels of the 320 x 200 mode:
// every x from the driver is halved. Without a driver every call is a no-op
// or yields zeros. A driver with the wheel extension also gives the wheel's
// notches with the buttons.
#pragma once

#include <cstdint>

namespace mouse {

// A graphics pointer: two 16 x 16 masks, one word a row from the top (bit
// 15 leftmost), and the hot spot within the cell. 68 bytes.
struct MouseShape {
    uint16_t ScreenMask[16];  // ANDed with the screen
    uint16_t CursorMask[16];  // then XORed in
    int16_t HotX;             // hot-spot column, pixels
    int16_t HotY;             // hot-spot row, pixels
};
static_assert(sizeof(MouseShape) == 68, "the driver's shape record");

// An arrow pointing up and to the left, hot spot at the left pixel of its tip.
// clang-format off
inline constexpr MouseShape DefaultMouseShape = {
    {0x9FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F, 0x803F,
     0x801F, 0x800F, 0x80FF, 0x887F, 0x987F, 0xFC3F, 0xFC3F, 0xFE3F},
    {0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00, 0x3F00, 0x3F80,
     0x3FC0, 0x3E00, 0x3600, 0x2300, 0x0300, 0x0180, 0x0180, 0x0000},
    1,
    0,
};
// clang-format on

// [SECTION] State (defined in mouse.cpp)

extern bool MousePresent;                      // a driver answered the reset
extern uint16_t MouseButtonCount;              // as the driver reported it at the reset
extern uint16_t MouseButtons;                  // bit 0 left, bit 1 right, bit 2 middle
extern bool MouseWheelPresent;                 // the driver has the wheel extension and a wheel
extern int16_t MouseWheel;                     // notches at the last state read, + towards the user
extern uint16_t MouseX;                        // pointer column, 0..319
extern uint16_t MouseY;                        // pointer row, 0..199
extern uint16_t MousePressX, MousePressY;      // where the queried button was last pressed
extern uint16_t MouseReleaseX, MouseReleaseY;  // where the queried button was last released
extern MouseShape CurrentMouseShape;  // copy of the shape last installed, whose masks the driver reads

// [SECTION] Operations

void MouseInit();                        // state reset, default arrow; no driver call
void MouseReset();                       // service 0, then the wheel check (11h)
void MouseShow();                        // service 1
void MouseHide();                        // service 2
void MouseGetState();                    // service 3 (BH the wheel, with the extension)
void MouseGetPresses(uint16_t button);   // service 5; 0 left, 1 right, 2 middle
void MouseGetReleases(uint16_t button);  // service 6
void SetMouseShape(MouseShape shape);    // service 9

}  // namespace mouse
