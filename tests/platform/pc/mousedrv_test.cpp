// The int 33h driver: reset state, the show counter, positions and button
// records in driver units, the pointer shape, and the pointer composed over
// the picture by the driver's rule.
#include "platform/pc/mousedrv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/vga.h"
#include "tests/support/mouse_call.h"

namespace {

using testmouse::CallDriver;

class MouseDriver : public ::testing::Test {
protected:
    void SetUp() override {
        mousedrv::EnableDriver(true);
        CallDriver(0);
    }
    void TearDown() override { mousedrv::EnableDriver(true); }
};

TEST_F(MouseDriver, ResetCentresHidesAndInstallsTheArrow) {
    mousedrv::SetHostPosition(17, 3);
    CallDriver(1);
    mousedrv::Regs shape;
    uint16_t masks[32] = {};
    shape.ax = 9, shape.bx = 6, shape.cx = 7, shape.esdx = masks;
    mousedrv::Int33(shape);

    mousedrv::Regs r = CallDriver(0);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 3);
    mousedrv::Regs pos = CallDriver(3);
    EXPECT_EQ(pos.cx, 320);
    EXPECT_EQ(pos.dx, 100);
    mousedrv::DriverState s = mousedrv::GetDriverState();
    EXPECT_TRUE(s.present);
    EXPECT_EQ(s.showCount, -1);
    EXPECT_FALSE(mousedrv::PointerVisible());
}

TEST_F(MouseDriver, ShowNeverRisesAboveVisible) {
    CallDriver(2);  // -2
    CallDriver(1);  // -1
    EXPECT_FALSE(mousedrv::PointerVisible());
    CallDriver(1);  // 0
    EXPECT_TRUE(mousedrv::PointerVisible());
    CallDriver(1);  // stays 0
    CallDriver(1);
    EXPECT_EQ(mousedrv::GetDriverState().showCount, 0);
    CallDriver(2);  // one hide hides it again
    EXPECT_FALSE(mousedrv::PointerVisible());
    EXPECT_EQ(mousedrv::GetDriverState().showCount, -1);
}

TEST_F(MouseDriver, PositionIsClampedToDriverUnits) {
    struct Case {
        int x, y;
        uint16_t cx, dx;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {639, 199, 639, 199}, {640, 200, 639, 199}, {-5, -1, 0, 0}, {1, 2, 1, 2}};
    for (const Case& c : cases) {
        mousedrv::SetHostPosition(c.x, c.y);
        mousedrv::Regs r = CallDriver(3);
        EXPECT_EQ(r.cx, c.cx) << c.x << "," << c.y;
        EXPECT_EQ(r.dx, c.dx) << c.x << "," << c.y;
    }
}

TEST_F(MouseDriver, ButtonRecordsPerButtonClearedWhenRead) {
    mousedrv::SetHostPosition(100, 50);
    mousedrv::SetHostButton(0, true);
    mousedrv::SetHostPosition(300, 60);
    mousedrv::SetHostButton(1, true);
    EXPECT_EQ(CallDriver(3).bx, 3);  // left and right down
    mousedrv::SetHostButton(0, false);
    mousedrv::SetHostButton(0, false);  // no change: no second release
    mousedrv::SetHostPosition(400, 70);
    mousedrv::SetHostButton(0, true);
    EXPECT_EQ(CallDriver(3).bx, 3);

    mousedrv::Regs p = CallDriver(5, 0);
    EXPECT_EQ(p.ax, 3);    // button status
    EXPECT_EQ(p.bx, 2);    // two presses of the left button
    EXPECT_EQ(p.cx, 400);  // at the last one
    EXPECT_EQ(p.dx, 70);
    EXPECT_EQ(CallDriver(5, 0).bx, 0);    // the count is cleared by reading
    EXPECT_EQ(CallDriver(5, 0).cx, 400);  // the position stays
    mousedrv::Regs rel = CallDriver(6, 0);
    EXPECT_EQ(rel.bx, 1);
    EXPECT_EQ(rel.cx, 300);
    EXPECT_EQ(rel.dx, 60);
    mousedrv::Regs right = CallDriver(5, 1);
    EXPECT_EQ(right.bx, 1);
    EXPECT_EQ(right.cx, 300);
    EXPECT_EQ(CallDriver(5, 2).bx, 0);  // middle: nothing
    EXPECT_EQ(CallDriver(5, 7).bx, 0);  // no such button
}

