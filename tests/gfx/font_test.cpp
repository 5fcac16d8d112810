// Bitmap fonts: the unpadded bit stream as DrawText reads it, cell placement
// and justification, runs past the right edge, the BIOS tables, and
// LoadFont/DisposeFont with their size checks and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/local.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_drives.h"
#include "platform/pc/heap.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/mousedrv.h"
#include "platform/pc/vga.h"
#include "tests/gfx/capture.h"
#include "tests/support/scratch.h"

namespace {

using namespace gfx;

// Draws text into the emulated video memory and reads the pixels back, comparing them with the
// font's bits or with an expected bounding box. FontTest gives each drawing test a fresh heap,
// graphics mode, two known colours and default justification; LoadFontTest adds a scratch
// directory mounted as drive T. Calls that should end the program run in a child through
// testcap::RunCaptured, which inherits the heap and mounts set up before it, and the parent checks
// exit code and output.
constexpr uint8_t Fg = 1, Bg = 2;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        heap::InitHeap(heap::DefaultKib);
        heap::SetNilOnFailure(true);
        mousedrv::EnableDriver(true);
        SetGraphicsMode();
        SetTextColors(Fg, Bg);
        SetTextJustify(255, 255);
    }
    void TearDown() override { heap::InitHeap(heap::DefaultKib); }
};

// Bounding box of the pixels that are no longer 0.
struct Box {
    // The start values lie outside the screen on the wrong sides, so the first pixel found sets
    // all four edges. With nothing drawn the box stays inverted and count is 0.
    int x1 = 9999, y1 = 9999, x2 = -1, y2 = -1, count = 0;
};
// Fg and Bg are both non-zero, so painted background counts as drawn too. Only the 320 x 200
// visible bytes are scanned, not the rest of the segment.
Box Drawn() {
    Box b;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (vga::VideoMem[y * 320 + x]) {
                b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
                ++b.count;
            }
    return b;
}

// A 5 x 7 font image with every bit set in a fixed pseudo-random pattern.
std::vector<uint8_t> NoiseFont() {
    // 256 glyphs of 5 * 7 = 35 bits make 8960 bits, which is 1120 bytes with no padding between
    // rows or glyphs.
    std::vector<uint8_t> v(1120);
    uint32_t s = 7;
    // The fixed seed gives the same font in every run, so a failure can be repeated.
    for (uint8_t& b : v) b = static_cast<uint8_t>((s = s * 1103515245u + 12345u) >> 24);
    return v;
}

// [SECTION] DrawText

TEST_F(FontTest, GlyphsStartMidByteAndRowsRunOnWithoutPadding) {
    // Code 1 starts at bit 35: byte 4 under mask 10h; its second row at bit
    // 40: byte 5 under mask 80h. Glyph 0 owns the bits before.
    std::vector<uint8_t> bits(1120, 0);
    bits[4] = 0x10 | 0x20;  // 0x20 is bit 34, the last pixel of glyph 0
    bits[5] = 0x80;
    FontRec f{5, 7, bits.data()};
    DrawText(10, 20, PString(std::string_view("\x01", 1)), f);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool set = x == 0 && (y == 0 || y == 1);
            EXPECT_EQ(vga::VideoMem[(20 + y) * 320 + 10 + x], set ? Fg : Bg) << "pixel " << x << "," << y;
        }
    SetGraphicsMode();
    // The explicit length 1 is needed: as a plain C string, "\x00" would be an empty text and draw
    // nothing.
    DrawText(10, 20, PString(std::string_view("\x00", 1)), f);
    // Bit 34 is row 6, column 4 of glyph 0 (6 * 5 + 4), which lands on x 14, y 26.
    EXPECT_EQ(vga::VideoMem[26 * 320 + 14], Fg) << "glyph 0 ends with bit 34";
    EXPECT_EQ(Drawn().count, 35);
}

