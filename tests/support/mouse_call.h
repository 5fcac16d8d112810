// One call of the int 33h mouse driver with its registers, for the tests
// of the driver and of what sits on it.
#pragma once

#include <cstdint>

#include "platform/pc/mousedrv.h"

namespace testmouse {

inline mousedrv::Regs CallDriver(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    mousedrv::Regs r;
    r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
    mousedrv::Int33(r);
    return r;
}

}  // namespace testmouse
