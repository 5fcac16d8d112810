// The mouse layer over the int 33h driver: reset, show, hide, position and
// buttons, press and release data, the graphics pointer shape, and the
// wheel where the driver offers the wheel extension. The driver counts x in
// 640 units in mode 13h, so every x it gives is halved.
#include "mouse/mouse.h"

#include "platform/pc/mousedrv.h"

namespace mouse {

// [SECTION] State (described in mouse/mouse.h)

bool MousePresent = false;
uint16_t MouseButtonCount = 0;
uint16_t MouseButtons = 0;
bool MouseWheelPresent = false;
int16_t MouseWheel = 0;
uint16_t MouseX = 0, MouseY = 0;
uint16_t MousePressX = 0, MousePressY = 0;
uint16_t MouseReleaseX = 0, MouseReleaseY = 0;
MouseShape CurrentMouseShape = DefaultMouseShape;

namespace {
enum : uint16_t {
    SvcReset = 0,
    SvcShow = 1,
    SvcHide = 2,
    SvcState = 3,
    SvcPresses = 5,
    SvcReleases = 6,
    SvcShape = 9,
    SvcWheelCheck = 0x11,
};

mousedrv::Regs Call(uint16_t service, uint16_t bx = 0) {
    mousedrv::Regs r;
    r.ax = service;
    r.bx = bx;
    mousedrv::Int33(r);
    return r;
}
}  // namespace

// [SECTION] Operations

void MouseInit() {
    MousePresent = false;
    MouseButtonCount = 0;
    MouseWheelPresent = false;
    MouseWheel = 0;
    CurrentMouseShape = DefaultMouseShape;
}

void MouseReset() {
    const mousedrv::Regs r = Call(SvcReset);
    MouseButtonCount = r.bx;
    MousePresent = r.ax != 0;
    // The wheel extension: a driver without it leaves AX as it was.
    MouseWheel = 0;
    MouseWheelPresent = false;
    if (!MousePresent) return;
    const mousedrv::Regs w = Call(SvcWheelCheck);
    MouseWheelPresent = w.ax == mousedrv::WheelSignature && (w.cx & mousedrv::WheelCapable) != 0;
}

void MouseShow() {
    if (MousePresent) Call(SvcShow);
}

void MouseHide() {
    if (MousePresent) Call(SvcHide);
}

void MouseGetState() {
    if (!MousePresent) {
        MouseButtons = MouseX = MouseY = 0;
        MouseWheel = 0;
        return;
    }
    const mousedrv::Regs r = Call(SvcState);
    // With the wheel extension BH is the wheel's signed count, BL the buttons.
    MouseButtons = MouseWheelPresent ? (r.bx & 0xFF) : r.bx;
    MouseWheel = MouseWheelPresent ? static_cast<int8_t>(r.bx >> 8) : 0;
    MouseX = r.cx >> 1;
    MouseY = r.dx;
}

void MouseGetPresses(uint16_t button) {
    if (!MousePresent) {
        MousePressX = MousePressY = 0;
        return;
    }
    const mousedrv::Regs r = Call(SvcPresses, button);
    MousePressX = r.cx >> 1;
    MousePressY = r.dx;
}

void MouseGetReleases(uint16_t button) {
    if (!MousePresent) {
        MouseReleaseX = MouseReleaseY = 0;
        return;
    }
    const mousedrv::Regs r = Call(SvcReleases, button);
    MouseReleaseX = r.cx >> 1;
    MouseReleaseY = r.dx;
}

void SetMouseShape(MouseShape shape) {
    if (!MousePresent) return;
    // Our copy, whose masks the driver reads.
    CurrentMouseShape = shape;
    // Service 9: hot spot in driver units, masks at ES:DX.
    mousedrv::Regs r;
    r.ax = SvcShape;
    r.bx = static_cast<uint16_t>(CurrentMouseShape.HotX * 2);
    r.cx = static_cast<uint16_t>(CurrentMouseShape.HotY);
    r.esdx = CurrentMouseShape.ScreenMask;  // the cursor mask follows it
    mousedrv::Int33(r);
}

}  // namespace mouse
