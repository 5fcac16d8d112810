// Mode 13h primitives on the VGA segment: line spans and their clipping,
// XOR, box ordering, the colour registers, the random texture, the segment
// bounds under hostile arguments, and the visible-pointer guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/local.h"
#include "mouse/mouse.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/mousedrv.h"
#include "platform/pc/vga.h"

namespace {

using namespace gfx;

constexpr uint8_t C = 9;  // the colour drawn

// Offsets of the segment that differ from a snapshot.
struct Screen {
    std::vector<uint8_t> before;
    // Copies the whole segment, not just the visible 64000 bytes, so that strays into the unseen
    // part show up too.
    Screen() : before(vga::VideoMem, vga::VideoMem + vga::SegmentSize) {}
    // Offsets come out ascending and without repeats. A pixel overwritten with the value it
    // already had is not reported, so drawing must use a colour that differs from the background.
    std::vector<uint32_t> Changed() const {
        std::vector<uint32_t> r;
        for (uint32_t i = 0; i < vga::SegmentSize; ++i)
            if (vga::VideoMem[i] != before[i]) r.push_back(i);
        return r;
    }
};

// Rows are 320 bytes apart: (7, 5) is 5 * 320 + 7 = 1607. Nothing is clipped here, so callers pass
// coordinates on the screen.
uint32_t Ofs(int x, int y) {
    return static_cast<uint32_t>(y * 320 + x);
}

// The offsets of the pixels x1..x2 of row y (x1 <= x2), in order.
std::vector<uint32_t> Row(int x1, int x2, int y) {
    std::vector<uint32_t> r;
    for (int x = x1; x <= x2; ++x) r.push_back(Ofs(x, y));
    return r;
}
std::vector<uint32_t> Column(int y1, int y2, int x) {
    std::vector<uint32_t> r;
    for (int y = y1; y <= y2; ++y) r.push_back(Ofs(x, y));
    return r;
}
// Brings a hand-built list into the form Changed returns. The frame (10, 20, 15, 23) lists 6 + 6 +
// 4 + 4 = 20 offsets, and dropping the four corners named twice leaves 16.
std::vector<uint32_t> Sorted(std::vector<uint32_t> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}
// Joins two lists as they are, repeats included; Sorted removes those later.
std::vector<uint32_t> operator+(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives each test a cleared mode 13h screen and a hidden pointer. With the pointer visible the
// drawing calls end the process, as DrawingOverTheVisiblePointerStops shows.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        mousedrv::EnableDriver(true);  // pointer hidden
        SetGraphicsMode();
    }
};

// [SECTION] Lines

struct LineCase {
    const char* call;
    // A plain function pointer, so the lambdas in the table cannot capture anything; C works in
    // them because it is a constant.
    void (*draw)();
    // May be in any order and name an offset twice; the test sorts it before comparing.
    std::vector<uint32_t> expected;
};

