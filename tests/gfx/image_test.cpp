// Capture and restore of screen rectangles: block layout and sizes, corner
// order, the round trip, the nil rules and their reports, an exhausted heap.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/gfx.h"
#include "platform/pc/heap.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/mousedrv.h"
#include "platform/pc/system.h"
#include "platform/pc/vga.h"
#include "tests/gfx/capture.h"

namespace {

using namespace gfx;

// Each test starts from a new heap and a screen filled with a known pattern, so captured pixels
// can be told from shifted ones and free memory can be compared.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        heap::InitHeap(heap::DefaultKib);
        heap::SetNilOnFailure(true);
        mousedrv::EnableDriver(true);
        SetGraphicsMode();
        // Neighbours in a row differ by 13 and, modulo 256, those in a column by 65 (320 * 13 + 1
        // = 4161), so a copy that is off by one column or row does not match.
        for (uint32_t i = 0; i < vga::ScreenBytes; ++i)
            vga::VideoByte(static_cast<uint16_t>(i)) = static_cast<uint8_t>(i * 13 + i / 320);
    }
    void TearDown() override { heap::InitHeap(heap::DefaultKib); }
};

struct SizeCase {
    int16_t x1, y1, x2, y2;
    uint16_t w, h;
};

TEST_F(ImageTest, BlockLayoutAndSizes) {
    // Three of the cases are one rectangle with its corners given in different order; all must
    // give 11 x 26, since both edges count: 20 - 10 + 1 = 11.
    const SizeCase cases[] = {
        {10, 10, 10, 10, 1, 1},  {10, 5, 20, 30, 11, 26},    {20, 30, 10, 5, 11, 26},
        {20, 5, 10, 30, 11, 26}, {0, 0, 319, 199, 320, 200}, {318, 198, 319, 199, 2, 2},
    };
    for (const SizeCase& c : cases) {
        const int32_t before = heap::MemAvail();
        ImageBlock* img = nullptr;
        GetImage(c.x1, c.y1, c.x2, c.y2, img);
        ASSERT_NE(img, nullptr) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
        // The block is read as raw bytes because its layout matters: two 16-bit sizes, then the
        // rows at offset 4 without padding, even for odd widths.
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(img);
        EXPECT_EQ(raw[0] | raw[1] << 8, c.w) << "width, low byte first";
        EXPECT_EQ(raw[2] | raw[3] << 8, c.h) << "height, low byte first";
        const int x0 = std::min(c.x1, c.x2), y0 = std::min(c.y1, c.y2);
        for (int r = 0; r < c.h; ++r)
            ASSERT_EQ(0, std::memcmp(raw + 4 + r * c.w, vga::VideoMem + (y0 + r) * 320 + x0, c.w))
                << "row " << r;
        // The block is w*h + 4 bytes: releasing that size puts the heap back.
        const uint32_t size = static_cast<uint32_t>(c.w) * c.h + 4;
        // The heap rounds up to 8 bytes: the 11 x 26 block needs 290 and takes 296, and a single
        // pixel needs 5 and takes 8.
        EXPECT_EQ(static_cast<uint32_t>(before - heap::MemAvail()), (size + 7) / 8 * 8) << "w*h+4 bytes";
        DisposeImage(img);
        EXPECT_EQ(img, nullptr);
        EXPECT_EQ(heap::MemAvail(), before);
    }
}

TEST_F(ImageTest, RoundTripRestoresTheWholeScreenAndSmallBlocksInPlace) {
    // This copy is the reference for both blocks and must be made before the screen is wiped.
    std::vector<uint8_t> shot(vga::VideoMem, vga::VideoMem + vga::ScreenBytes);
    ImageBlock* whole = nullptr;
    GetImage(0, 0, 319, 199, whole);
    ASSERT_NE(whole, nullptr);
    ImageBlock* part = nullptr;
    GetImage(7, 3, 11, 9, part);  // odd width
    ASSERT_NE(part, nullptr);
    // Clearing to 0 makes any pixel drawn outside the small block visible in the two checks behind
    // its right and lower edges.
    FillBox(0, 0, 319, 199, 0);
    PutImage(100, 50, part);
    for (int r = 0; r < 7; ++r)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(vga::VideoMem[(50 + r) * 320 + 100 + x], shot[(3 + r) * 320 + 7 + x]);
    // The block covers x 7 to 11 and y 3 to 9, 5 x 7 pixels, so at (100, 50) column 105 and row 57
    // are the first ones outside.
    EXPECT_EQ(vga::VideoMem[50 * 320 + 105], 0) << "one pixel too many";
    EXPECT_EQ(vga::VideoMem[57 * 320 + 100], 0) << "one row too many";
    PutImage(0, 0, whole);
    EXPECT_EQ(shot, std::vector<uint8_t>(vga::VideoMem, vga::VideoMem + vga::ScreenBytes));
    DisposeImage(whole);
    DisposeImage(part);
    GetImage(0, 0, 1, 1, part);  // a released variable takes a new block
    EXPECT_NE(part, nullptr);
    DisposeImage(part);
}

