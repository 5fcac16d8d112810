// The VGA card and its video BIOS: the 64 KiB video segment at A000h, the
// colour registers, the BIOS video-mode byte, the retrace that ends a frame,
// the character tables, the display combination code and the video ROM.
#pragma once

#include <cstdint>

namespace vga {

constexpr uint32_t SegmentSize = 65536;  // bytes in segment A000h
// Mode 13h: 320 x 200 pixels, one byte each, 320 a row. The one place that
// names the screen's size.
constexpr uint16_t ScreenWidth = 320;
constexpr uint16_t ScreenHeight = 200;
constexpr uint16_t ScreenBytes = ScreenWidth * ScreenHeight;  // visible bytes of mode 13h
constexpr uint8_t ModeText = 0x03;
constexpr uint8_t ModeGraphics = 0x13;

namespace card {
// The bytes of segment A000h; reached through VideoMem and VideoByte only.
extern uint8_t Segment[SegmentSize];
// Set by every VideoByte and mode switch: the segment may differ from what
// the display last took (host side: TakeSegmentTouched).
extern bool SegmentTouched;
}  // namespace card

// Segment A000h, to read. Index it only with a 16-bit offset, so that no
// computed offset can reach outside the segment.
inline constexpr const uint8_t (&VideoMem)[SegmentSize] = card::Segment;
// A byte of segment A000h to write (or to read and write, as XOR does). The
// display notes the access, so it draws again only a picture that may have
// changed: keep the reference for the statement at hand, never past a frame.
inline uint8_t& VideoByte(uint16_t offset) {
    card::SegmentTouched = true;
    return card::Segment[offset];
}

// Colour registers, 6 bits per component (0..63), red, green, blue.
extern uint8_t Dac[256][3];

// int 10h, AH = 00h. Mode 13h clears the segment's screen to 0 and loads
// the default palette of that mode; mode 3 is 80 x 25 colour text.
void SetVideoMode(uint8_t mode);
// The BIOS data byte at 0040:0049: 3 in text mode, 19 in graphics mode.
uint8_t BiosVideoMode();

// Port output: 3C8h sets the DAC write index, three writes to 3C9h load
// red, green and blue of that register, then the index moves on.
void PortOut(uint16_t port, uint8_t value);

// Ends one display frame (70 a second) at the start of the next vertical
// retrace. Never busy-waits.
void WaitRetrace();

// int 10h AX = 1130h: address of a BIOS character table (BH = selector:
// 6 = 8x16, 2 = 8x14, 3 = 8x8), one byte a glyph row, MSB leftmost.
const uint8_t* GetRomFont(uint8_t selector);

// int 10h AX = 1A00h with BL preset by the caller; returns BL afterwards
// (08h: VGA with analogue colour display).
uint8_t ReadDisplayCombination(uint8_t bl);

// Segment C000h: the video ROM, at least 512 bytes.
const uint8_t* VideoRom();
uint32_t VideoRomSize();

}  // namespace vga