TEST_F(ScreenTest, LineSpansAndClipping) {
    // Plain HLine draws nothing when x2 < x1, but the clipped forms swap reversed ends first:
    // HLineClip(5, -3) becomes -3..5 and then 0..5. FrameRectClip leaves out a side that lies off
    // the screen instead of moving it to the border, so (300, 190, 330, 210) keeps only its top
    // and left sides and a frame around the whole screen draws nothing. FillBox also accepts
    // reversed corners.
    const LineCase cases[] = {
        {"HLine(10, 9, 50)", [] { HLine(10, 9, 50, C); }, {}},
        {"HLine(10, 10, 50)", [] { HLine(10, 10, 50, C); }, {Ofs(10, 50)}},
        {"HLine(3, 8, 50) even count", [] { HLine(3, 8, 50, C); }, Row(3, 8, 50)},
        {"HLine(0, 319, 199)", [] { HLine(0, 319, 199, C); }, Row(0, 319, 199)},
        {"HLineClip(-5, 400, 10)", [] { HLineClip(-5, 400, 10, C); }, Row(0, 319, 10)},
        {"HLineClip(5, -3, 10)", [] { HLineClip(5, -3, 10, C); }, Row(0, 5, 10)},
        {"HLineClip(7, 12, 10) odd start", [] { HLineClip(7, 12, 10, C); }, Row(7, 12, 10)},
        {"HLineClip(8, 12, 10) even end", [] { HLineClip(8, 12, 10, C); }, Row(8, 12, 10)},
        {"HLineClip(400, 330, 10)", [] { HLineClip(400, 330, 10, C); }, {}},
        {"HLineClip(0, 10, 200)", [] { HLineClip(0, 10, 200, C); }, {}},
        {"HLineClip(0, 10, -1)", [] { HLineClip(0, 10, -1, C); }, {}},
        {"HLineClip(-9, -1, 10)", [] { HLineClip(-9, -1, 10, C); }, {}},
        {"VLine(5, 5, 7)", [] { VLine(5, 5, 7, C); }, {Ofs(7, 5)}},
        {"VLine(0, 199, 319)", [] { VLine(0, 199, 319, C); }, Column(0, 199, 319)},
        {"VLineClip(250, -10, 5)", [] { VLineClip(250, -10, 5, C); }, Column(0, 199, 5)},
        {"VLineClip(0, 10, 320)", [] { VLineClip(0, 10, 320, C); }, {}},
        {"VLineClip(0, 10, -1)", [] { VLineClip(0, 10, -1, C); }, {}},
        {"VLineClip(200, 300, 4)", [] { VLineClip(200, 300, 4, C); }, {}},
        {"FrameRect(10, 20, 15, 23)", [] { FrameRect(10, 20, 15, 23, C); },
         Row(10, 15, 20) + Row(10, 15, 23) + Column(20, 23, 10) + Column(20, 23, 15)},
        {"FrameRectClip(-10, -10, 400, 300)", [] { FrameRectClip(-10, -10, 400, 300, C); }, {}},
        {"FrameRectClip(300, 190, 330, 210)", [] { FrameRectClip(300, 190, 330, 210, C); },
         Row(300, 319, 190) + Column(190, 199, 300)},
        {"FrameRectClip(15, 23, 10, 20) reversed", [] { FrameRectClip(15, 23, 10, 20, C); },
         Row(10, 15, 20) + Row(10, 15, 23) + Column(20, 23, 10) + Column(20, 23, 15)},
        {"FillBox(10, 20, 5, 15)", [] { FillBox(10, 20, 5, 15, C); },
         Row(5, 10, 15) + Row(5, 10, 16) + Row(5, 10, 17) + Row(5, 10, 18) + Row(5, 10, 19) + Row(5, 10, 20)},
    };
    for (const LineCase& c : cases) {
        // Clears the previous case's pixels before the snapshot; since all cases use the same
        // colour, leftovers would hide pixels drawn again.
        SetGraphicsMode();
        Screen s;
        c.draw();
        EXPECT_EQ(s.Changed(), Sorted(c.expected)) << c.call;
        // Changed only tells that a byte differs, so the colour is checked separately.
        for (uint32_t o : c.expected) EXPECT_EQ(vga::VideoMem[o], C) << c.call << " at offset " << o;
    }
}

TEST_F(ScreenTest, HLineXorTwiceRestoresTheScreen) {
    // A pattern in which neighbours differ shows that each pixel is combined with its own old
    // value.
    for (uint32_t i = 0; i < vga::SegmentSize; ++i)
        vga::VideoByte(static_cast<uint16_t>(i)) = static_cast<uint8_t>(i * 7);
    Screen s;
    HLineXor(3, 300, 77, 0x5A);
    const std::vector<uint32_t> once = s.Changed();
    EXPECT_EQ(once, Row(3, 300, 77));
    // At x = 3 the offset is 24643, the old byte 24643 * 7 mod 256 = 0xD5, and the result 0xD5 ^
    // 0x5A = 0x8F.
    for (int x = 3; x <= 300; ++x)
        EXPECT_EQ(vga::VideoMem[Ofs(x, 77)], static_cast<uint8_t>(Ofs(x, 77) * 7) ^ 0x5A);
    HLineXor(3, 300, 77, 0x5A);
    EXPECT_TRUE(s.Changed().empty());
    HLineXor(4, 4, 0, 0x5A);  // a single pixel, the odd-count path
    HLineXor(4, 4, 0, 0x5A);
    EXPECT_TRUE(s.Changed().empty());
}