TEST_F(ImageTest, ExhaustedHeapLeavesTheVariableNil) {
    heap::InitHeap(32);
    heap::SetNilOnFailure(true);
    ImageBlock* img = nullptr;
    GetImage(0, 0, 319, 199, img);  // 64,004 bytes in a 32 KiB heap
    EXPECT_EQ(img, nullptr);
    // The width would be 65536, which no longer fits the 16-bit size field and would wrap to 0.
    GetImage(-32768, 0, 32767, 0, img);  // more than one block can ever hold
    EXPECT_EQ(img, nullptr);
    // The refused requests must leave the heap usable: these 10 * 10 + 4 = 104 bytes still fit.
    GetImage(0, 0, 9, 9, img);
    EXPECT_NE(img, nullptr);
    DisposeImage(img);
}

// Rectangles off the screen wrap inside the segment (the sanitizer build
// sees any access beyond it); the pixels still make the round trip.
TEST_F(ImageTest, OffScreenRectanglesStayInsideTheSegment) {
    const struct {
        int16_t x1, y1, x2, y2;
    } cases[] = {{-100, -100, -50, -50},
                 {300, 190, 400, 260},
                 {32700, 32700, 32767, 32767},
                 {-32768, -32768, -32700, -32760}};
    for (const auto& c : cases) {
        ImageBlock* img = nullptr;
        GetImage(c.x1, c.y1, c.x2, c.y2, img);
        ASSERT_NE(img, nullptr) << c.x1 << "," << c.y1;
        // The segment is copied after the capture and before the put, so the comparison covers
        // every byte of it, the part behind the visible screen included.
        std::vector<uint8_t> seg(vga::VideoMem, vga::VideoMem + vga::SegmentSize);
        PutImage(c.x1, c.y1, img);
        EXPECT_EQ(seg, std::vector<uint8_t>(vga::VideoMem, vga::VideoMem + vga::SegmentSize))
            << "putting a block back where it came from changes nothing";
        // The result is not compared; this put only has to stay inside the segment. The changed
        // pixels do no harm, because the next round takes a new copy.
        PutImage(32767, 32767, img);
        DisposeImage(img);
    }
    PutImage(0, 0, nullptr);  // no block: nothing drawn, no fault
}

TEST_F(ImageTest, NilRulesEndTheProgramWithTheirReports) {
    const testcap::Outcome taken = testcap::RunCaptured([] {
        ImageBlock* img = nullptr;
        GetImage(0, 0, 3, 3, img);
        // The variable still holds the first block; overwriting it would lose the only pointer to
        // that memory, so the capture ends the program instead.
        GetImage(0, 0, 3, 3, img);
    });
    EXPECT_EQ(taken.code, 1);
    EXPECT_EQ(taken.out,
              "Internal Error: GETIMAGE: Image Pointer is not a Nil Pointer.\n"
              "It may point to an image that can't be disposed of if program continues.\n"
              "Program terminated.\n");
    const testcap::Outcome none = testcap::RunCaptured([] {
        ImageBlock* img = nullptr;
        DisposeImage(img);
    });
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.out, "Internal Error: No image to dispose. Nil Pointer.\nProgram terminated.\n");
    // Both reports are written on the text screen.
    const testcap::Outcome mode = testcap::RunCaptured([] {
        ImageBlock* img = nullptr;
        // The exit procedure runs while the program ends and prints the mode in force by then. The
        // fixture had set graphics mode before the child was started, so mode 3, the 80 x 25
        // colour text mode, shows that the report switched it.
        sys::ExitProc = [] { std::printf("mode %d\n", vga::BiosVideoMode()); };
        DisposeImage(img);
    });
    // The report is in the same output, so the mode line is searched for and not compared with the
    // whole.
    EXPECT_NE(mode.out.find("mode 3\n"), std::string::npos) << mode.out;
}

}  // namespace