TEST_F(FontTest, CellsArePlacedWithoutSpacingAndFullyPainted) {
    std::vector<uint8_t> bits = NoiseFont();
    FontRec f{5, 7, bits.data()};
    DrawText(10, 20, "Ab", f);
    const Box b = Drawn();
    EXPECT_EQ(b.x1, 10);
    EXPECT_EQ(b.x2, 19);
    EXPECT_EQ(b.y1, 20);
    EXPECT_EQ(b.y2, 26);
    EXPECT_EQ(b.count, 70) << "every pixel of both cells is written";
    // Cell k of code c: bit (c*35 + row*5 + col) of the stream.
    for (int k = 0; k < 2; ++k) {
        const uint32_t c = static_cast<uint8_t>("Ab"[k]);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                // For "A", code 65, the cell starts at bit 65 * 35 = 2275: byte 284, mask 10h.
                const uint32_t bit = c * 35 + row * 5 + col;
                const bool set = bits[bit / 8] & (0x80 >> (bit % 8));
                ASSERT_EQ(vga::VideoMem[(20 + row) * 320 + 10 + 5 * k + col], set ? Fg : Bg)
                    << "cell " << k << " row " << row << " col " << col;
            }
    }
}

struct JustifyCase {
    uint8_t h, v;
    const char* text;
    int x1, x2, y1, y2;  // expected box for x = 100, y = 50
};

// The expected boxes follow from extent minus one. "AB" is 10 wide: centred it moves left by 9 / 2
// = 4 and starts at 96, where halving the full width would give 95. Right-justified it moves by 9,
// so its last pixel falls on x = 100. Height 7 moves up by 3 or 6 in the same way.
TEST_F(FontTest, JustificationTruncatesTowardZero) {
    std::vector<uint8_t> bits = NoiseFont();
    FontRec f{5, 7, bits.data()};
    const JustifyCase cases[] = {
        {255, 255, "AB", 100, 109, 50, 56}, {0, 255, "AB", 96, 105, 50, 56},
        {1, 255, "AB", 91, 100, 50, 56},    {0, 255, "ABC", 93, 107, 50, 56},
        {255, 0, "AB", 100, 109, 47, 53},   {255, 1, "AB", 100, 109, 44, 50},
        {1, 1, "A", 96, 100, 44, 50},       {0, 0, "A", 98, 102, 47, 53},
    };
    for (const JustifyCase& c : cases) {
        // Setting the mode again blanks the screen; otherwise the box would also take in the cells
        // of earlier cases.
        SetGraphicsMode();
        SetTextJustify(c.h, c.v);
        DrawText(100, 50, c.text, f);
        const Box b = Drawn();
        EXPECT_EQ(b.x1, c.x1) << "justify " << int(c.h) << "," << int(c.v) << " " << c.text;
        EXPECT_EQ(b.x2, c.x2) << "justify " << int(c.h) << "," << int(c.v) << " " << c.text;
        EXPECT_EQ(b.y1, c.y1) << "justify " << int(c.h) << "," << int(c.v) << " " << c.text;
        EXPECT_EQ(b.y2, c.y2) << "justify " << int(c.h) << "," << int(c.v) << " " << c.text;
    }
    SetTextJustify(255, 1);
    EXPECT_EQ(HorizJustify, -1) << "the bytes are taken as signed";
    EXPECT_EQ(VertJustify, 1);
}

TEST_F(FontTest, RunsPastTheRightEdgeContinueOneRowLower) {
    std::vector<uint8_t> bits = NoiseFont();
    FontRec f{5, 7, bits.data()};
    DrawText(317, 10, "A", f);
    // Row r of the cell covers linear offsets (10+r)*320+317 .. +4.
    std::vector<uint32_t> expected;
    // The offsets come out in ascending order, as the scan below finds them, so the two lists can
    // be compared directly. Row 10 covers 3517 to 3521, and 3520 is already x 0 of row 11.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c) expected.push_back((10 + r) * 320 + 317 + c);
    std::vector<uint32_t> got;
    // The whole segment is scanned, so a stray write below the visible rows would show up as well.
    for (uint32_t i = 0; i < vga::SegmentSize; ++i)
        if (vga::VideoMem[i]) got.push_back(i);
    EXPECT_EQ(got, expected);
    EXPECT_NE(vga::VideoMem[11 * 320 + 0], 0) << "the cell goes on at the left edge of the next row";
    // Near the end of the segment the offsets wrap inside it.
    DrawText(318, 199, "AB", f);
    // Nothing is compared after these two calls; they only have to return. In the first, the
    // cell's last row would start at 205 * 320 + 318 = 65918, beyond a 16-bit offset.
    DrawText(-32768, -32768, "ABCDEFGH", f);
}