TEST_F(MouseDriver, AbsentDriverAnswersNothing) {
    mousedrv::EnableDriver(false);
    mousedrv::Regs r = CallDriver(0);
    EXPECT_EQ(r.ax, 0);
    r = CallDriver(1);
    EXPECT_FALSE(mousedrv::PointerVisible());
    mousedrv::Regs q;
    q.ax = 3, q.bx = 0xAAAA, q.cx = 0xBBBB, q.dx = 0xCCCC;
    mousedrv::Int33(q);  // no driver: the registers come back as they went in
    EXPECT_EQ(q.bx, 0xAAAA);
    EXPECT_EQ(q.cx, 0xBBBB);
    EXPECT_FALSE(mousedrv::GetDriverState().present);
}

// [SECTION] The wheel extension

TEST_F(MouseDriver, WheelExtensionAnswersItsPresenceCheck) {
    mousedrv::Regs r = CallDriver(0x11, 0x1234, 0x5678, 0x9ABC);
    EXPECT_EQ(r.ax, mousedrv::WheelSignature);  // 'WM'
    EXPECT_EQ(r.ax, 0x574D);
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx & mousedrv::WheelCapable, 1);  // the mouse has a wheel
    EXPECT_EQ(r.dx, 0x9ABC);
    mousedrv::EnableDriver(false);
    r = CallDriver(0x11, 0x1234, 0x5678);
    EXPECT_EQ(r.ax, 0x11) << "no driver: nothing answers";
    EXPECT_EQ(r.cx, 0x5678);
}

// Service 3 keeps BX the button mask while the wheel rests; BH is the
// signed count of notches since the read before, which clears it.
TEST_F(MouseDriver, WheelCountComesInBhOfThePositionRead) {
    mousedrv::SetHostButton(0, true);
    mousedrv::SetHostButton(2, true);
    EXPECT_EQ(CallDriver(3).bx, 5) << "the wheel at rest leaves BX the button mask";
    struct Case {
        std::vector<int> notches;
        uint8_t bh;
    };
    const Case cases[] = {
        {{1}, 0x01},        {{3, -1}, 0x02}, {{-1}, 0xFF},         {{-2, -3}, 0xFB},       {{127}, 0x7F},
        {{100, 100}, 0x7F}, {{-128}, 0x80},  {{-100, -100}, 0x80}, {{40000, 40000}, 0x7F}, {{2, -2}, 0x00},
    };
    for (const Case& c : cases) {
        for (int n : c.notches) mousedrv::AddHostWheel(n);
        mousedrv::Regs r = CallDriver(3);
        EXPECT_EQ(r.bx >> 8, c.bh) << "after " << testing::PrintToString(c.notches);
        EXPECT_EQ(r.bx & 0xFF, 5) << "BL stays the buttons";
        EXPECT_EQ(CallDriver(3).bx, 5) << "the read cleared the count";
    }
    mousedrv::AddHostWheel(4);
    CallDriver(0);
    EXPECT_EQ(CallDriver(3).bx, 5) << "the reset cleared the count";
}