// Whatever the arguments, nothing outside the 64 KiB segment is touched
// (the sanitizer build sees any stray access); the clipped forms also stay
// on the visible screen.
TEST_F(ScreenTest, HostileArgumentsStayInsideTheSegment) {
    // The full int16_t range spans 65536 pixels, a count that does not fit in 16 bits, and row
    // products such as 32767 * 320 lie far beyond the segment.
    const int16_t lo = -32768, hi = 32767;
    HLine(lo, hi, lo, C);
    HLine(hi, hi, hi, C);
    HLine(310, 330, 199, C);  // runs into the unseen part of the segment
    HLineXor(lo, hi, hi, C);
    VLine(lo, hi, hi, C);
    // Column 319 leaves the segment from row 204 on: 204 * 320 + 319 = 65599, past the last offset
    // 65535.
    VLine(190, 250, 319, C);
    FrameRect(lo, lo, hi, hi, C);
    FillBox(300, 190, 400, 260, C);
    FillBox(lo, 0, hi, 2, C);
    PaintTexture(hi, hi, 32700, 32700, 0, 255);
    PaintTexture(lo, 0, hi, 1, 0, 255);
    // Source and target share the segment: 536 bytes reach its end, and the other 1464 wrap to
    // offset 0, inside the source.
    MoveToScreen(vga::VideoMem, 65000, 2000);
    FillScreen(65535, 65535, C);
    uint8_t buf[3000];
    MoveFromScreen(65000, buf, sizeof buf);

    // The calls above have written to the unseen part; the scan below needs it back at zero.
    SetGraphicsMode();
    HLineClip(lo, hi, 100, C);
    VLineClip(lo, hi, 100, C);
    FrameRectClip(lo, lo, hi, hi, C);
    FrameRectClip(hi, hi, lo, lo, C);
    // Only the clipped forms have drawn since the mode was set, so any byte other than zero past
    // the visible screen is theirs.
    for (uint32_t i = vga::ScreenBytes; i < vga::SegmentSize; ++i)
        ASSERT_EQ(vga::VideoMem[i], 0) << "clipped drawing reached offset " << i;
}

TEST_F(ScreenTest, SegmentBlockFormsWrapAtTheSegmentEnd) {
    const uint8_t src[4] = {1, 2, 3, 4};
    MoveToScreen(src, 65534, 4);
    EXPECT_EQ(vga::VideoMem[65534], 1);
    EXPECT_EQ(vga::VideoMem[65535], 2);
    EXPECT_EQ(vga::VideoMem[0], 3);
    EXPECT_EQ(vga::VideoMem[1], 4);
    uint8_t back[4] = {};
    MoveFromScreen(65534, back, 4);
    EXPECT_EQ(0, std::memcmp(src, back, 4));
    // Two bytes from 65535 cover the last offset and offset 0; offset 1 must keep the 4 written
    // earlier.
    FillScreen(65535, 2, 7);
    EXPECT_EQ(vga::VideoMem[65535], 7);
    EXPECT_EQ(vga::VideoMem[0], 7);
    EXPECT_EQ(vga::VideoMem[1], 4);
}

// Counts 0 to 7 give every remainder of a division by 2, 4 or 8, so a routine that moves larger
// units must get its leftover bytes right; 1023 adds a long run with a remainder.
TEST(ByteBlocks, MoveAndFillEveryRemainder) {
    for (uint16_t n : {0, 1, 2, 3, 4, 5, 6, 7, 1023}) {
        // The two spare bytes let a copy that runs one or two bytes over stay inside both vectors,
        // where the 0xEE at index n reveals it.
        std::vector<uint8_t> src(n + 2), dst(n + 2, 0xEE);
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i + 1);
        MoveBytes(src.data(), dst.data(), n);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(dst[i], src[i]) << "count " << n;
        EXPECT_EQ(dst[n], 0xEE) << "count " << n << " copied one byte too many";
        FillBytes(dst.data(), n, 0x42);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(dst[i], 0x42) << "count " << n;
        EXPECT_EQ(dst[n], 0xEE) << "count " << n << " filled one byte too many";
    }
}

