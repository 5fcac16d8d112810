// Running the toolkit in a test without a display: a fresh emulated PC
// (heap, virtual clock, mouse driver, graphics mode, toolkit state), the
// 5 x 7 font, the pointer, buttons and wheel driven through the driver's
// host side, keys through the BIOS buffer, and one pass of a modal loop.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/gfx.h"

namespace guiloop {

// Heap of heapKib KiB with the nil policy, virtual clock at 12:00, a mouse
// driver reset with the pointer hidden, mode 13h, default text state, empty
// key buffer, GuiInit. Windows of an earlier test are simply forgotten.
void StartGui(uint32_t heapKib = 640);

// The system font: the 5 x 7 font file of data/, or the 8 x 16 BIOS table.
const gfx::FontRec& Font5x7();
const gfx::FontRec& Font8x16();

// The pointer in screen pixels, and the buttons (0 left, 1 right, 2 middle).
void MoveTo(int x, int y);
void Press(int button = 0);
void Release(int button = 0);
// Wheel notches, positive towards the user.
void Wheel(int notches);

// Keys as the keyboard puts them into the BIOS buffer.
void Key(uint8_t ch);       // a character key
void ExtKey(uint8_t scan);  // an extended key: 0, then its scan code

// The BIOS tick counter: set it (the clock jumps to the first millisecond of
// that tick) and let ticks or frames pass.
void SetTick(uint32_t tick);
void PassTicks(uint32_t n);
void PassFrame();

// One pass of a modal loop: a frame, PollKey, DispatchEvents.
void Step();

// The 64,000 visible bytes of the screen, as a copy.
std::string Snapshot();
// Number of pixels that differ between two snapshots outside the rectangle
// x1,y1..x2,y2 (inclusive).
int ChangedOutside(const std::string& before, const std::string& after, int x1, int y1, int x2, int y2);

}  // namespace guiloop