// Services 5 and 6 carry the count in AH without clearing it; BX = FFFFh
// reads the wheel's own record: the count in BX, where it last moved, and
// clears it.
TEST_F(MouseDriver, WheelRecordOfServicesFiveAndSix) {
    mousedrv::SetHostPosition(100, 20);
    mousedrv::AddHostWheel(2);
    mousedrv::SetHostPosition(200, 30);
    mousedrv::AddHostWheel(1);
    mousedrv::SetHostPosition(300, 40);
    mousedrv::Regs p = CallDriver(5, 0);
    EXPECT_EQ(p.ax, 0x0300) << "no button down, three notches";
    EXPECT_EQ(p.bx, 0);
    mousedrv::Regs w = CallDriver(6, mousedrv::WheelButton);
    EXPECT_EQ(w.ax, 0x0300);
    EXPECT_EQ(w.bx, 3);
    EXPECT_EQ(w.cx, 200) << "where the wheel last moved";
    EXPECT_EQ(w.dx, 30);
    EXPECT_EQ(CallDriver(5, mousedrv::WheelButton).bx, 0) << "read and cleared";
    mousedrv::AddHostWheel(-300);
    w = CallDriver(5, mousedrv::WheelButton);
    EXPECT_EQ(static_cast<int16_t>(w.bx), -300) << "sixteen bits here";
    EXPECT_EQ(w.ax, 0x8000) << "AH saturates at -128";
    EXPECT_EQ(CallDriver(3).bx, 0);
}

// [SECTION] Composition

std::vector<uint8_t> Screen(uint8_t fill) {
    return std::vector<uint8_t>(64000, fill);
}

std::vector<uint8_t> Compose(const std::vector<uint8_t>& screen) {
    std::vector<uint8_t> out(64000, 0xEE);
    mousedrv::ComposePointer(screen.data(), out.data());
    return out;
}

void Install(const uint16_t (&screenMask)[16], const uint16_t (&cursorMask)[16], uint16_t hotX,
             uint16_t hotY) {
    uint16_t masks[32];
    std::memcpy(masks, screenMask, 32);
    std::memcpy(masks + 16, cursorMask, 32);
    mousedrv::Regs r;
    r.ax = 9, r.bx = hotX, r.cx = hotY, r.esdx = masks;
    mousedrv::Int33(r);
}

TEST_F(MouseDriver, ComposesByTheDriverRule) {
    // Row 0 holds the four combinations in columns 0..3: screen bit, cursor bit.
    uint16_t sm[16], cm[16];
    for (int i = 0; i < 16; ++i) sm[i] = 0xFFFF, cm[i] = 0;
    sm[0] = 0b0011'1111'1111'1111;  // columns 0, 1: screen 0; 2, 3: screen 1
    cm[0] = 0b0101'0000'0000'0000;  // columns 1, 3: cursor 1
    Install(sm, cm, 0, 0);
    CallDriver(1);
    mousedrv::SetHostPosition(200, 50);  // pixel 100, 50
    std::vector<uint8_t> out = Compose(Screen(0x5A));
    EXPECT_EQ(out[50 * 320 + 100], 0);          // 0, 0: colour 0
    EXPECT_EQ(out[50 * 320 + 101], 15);         // 0, 1: pointer colour
    EXPECT_EQ(out[50 * 320 + 102], 0x5A);       // 1, 0: transparent
    EXPECT_EQ(out[50 * 320 + 103], 0x5A ^ 15);  // 1, 1: inverted by the colour
    EXPECT_EQ(out[50 * 320 + 99], 0x5A);
    EXPECT_EQ(out[51 * 320 + 100], 0x5A);
}

TEST_F(MouseDriver, ArrowTipSitsOnTheHotSpot) {
    CallDriver(1);
    mousedrv::SetHostPosition(200, 50);  // pixel 100, 50; hot spot (1, 0) of the arrow
    std::vector<uint8_t> out = Compose(Screen(7));
    EXPECT_EQ(out[50 * 320 + 100], 0);   // the tip's outline at the hot spot
    EXPECT_EQ(out[50 * 320 + 99], 7);    // cell column 0 is transparent
    EXPECT_EQ(out[51 * 320 + 100], 0);   // outline
    EXPECT_EQ(out[51 * 320 + 101], 15);  // the body starts in row 1
    EXPECT_EQ(out[51 * 320 + 102], 0);
}