// [SECTION] Registers and mode

TEST_F(ScreenTest, DacColourIsShiftedToSixBits) {
    // Each 8-bit part loses its two low bits: 255 becomes 63, 128 becomes 32 and 3 becomes 0.
    SetDacColor(1, RgbColor{255, 128, 3});
    EXPECT_EQ(vga::Dac[1][0], 63);
    EXPECT_EQ(vga::Dac[1][1], 32);
    EXPECT_EQ(vga::Dac[1][2], 0);
    SetDacColor(255, RgbColor{4, 7, 252});
    EXPECT_EQ(vga::Dac[255][0], 1);
    EXPECT_EQ(vga::Dac[255][1], 1);
    EXPECT_EQ(vga::Dac[255][2], 63);
    EXPECT_EQ(vga::Dac[2][0], 0) << "one register only";
}

TEST_F(ScreenTest, ModesAndTheBiosModeByte) {
    EXPECT_EQ(GetVideoMode(), 0x13);
    // Marks a pixel so that the return to mode 13h can be seen to clear it.
    vga::VideoByte(5) = 1;
    SetTextMode();
    EXPECT_EQ(GetVideoMode(), 3);
    SetGraphicsMode();
    EXPECT_EQ(GetVideoMode(), 0x13);
    EXPECT_EQ(vga::VideoMem[5], 0) << "mode 13h clears the screen";
}

// [SECTION] Texture

TEST_F(ScreenTest, TextureOfRangeZeroIsFlat) {
    Screen s;
    // The corners are given reversed and still paint x 10..30 and y 20..40. With range 0 nothing
    // random is added to the base colour 22.
    PaintTexture(30, 40, 10, 20, 22, 0);
    std::vector<uint32_t> box;
    for (int y = 20; y <= 40; ++y) box = box + Row(10, 30, y);
    EXPECT_EQ(s.Changed(), Sorted(box));
    for (uint32_t o : box) EXPECT_EQ(vga::VideoMem[o], 22);
}

TEST_F(ScreenTest, TextureTileRepeatsFromX1AndFromTheScreenTop) {
    RandSeed = 1234;
    // Base 22 and range 6 give colours 22 to 27. The box is wider and taller than the 16 x 16
    // tile, so both repeats can be checked.
    PaintTexture(5, 3, 24, 40, 22, 6);
    // The tile row of screen row y is row y mod 16, whatever y1 is.
    for (int y = 3; y <= 40; ++y) {
        for (int x = 5; x <= 24; ++x) {
            const uint8_t px = vga::VideoMem[Ofs(x, y)];
            ASSERT_GE(px, 22);
            ASSERT_LE(px, 27);
            // From x = 21 on, the pixel 16 to the left is still inside the box, which starts at 5.
            if (x >= 21) {
                ASSERT_EQ(px, vga::VideoMem[Ofs(x - 16, y)]) << "x " << x << " y " << y;
            }
            // The partner row must lie inside the box too, so only rows up to 24 are compared.
            if (y + 16 <= 40) {
                ASSERT_EQ(px, vga::VideoMem[Ofs(x, y + 16)]) << "x " << x << " y " << y;
            }
        }
    }
    EXPECT_EQ(vga::VideoMem[Ofs(4, 3)], 0);
    EXPECT_EQ(vga::VideoMem[Ofs(25, 3)], 0);
    // Rows 3 and 19 share a tile row, and it is row 3 of the tile: a second
    // texture from y1 = 0 with the same seed gives the same row 3.
    std::vector<uint8_t> row3(vga::VideoMem + Ofs(5, 3), vga::VideoMem + Ofs(21, 3));
    // Without clearing, row 3 of the first texture would still be there and the comparison would
    // pass even if nothing were painted.
    SetGraphicsMode();
    RandSeed = 1234;
    // Row 3 was the box's first row before and is its fourth now. Equal pixels therefore prove
    // that the tile is anchored to the screen top and not to y1.
    PaintTexture(5, 0, 20, 3, 22, 6);
    EXPECT_EQ(row3, std::vector<uint8_t>(vga::VideoMem + Ofs(5, 3), vga::VideoMem + Ofs(21, 3)));
}