TEST_F(FontTest, BiosTableGlyphsAreOneBytePerRow) {
    const uint8_t* table = vga::GetRomFont(6);
    ASSERT_NE(table, nullptr);
    FontRec f{8, 16, table};
    // The codes above 7Fh would go wrong if a character were taken as signed when the glyph is
    // looked up.
    for (int c : {int('A'), 1, 0xB3, 0xDB, 0xFF}) {
        SetGraphicsMode();
        DrawText(40, 30, PString(std::string_view(reinterpret_cast<const char*>(&c), 1)), f);
        for (int r = 0; r < 16; ++r)
            for (int x = 0; x < 8; ++x) {
                // At width 8 the unpadded stream falls on byte boundaries: bit c * 128 + r * 8 is
                // the top bit of byte c * 16 + r.
                const bool set = table[c * 16 + r] & (0x80 >> x);
                ASSERT_EQ(vga::VideoMem[(30 + r) * 320 + 40 + x], set ? Fg : Bg)
                    << "code " << c << " row " << r;
            }
    }
}

TEST_F(FontTest, EmptyTextsAndEmptyFontsDrawNothing) {
    std::vector<uint8_t> bits = NoiseFont();
    DrawText(10, 10, "", FontRec{5, 7, bits.data()});
    DrawText(10, 10, "text", FontRec{});  // the system fonts after /SYSFONTS
    DrawText(10, 10, "text", FontRec{8, 0, bits.data()});
    // A count of 0 means that not even background was painted.
    EXPECT_EQ(Drawn().count, 0);
}

// The signs in the third case are the direct neighbours of A, Z, a and z in the character set, so
// a range that is off by one is caught.
TEST(UpperCaseTable, OnlyLettersAToZChange) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"c:\\dos\\5x7font.dat", "C:\\DOS\\5X7FONT.DAT"},
        {"azAZ@[`{~", "AZAZ@[`{~"},
        {"\x82\x81\xe1", "\x82\x81\xe1"},  // accented letters of code page 437 stay
    };
    for (const auto& c : cases) EXPECT_EQ(UpperCase(c.in).Str(), c.out) << c.in;
}

// [SECTION] LoadFont and DisposeFont

class LoadFontTest : public FontTest {
protected:
    // As a member, dir is destroyed only after TearDown, so drive T is unmounted before its
    // directory object goes.
    scratch::TempDir dir;
    void SetUp() override {
        FontTest::SetUp();
        dos::ResetDrives();
        dos::MountDrive('T', dir.path, "", false);
    }
    void TearDown() override {
        dos::ResetDrives();
        FontTest::TearDown();
    }
};

TEST_F(LoadFontTest, LoadsExactlyTheFileAndReleasesItsBlock) {
    std::vector<uint8_t> bits = NoiseFont();
    dir.Write("font.dat", std::string(bits.begin(), bits.end()));
    const int32_t before = heap::MemAvail();
    FontRec f;
    LoadFont("T:\\FONT.DAT", 5, 7, f);
    EXPECT_EQ(f.Width, 5);
    EXPECT_EQ(f.Height, 7);
    ASSERT_NE(f.Bitmap, nullptr);
    EXPECT_EQ(0, std::memcmp(f.Bitmap, bits.data(), bits.size()));
    // The heap shrinks by the bitmap's size exactly, and the last check shows that DisposeFont
    // gives all of it back.
    EXPECT_EQ(before - heap::MemAvail(), 1120);
    DisposeFont(f);
    EXPECT_EQ(f.Bitmap, nullptr);
    EXPECT_EQ(f.Width, 0);
    EXPECT_EQ(f.Height, 0);
    EXPECT_EQ(heap::MemAvail(), before);
}

TEST_F(LoadFontTest, TheProgramsOwnFontLoads) {
    const std::string src = std::string(FDIALOG_SOURCE_DIR) + "/data/5x7font.DAT";
    // The copy puts the real font behind drive T, so it goes through the same DOS path and size
    // check as the made-up ones.
    dir.Write("5x7font.dat", testcap::Slurp(src));
    FontRec f;
    LoadFont("t:\\5x7font.dat", 5, 7, f);
    ASSERT_NE(f.Bitmap, nullptr);
    DrawText(0, 0, "Hi", f);
    EXPECT_GT(Drawn().count, 0);
    DisposeFont(f);
}

