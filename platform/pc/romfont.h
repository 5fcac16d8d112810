// The three character tables of the video BIOS, built into the program from
// data/rom8x16.bin, data/rom8x14.bin and data/rom8x8.bin (all zero when a
// file is missing at build time). Only vga.cpp and tests include it.
#pragma once

#include <cstdint>

namespace romfont {

extern const uint8_t Font8x16[256 * 16];  // 4,096 bytes
extern const uint8_t Font8x14[256 * 14];  // 3,584 bytes
extern const uint8_t Font8x8[256 * 8];    // 2,048 bytes
extern const bool Present[3];             // 8x16, 8x14, 8x8 came from their data files

}  // namespace romfont
