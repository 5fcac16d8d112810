// The VGA card: the video segment, the colour registers and their ports, the
// BIOS mode byte with the mode 13h default palette, the retrace, and the
// video BIOS services (character tables, display combination, ROM). The
// retrace and the mode switch reach the display through the frame rhythm.
#include "platform/pc/vga.h"

#include <array>
#include <cstring>

#include "platform/pc/frame.h"
#include "platform/pc/host_side.h"
#include "platform/pc/romfont.h"

namespace vga {

uint8_t card::Segment[SegmentSize];  // segment A000h
bool card::SegmentTouched = true;    // nothing taken yet
uint8_t Dac[256][3];                 // colour registers, 0..63 each

namespace {

uint8_t BiosMode = ModeText;  // 0040:0049
uint8_t DacWriteIndex = 0;    // register that the next 3C9h write loads
uint8_t DacComponent = 0;     // 0 red, 1 green, 2 blue

// [SECTION] The default palette of mode 13h
// 0..15 the sixteen text colours, 16..31 a grey ramp, then nine blocks of 24
// hues (three intensities, each at high, medium and low saturation), and
// black at 248..255.
using Rgb = std::array<uint8_t, 3>;

constexpr Rgb TextColours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
};
constexpr uint8_t GreyRamp[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                  0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
// The five levels of each hue block, low to high.
constexpr uint8_t HueLevels[9][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
};

// Hue k (0..23) of a block: from blue through magenta, red, yellow, green
// and cyan back towards blue; each of the six legs moves one component.
constexpr Rgb Hue(const uint8_t (&v)[5], int k) {
    const uint8_t lo = v[0], hi = v[4];
    if (k <= 4) return {v[k], lo, hi};        // blue -> magenta: red rises
    if (k <= 8) return {hi, lo, v[8 - k]};    // magenta -> red: blue falls
    if (k <= 12) return {hi, v[k - 8], lo};   // red -> yellow: green rises
    if (k <= 16) return {v[16 - k], hi, lo};  // yellow -> green: red falls
    if (k <= 20) return {lo, hi, v[k - 16]};  // green -> cyan: blue rises
    return {lo, v[24 - k], hi};               // cyan -> blue: green falls
}

constexpr std::array<Rgb, 256> MakeDefaultPalette() {
    std::array<Rgb, 256> p{};
    for (int i = 0; i < 16; ++i) p[i] = TextColours[i];
    for (int i = 0; i < 16; ++i) p[16 + i] = {GreyRamp[i], GreyRamp[i], GreyRamp[i]};
    for (int b = 0; b < 9; ++b)
        for (int k = 0; k < 24; ++k) p[32 + b * 24 + k] = Hue(HueLevels[b], k);
    return p;  // 248..255 stay black
}
constexpr std::array<Rgb, 256> DefaultPalette = MakeDefaultPalette();

// [SECTION] The video ROM at C000h
constexpr uint32_t RomSize = 2048;
constexpr char RomIdent[] = "FDIALOG EMULATED VGA BIOS 1.0  320x200x256 MODE 13H";

constexpr std::array<uint8_t, RomSize> MakeRom() {
    std::array<uint8_t, RomSize> r{};
    r[0] = 0x55;  // option ROM signature
    r[1] = 0xAA;
    r[2] = RomSize / 512;  // length in 512-byte blocks
    r[3] = 0xCB;           // entry: a far return, nothing to run
    for (size_t i = 0; i + 1 < sizeof RomIdent; ++i) r[0x1E + i] = static_cast<uint8_t>(RomIdent[i]);
    uint8_t sum = 0;  // the bytes of an option ROM add up to 0
    for (uint32_t i = 0; i + 1 < RomSize; ++i) sum = static_cast<uint8_t>(sum + r[i]);
    r[RomSize - 1] = static_cast<uint8_t>(0x100 - sum);
    return r;
}
constexpr std::array<uint8_t, RomSize> Rom = MakeRom();

}  // namespace

void SetVideoMode(uint8_t mode) {
    if (mode != ModeText && mode != ModeGraphics) return;  // no other mode exists here
    if (mode == ModeGraphics) {
        std::memset(card::Segment, 0, sizeof card::Segment);
        card::SegmentTouched = true;
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c) Dac[i][c] = DefaultPalette[i][c];
    }
    DacWriteIndex = 0;
    DacComponent = 0;
    BiosMode = mode;
    frame::VideoModeChanged(mode);
}

bool TakeSegmentTouched() {
    bool touched = card::SegmentTouched;
    card::SegmentTouched = false;
    return touched;
}

uint8_t BiosVideoMode() {
    return BiosMode;
}

void PortOut(uint16_t port, uint8_t value) {
    if (port == 0x3C8) {
        DacWriteIndex = value;
        DacComponent = 0;
    } else if (port == 0x3C9) {
        Dac[DacWriteIndex][DacComponent] = value & 0x3F;
        if (++DacComponent == 3) {
            DacComponent = 0;
            ++DacWriteIndex;  // wraps from 255 to 0 as on the card
        }
    }
}

void WaitRetrace() {
    frame::EndFrame();
    sys::CheckBreak();
}

const uint8_t* GetRomFont(uint8_t selector) {
    switch (selector) {
        case 6:
            return romfont::Font8x16;
        case 2:
            return romfont::Font8x14;
        case 3:
            return romfont::Font8x8;
        default:
            return nullptr;
    }
}

uint8_t ReadDisplayCombination(uint8_t bl) {
    return frame::DisplayAvailable() ? 0x08 : bl;
}

const uint8_t* VideoRom() {
    return Rom.data();
}
uint32_t VideoRomSize() {
    return RomSize;
}

}  // namespace vga