TEST_F(ScreenTest, TextureMakesExactly256DrawsAndRepeatsWithItsSeed) {
    RandSeed = 99;
    // 256 is the 16 x 16 tile, one draw per tile pixel. The seed reached here is what PaintTexture
    // must leave behind, whatever the size of its box.
    for (int i = 0; i < 256; ++i) Random(6);
    const uint32_t after256 = RandSeed;

    RandSeed = 99;
    PaintTexture(0, 0, 0, 0, 22, 6);  // one pixel still draws the whole tile
    EXPECT_EQ(RandSeed, after256);

    RandSeed = 99;
    PaintTexture(0, 0, 319, 199, 22, 6);
    std::vector<uint8_t> first(vga::VideoMem, vga::VideoMem + vga::ScreenBytes);
    RandSeed = 99;
    PaintTexture(0, 0, 319, 199, 22, 6);
    EXPECT_EQ(first, std::vector<uint8_t>(vga::VideoMem, vga::VideoMem + vga::ScreenBytes));
    // A new seed must change the picture; otherwise the equality above would also hold for a
    // texture that ignores the seed.
    RandSeed = 100;
    PaintTexture(0, 0, 319, 199, 22, 6);
    EXPECT_NE(first, std::vector<uint8_t>(vga::VideoMem, vga::VideoMem + vga::ScreenBytes));
}

TEST(RandomGenerator, CoversItsRangeEvenly) {
    // 40000 is above 32767, so a range handled as a signed 16-bit number would show up.
    for (uint16_t range : {1, 2, 6, 7, 256, 40000}) {
        RandSeed = 5;
        std::vector<int> count(range, 0);
        // Small ranges get 600 draws per value on average, and the limits 450 and 750 allow a
        // quarter either way. For 40000 the average is only 10, too few to judge evenness, so
        // there only the upper bound is checked.
        const int draws = range <= 256 ? 600 * range : 400000;
        for (int i = 0; i < draws; ++i) {
            uint16_t v = Random(range);
            ASSERT_LT(v, range) << "range " << range;
            ++count[v];
        }
        if (range <= 256) {
            for (uint16_t v = 0; v < range; ++v) {
                EXPECT_GT(count[v], 450) << "range " << range << " value " << v;
                EXPECT_LT(count[v], 750) << "range " << range << " value " << v;
            }
        }
    }
    // A range of zero has no valid value below it; the result is defined as 0.
    EXPECT_EQ(Random(0), 0);
}

// [SECTION] Pointer guard

TEST_F(ScreenTest, DrawingOverTheVisiblePointerStops) {
    mouse::MouseInit();
    mouse::MouseReset();
    mouse::MouseShow();
    ASSERT_TRUE(mousedrv::PointerVisible());
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test and the
    // parent's screen stays untouched. The text is matched against the child's standard error.
    EXPECT_EXIT(HLine(0, 10, 0, C), ::testing::ExitedWithCode(1),
                "HLine drew while the mouse pointer was visible");
    EXPECT_EXIT(PaintTexture(0, 0, 10, 10, 22, 6), ::testing::ExitedWithCode(1), "PaintTexture drew");
    EXPECT_EXIT(FillScreen(0, 1, C), ::testing::ExitedWithCode(1), "FillScreen drew");
    mouse::MouseHide();
    HLine(0, 10, 0, C);  // hidden again: fine
    EXPECT_EQ(vga::VideoMem[10], C);
}

}  // namespace