TEST_F(MouseDriver, HiddenPointerLeavesThePictureAndNeverTouchesTheSegment) {
    std::vector<uint8_t> screen(64000);
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(Compose(screen), screen);  // hidden after the reset
    CallDriver(1);
    std::memcpy(&vga::VideoByte(0), screen.data(), 64000);
    std::vector<uint8_t> out(64000);
    mousedrv::ComposePointer(vga::VideoMem, out.data());
    EXPECT_NE(out, screen);
    EXPECT_EQ(0, std::memcmp(vga::VideoMem, screen.data(), 64000));
}

TEST_F(MouseDriver, ClippedAtEveryEdge) {
    uint16_t full[16], none[16] = {};
    for (uint16_t& w : full) w = 0xFFFF;
    Install(none, full, 0, 0);  // a solid 16 x 16 block of colour 15
    CallDriver(1);
    struct Case {
        int x640, y;
        int hotX, hotY;  // driver units, may be negative
        int left, top;   // where the block's corner lands, in pixels
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},        {639, 199, 0, 0, 319, 199}, {0, 0, 30, 15, -15, -15},
        {639, 0, -20, -4, 329, 4}, {320, 100, 16, 8, 152, 92},
    };
    for (const Case& c : cases) {
        Install(none, full, static_cast<uint16_t>(c.hotX), static_cast<uint16_t>(c.hotY));
        mousedrv::SetHostPosition(c.x640, c.y);
        std::vector<uint8_t> out = Compose(Screen(1));
        int drawn = 0, wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                bool inside = x >= c.left && x < c.left + 16 && y >= c.top && y < c.top + 16;
                uint8_t v = out[y * 320 + x];
                drawn += v == 15;
                wrong += v != (inside ? 15 : 1);
            }
        EXPECT_EQ(wrong, 0) << c.x640 << "," << c.y << " hot " << c.hotX << "," << c.hotY;
        int w = std::max(0, std::min(320, c.left + 16) - std::max(0, c.left));
        int h = std::max(0, std::min(200, c.top + 16) - std::max(0, c.top));
        EXPECT_EQ(drawn, w * h) << c.x640 << "," << c.y;
    }
}

// The pointer's look decides whether the display composes again: it holds
// what the composed pointer depends on, and nothing while it is hidden.
TEST_F(MouseDriver, ThePointerLookChangesExactlyWithThePointersPicture) {
    const mousedrv::PointerLook hidden = mousedrv::GetPointerLook();
    EXPECT_FALSE(hidden.visible);
    mousedrv::SetHostPosition(100, 50);
    EXPECT_EQ(mousedrv::GetPointerLook(), hidden) << "a hidden pointer that moves looks the same";
    CallDriver(1);
    const mousedrv::PointerLook shown = mousedrv::GetPointerLook();
    EXPECT_TRUE(shown.visible);
    EXPECT_EQ(shown.left, 49);  // the arrow's hot spot is pixel column 1
    EXPECT_EQ(shown.top, 50);
    mousedrv::SetHostPosition(101, 50);  // half a pixel: the same screen pixel
    EXPECT_EQ(mousedrv::GetPointerLook(), shown);
    std::vector<uint8_t> screen(64000, 7), a(64000), b(64000);
    mousedrv::ComposePointer(screen.data(), a.data());
    mousedrv::SetHostPosition(102, 50);
    EXPECT_NE(mousedrv::GetPointerLook(), shown);
    mousedrv::ComposePointer(screen.data(), b.data());
    EXPECT_NE(a, b);
    uint16_t masks[32] = {};
    mousedrv::Regs shape;
    shape.ax = 9, shape.bx = 4, shape.cx = 0, shape.esdx = masks;
    mousedrv::SetHostPosition(100, 50);
    mousedrv::Int33(shape);
    EXPECT_NE(mousedrv::GetPointerLook(), shown) << "another shape";
    CallDriver(2);
    EXPECT_EQ(mousedrv::GetPointerLook(), hidden);
}

}  // namespace
