// The VGA: mode byte, the cleared segment and the default palette of mode
// 13h, the colour register ports, the video BIOS tables and its ROM.
#include "platform/pc/vga.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc/host_side.h"
#include "platform/pc/romfont.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb Entry(int i) {
    return {vga::Dac[i][0], vga::Dac[i][1], vga::Dac[i][2]};
}

TEST(Vga, Mode13hClearsTheSegmentAndSetsTheModeByte) {
    vga::SetVideoMode(vga::ModeText);
    EXPECT_EQ(vga::BiosVideoMode(), 3);
    std::memset(&vga::VideoByte(0), 0xA5, vga::SegmentSize);
    vga::SetVideoMode(vga::ModeGraphics);
    EXPECT_EQ(vga::BiosVideoMode(), 19);
    int nonzero = 0;
    for (uint32_t i = 0; i < vga::SegmentSize; ++i) nonzero += vga::VideoMem[i] != 0;
    EXPECT_EQ(nonzero, 0);
    vga::SetVideoMode(0x12);  // no such mode here: nothing changes
    EXPECT_EQ(vga::BiosVideoMode(), 19);
    vga::SetVideoMode(vga::ModeText);
    EXPECT_EQ(vga::BiosVideoMode(), 3);
}

TEST(Vga, DefaultPaletteOfMode13h) {
    for (int i = 0; i < 256; ++i) vga::Dac[i][0] = vga::Dac[i][1] = vga::Dac[i][2] = 0x11;
    vga::SetVideoMode(vga::ModeGraphics);
    struct Case {
        int index;
        Rgb rgb;
    };
    const Case cases[] = {
        {0, {0, 0, 0}},
        {1, {0, 0, 0x2A}},
        {6, {0x2A, 0x15, 0}},
        {7, {0x2A, 0x2A, 0x2A}},
        {8, {0x15, 0x15, 0x15}},
        {14, {0x3F, 0x3F, 0x15}},
        {15, {0x3F, 0x3F, 0x3F}},
        {16, {0, 0, 0}},
        {17, {5, 5, 5}},
        {24, {0x1C, 0x1C, 0x1C}},
        {31, {0x3F, 0x3F, 0x3F}},
        // The first hue block at full strength: blue, magenta, red, yellow, green, cyan.
        {32, {0, 0, 0x3F}},
        {36, {0x3F, 0, 0x3F}},
        {40, {0x3F, 0, 0}},
        {44, {0x3F, 0x3F, 0}},
        {48, {0, 0x3F, 0}},
        {52, {0, 0x3F, 0x3F}},
        {55, {0, 0x10, 0x3F}},
        {34, {0x1F, 0, 0x3F}},
        // Paler and darker blocks.
        {56, {0x1F, 0x1F, 0x3F}},
        {80, {0x2D, 0x2D, 0x3F}},
        {104, {0, 0, 0x1C}},
        {176, {0, 0, 0x10}},
        {247, {0x0B, 0x0C, 0x10}},
        {248, {0, 0, 0}},
        {255, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rgb got = Entry(c.index);
        EXPECT_TRUE(got.r == c.rgb.r && got.g == c.rgb.g && got.b == c.rgb.b)
            << "entry " << c.index << " is " << got.r << "," << got.g << "," << got.b;
    }
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_LE(vga::Dac[i][k], 63) << i;
}

TEST(Vga, ColourRegisterPorts) {
    vga::SetVideoMode(vga::ModeGraphics);
    vga::PortOut(0x3C8, 254);
    const uint8_t values[] = {1, 2, 3, 4, 5, 0xFF, 7, 8, 9};  // 0xFF keeps its low six bits
    for (uint8_t v : values) vga::PortOut(0x3C9, v);
    EXPECT_EQ(Entry(254).r, 1);
    EXPECT_EQ(Entry(254).b, 3);
    EXPECT_EQ(Entry(255).r, 4);
    EXPECT_EQ(Entry(255).b, 0x3F);
    EXPECT_EQ(Entry(0).r, 7);  // the index wraps to 0
    EXPECT_EQ(Entry(0).b, 9);
    // A new index restarts at red.
    vga::PortOut(0x3C8, 10);
    vga::PortOut(0x3C9, 33);
    vga::PortOut(0x3C8, 20);
    vga::PortOut(0x3C9, 44);
    EXPECT_EQ(Entry(10).r, 33);
    EXPECT_EQ(Entry(20).r, 44);
    EXPECT_EQ(Entry(20).g, 0x0E);  // untouched: still its grey
    vga::PortOut(0x3DA, 1);        // other ports: no effect
    vga::SetVideoMode(vga::ModeText);
}

std::vector<uint8_t> ReadData(const std::string& name) {
    std::ifstream f(std::string(FDIALOG_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(Vga, CharacterTablesAreTheDataFiles) {
    struct Case {
        uint8_t selector;
        const char* file;
        size_t size;
        bool present;
    };
    const Case cases[] = {{6, "rom8x16.bin", 4096, romfont::Present[0]},
                          {2, "rom8x14.bin", 3584, romfont::Present[1]},
                          {3, "rom8x8.bin", 2048, romfont::Present[2]}};
    for (const Case& c : cases) {
        const uint8_t* t = vga::GetRomFont(c.selector);
        ASSERT_NE(t, nullptr) << c.file;
        std::vector<uint8_t> data = ReadData(c.file);
        if (data.size() != c.size) {
            EXPECT_FALSE(c.present) << c.file;
            continue;
        }
        EXPECT_TRUE(c.present) << c.file;
        EXPECT_EQ(0, std::memcmp(t, data.data(), c.size)) << c.file;
        // The glyph of 'A' has ink; the space has none.
        size_t h = c.size / 256;
        int inkA = 0, inkSpace = 0;
        for (size_t r = 0; r < h; ++r) inkA += t['A' * h + r] != 0, inkSpace += t[' ' * h + r] != 0;
        EXPECT_GT(inkA, 0) << c.file;
        EXPECT_EQ(inkSpace, 0) << c.file;
    }
    EXPECT_EQ(vga::GetRomFont(0), nullptr);
    EXPECT_EQ(vga::GetRomFont(7), nullptr);
}

TEST(Vga, VideoRomIdentifiesItselfAndNamesNoS3) {
    ASSERT_GE(vga::VideoRomSize(), 512u);
    const uint8_t* rom = vga::VideoRom();
    EXPECT_EQ(rom[0], 0x55);
    EXPECT_EQ(rom[1], 0xAA);
    EXPECT_EQ(rom[2] * 512u, vga::VideoRomSize());
    uint8_t sum = 0;
    for (uint32_t i = 0; i < vga::VideoRomSize(); ++i) sum = static_cast<uint8_t>(sum + rom[i]);
    EXPECT_EQ(sum, 0);
    std::string text(reinterpret_cast<const char*>(rom), vga::VideoRomSize());
    EXPECT_NE(text.find("VGA"), std::string::npos);
    EXPECT_EQ(text.find(" S3"), std::string::npos);
    EXPECT_EQ(text.find("S3 "), std::string::npos);
    EXPECT_NE(rom[0], 'S');
}

TEST(Vga, OffsetsStayInTheSegment) {
    uint16_t off = 0xFFFF;
    vga::VideoByte(off) = 9;
    EXPECT_EQ(vga::VideoMem[65535], 9);
    vga::VideoByte(static_cast<uint16_t>(off + 1)) = 8;  // wraps to 0 as in real mode
    EXPECT_EQ(vga::VideoMem[0], 8);
}

// The display composes the picture again only when the segment was
// touched: every access through VideoByte (a write, or a read and write as
// XOR does) and every mode switch marks it, and a plain read does not; the
// mark is taken once.
TEST(Vga, WritesAndModeSwitchesMarkTheSegmentAndReadsDoNot) {
    struct Case {
        const char* what;
        void (*access)();
        bool touched;
    };
    static uint8_t sink = 0;
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a read of the segment", [] { sink = static_cast<uint8_t>(sink + vga::VideoMem[1234]); }, false},
        {"a byte written", [] { vga::VideoByte(1234) = 5; }, true},
        {"a byte written as it was", [] { vga::VideoByte(1234) = vga::VideoMem[1234]; }, true},
        {"a byte XORed", [] { vga::VideoByte(64000) ^= 0xFF; }, true},
        {"a block through one reference", [] { std::memset(&vga::VideoByte(100), 3, 50); }, true},
        {"graphics mode", [] { vga::SetVideoMode(vga::ModeGraphics); }, true},
        {"a colour register (compared by the display, not marked)", [] { vga::PortOut(0x3C8, 1); }, false},
    };
    for (const Case& c : cases) {
        vga::TakeSegmentTouched();
        c.access();
        EXPECT_EQ(vga::TakeSegmentTouched(), c.touched) << c.what;
        EXPECT_FALSE(vga::TakeSegmentTouched()) << c.what << ": the mark is taken once";
    }
}

}  // namespace
