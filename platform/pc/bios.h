// The BIOS clock and keyboard, and the pause of the console run-time.
#pragma once

#include <cstdint>

namespace bios {

constexpr uint32_t TicksPerDay = 1573040;  // 0x1800B0, ticks since midnight

// The daily tick counter at 0040:006C, 0..TicksPerDay-1.
uint32_t Ticks();

// Keyboard buffer of 15 keys (character, scan code).
bool KeyPressed();  // a key waits; never waits itself
uint8_t ReadKey();  // waits for a key; the character, or 0 and then
                    // the extended scan code at the next call
void FlushKeys();   // discards every waiting key

// Pauses for ms milliseconds (the display keeps presenting meanwhile).
void Delay(uint16_t ms);

}  // namespace bios