struct SizeCase {
    size_t bytes;
    std::string sizeLine;
};

// The sizes one byte either side of 1120 show that the comparison is exact, not a minimum. The K
// figures divide by 1024: 4096 bytes read 4.0K, where dividing by 1000 would give 4.1K.
TEST_F(LoadFontTest, WrongSizesAreRefusedWithTheSizeReport) {
    const SizeCase cases[] = {
        {1119, "File Size: 1119 bytes (1.1K)."},
        {1121, "File Size: 1121 bytes (1.1K)."},
        {0, "File Size: 0 bytes (0.0K)."},
        {4096, "File Size: 4096 bytes (4.0K)."},
    };
    for (const SizeCase& c : cases) {
        dir.Write("font.dat", std::string(c.bytes, '\x55'));
        const testcap::Outcome o = testcap::RunCaptured([] {
            FontRec f;
            LoadFont("t:\\font.dat", 5, 7, f);
        });
        // LoadFont has to end the child itself with code 1; had it come back, the code would be
        // testcap::Returned.
        EXPECT_EQ(o.code, 1) << c.bytes;
        EXPECT_EQ(o.out, testcap::Joined({"Internal Error: Illegal font file. Size mismatch.",
                                          "Filename: T:\\FONT.DAT", c.sizeLine,
                                          "Required file Size: 1120 bytes (1.1K).", "Program terminated."}))
            << c.bytes;
    }
}

// A missing file, a directory and a drive that was not mounted must all give the same report. The
// long name has 3 + 90 = 93 characters, and the report shows the first 79 in capitals.
TEST_F(LoadFontTest, FilesThatCannotBeOpenedGetTheOpenReport) {
    dir.MakeDir("fontdir");
    const std::string longName = "t:\\" + std::string(90, 'x');
    const struct {
        std::string name, shown;
    } cases[] = {
        {"t:\\missing.dat", "T:\\MISSING.DAT"},
        {"t:\\fontdir", "T:\\FONTDIR"},
        {"q:\\font.dat", "Q:\\FONT.DAT"},
        {longName, "T:\\" + std::string(76, 'X')},  // cut to 79 characters
    };
    for (const auto& c : cases) {
        const testcap::Outcome o = testcap::RunCaptured([&] {
            FontRec f;
            LoadFont(PString(c.name), 5, 7, f);
        });
        EXPECT_EQ(o.code, 1) << c.name;
        EXPECT_EQ(o.out, testcap::Joined({"Internal Error: Font file not found or Access denied.",
                                          "Filename: " + c.shown, "Program terminated."}))
            << c.name;
    }
}

TEST_F(LoadFontTest, NoRoomForTheBitmapIsAHeapOverflow) {
    dir.Write("font.dat", std::string(1120, '\x55'));
    const testcap::Outcome o = testcap::RunCaptured([] {
        // One KiB is 1024 bytes, too few for the 1120 of the bitmap. The file has the right size,
        // so loading gets past the size check to the allocation. The small heap exists only in the
        // child.
        heap::InitHeap(1);
        heap::SetNilOnFailure(true);
        FontRec f;
        LoadFont("t:\\font.dat", 5, 7, f);
    });
    EXPECT_EQ(o.code, 1);
    const std::vector<std::string> lines = o.Lines();
    // Stops the test before lines is indexed. Lines between the second and the last are left
    // unchecked.
    ASSERT_GE(lines.size(), 2u) << o.out;
    EXPECT_EQ(lines[0], "Internal Error: Heap overflow.");
    EXPECT_EQ(lines[1], "Failed on allocation of 1120 bytes (1.1K).");
    EXPECT_EQ(lines.back(), "Program terminated.");
}

TEST_F(LoadFontTest, DisposingAnEmptyRecordIsReported) {
    dir.Write("font.dat", std::string(1120, '\x55'));
    const testcap::Outcome o = testcap::RunCaptured([] {
        FontRec f;
        LoadFont("t:\\font.dat", 5, 7, f);
        DisposeFont(f);
        std::printf("first release done\n");
        // Flushed so that the marker is written out before the second release ends the process. It
        // proves that the first release returned normally.
        std::fflush(stdout);
        DisposeFont(f);
    });
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out,
              "first release done\n"
              "Internal Error: No font to erase. Nil Pointer.\n"
              "Program terminated.\n");
}

}  // namespace
