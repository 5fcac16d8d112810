// The mouse layer over the int 33h driver: presence, the halved x, buttons,
// press and release positions, show and hide, the pointer shape with its
// hot spot in driver units, and the no-driver rules.
#include "mouse/mouse.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/mousedrv.h"
#include "tests/support/mouse_call.h"

namespace {

using namespace mouse;

// The tests move the pointer, buttons and wheel from the host's side through mousedrv, call the
// mouse layer, and compare the layer's globals or the driver state read back from GetDriverState.
// The driver and the layer's variables are shared by the whole process and outlive a test, so a
// test first sets whether a driver is there and then initialises or resets. Results come back in
// global variables that keep their old values until the next call, which is why several tests fill
// them with stale numbers first.
class MouseTest : public ::testing::Test {
protected:
    // The order counts: MouseInit clears what an earlier test left and forgets the driver, and
    // MouseReset then looks for it, so its presence must be settled before both.
    void Start(bool driver) {
        mousedrv::EnableDriver(driver);
        MouseInit();
        MouseReset();
    }
};

TEST_F(MouseTest, InitResetsTheStateWithoutCallingTheDriver) {
    // Values unlike the initial ones, so the checks after MouseInit cannot pass on variables that
    // were never touched.
    MousePresent = true;
    MouseButtonCount = 7;
    std::memset(&CurrentMouseShape, 0xA5, sizeof CurrentMouseShape);  // every mask word and the hot spot
    CurrentMouseShape.HotX = 9;
    mousedrv::EnableDriver(true);
    MouseInit();
    EXPECT_FALSE(MousePresent);
    EXPECT_EQ(MouseButtonCount, 0);
    EXPECT_EQ(0, std::memcmp(&CurrentMouseShape, &DefaultMouseShape, sizeof(MouseShape)));
    // The driver is enabled, but MouseInit has left MousePresent false and no reset has followed.
    // A show that got through would raise the count from -1 to 0.
    MouseShow();  // no driver known yet: nothing
    EXPECT_EQ(mousedrv::GetDriverState().showCount, -1);
}

TEST_F(MouseTest, ResetFindsTheDriver) {
    Start(true);
    EXPECT_TRUE(MousePresent);
    EXPECT_EQ(MouseButtonCount, 3);
    // The second start, with the driver gone, must take back the presence and the button count
    // found by the first.
    Start(false);
    EXPECT_FALSE(MousePresent);
    EXPECT_EQ(MouseButtonCount, 0);
}

TEST_F(MouseTest, PositionsAreHalvedInX) {
    Start(true);
    // Halving drops the remainder: 639 gives 319, 321 gives 160 and 1 gives 0. The y passes
    // unchanged.
    const struct {
        int x640, y;
        uint16_t x, yOut;
    } cases[] = {{639, 199, 319, 199}, {1, 0, 0, 0}, {0, 0, 0, 0}, {2, 5, 1, 5}, {321, 100, 160, 100}};
    for (const auto& c : cases) {
        mousedrv::SetHostPosition(c.x640, c.y);
        MouseGetState();
        EXPECT_EQ(MouseX, c.x) << "driver x " << c.x640;
        EXPECT_EQ(MouseY, c.yOut) << "driver x " << c.x640;
    }
}

TEST_F(MouseTest, ButtonsPressesAndReleases) {
    Start(true);
    // Position comes before button, because the driver notes where the pointer is when the button
    // goes down. Button 0 keeps 101 / 2 = 50 although the pointer is at 301 when button 1 follows.
    mousedrv::SetHostPosition(101, 20);
    mousedrv::SetHostButton(0, true);
    mousedrv::SetHostPosition(301, 40);
    mousedrv::SetHostButton(1, true);
    MouseGetState();
    // One bit for each button held: 1 for button 0 plus 2 for button 1. After button 0 is released
    // below, 2 remains.
    EXPECT_EQ(MouseButtons, 3);
    MouseGetPresses(0);
    EXPECT_EQ(MousePressX, 50);
    EXPECT_EQ(MousePressY, 20);
    MouseGetPresses(1);
    EXPECT_EQ(MousePressX, 150);
    EXPECT_EQ(MousePressY, 40);
    mousedrv::SetHostPosition(639, 199);
    mousedrv::SetHostButton(0, false);
    MouseGetReleases(0);
    EXPECT_EQ(MouseReleaseX, 319);
    EXPECT_EQ(MouseReleaseY, 199);
    MouseGetState();
    EXPECT_EQ(MouseButtons, 2);
}

// The reset asks for the wheel extension; then BH of the state read is the
// wheel's signed count and BL the buttons.
TEST_F(MouseTest, TheWheelComesWithTheState) {
    Start(true);
    EXPECT_TRUE(MouseWheelPresent);
    // A button held throughout shows that the wheel count in the high byte does not leak into the
    // buttons.
    mousedrv::SetHostButton(1, true);
    // The count travels in a signed byte, so 200 notches stop at 127 instead of wrapping to -56,
    // while -128 still fits.
    const struct {
        int notches;
        int16_t wheel;
    } cases[] = {{1, 1}, {-1, -1}, {5, 5}, {-128, -128}, {200, 127}, {0, 0}};
    for (const auto& c : cases) {
        if (c.notches != 0) mousedrv::AddHostWheel(c.notches);
        MouseGetState();
        EXPECT_EQ(MouseWheel, c.wheel) << c.notches << " notches";
        EXPECT_EQ(MouseButtons, 2) << c.notches << " notches: the buttons alone";
        MouseGetState();
        EXPECT_EQ(MouseWheel, 0) << "each read takes the notches since the one before";
    }
    MouseInit();
    EXPECT_FALSE(MouseWheelPresent);
    Start(false);
    EXPECT_FALSE(MouseWheelPresent);
    // The stale 9 shows that a read without a driver writes zero and does not merely leave the
    // variable alone.
    MouseWheel = 9;
    mousedrv::AddHostWheel(3);
    MouseGetState();
    EXPECT_EQ(MouseWheel, 0) << "no driver, no wheel";
}

// The driver counts, and the pointer is visible at 0. From -1 after the reset, a show gives 0, two
// hides give -2, the next show only -1, and the last one 0 again.
TEST_F(MouseTest, ShowAndHidePairUp) {
    Start(true);
    EXPECT_FALSE(mousedrv::PointerVisible()) << "hidden after the reset";
    MouseShow();
    EXPECT_TRUE(mousedrv::PointerVisible());
    MouseHide();
    MouseHide();
    MouseShow();
    EXPECT_FALSE(mousedrv::PointerVisible()) << "two hides need two shows";
    MouseShow();
    EXPECT_TRUE(mousedrv::PointerVisible());
}

TEST_F(MouseTest, ShapesPassTheHotSpotInDriverUnits) {
    Start(true);
    SetMouseShape(DefaultMouseShape);
    mousedrv::DriverState d = mousedrv::GetDriverState();
    // The driver's x is twice the layer's, so the default hot spot x of 1 arrives as 2, and the 7
    // set below as 14. The y is not scaled.
    EXPECT_EQ(d.hotX, 2);
    EXPECT_EQ(d.hotY, 0);
    EXPECT_EQ(0, std::memcmp(d.screenMask, DefaultMouseShape.ScreenMask, 32));
    EXPECT_EQ(0, std::memcmp(d.cursorMask, DefaultMouseShape.CursorMask, 32));

    MouseShape other = DefaultMouseShape;
    other.ScreenMask[3] = 0x1234;
    other.CursorMask[15] = 0x8001;
    other.HotX = 7;
    other.HotY = 8;
    SetMouseShape(other);
    d = mousedrv::GetDriverState();
    EXPECT_EQ(d.hotX, 14);
    EXPECT_EQ(d.hotY, 8);
    EXPECT_EQ(d.screenMask[3], 0x1234);
    EXPECT_EQ(d.cursorMask[15], 0x8001);
    EXPECT_EQ(0, std::memcmp(&CurrentMouseShape, &other, sizeof(MouseShape)));
}

TEST_F(MouseTest, WithoutADriverEverythingIsQuiet) {
    Start(false);
    MouseButtons = 5, MouseX = 99, MouseY = 98;
    MousePressX = MousePressY = MouseReleaseX = MouseReleaseY = 77;
    MouseGetState();
    EXPECT_EQ(MouseButtons, 0);
    EXPECT_EQ(MouseX, 0);
    EXPECT_EQ(MouseY, 0);
    MouseGetPresses(0);
    MouseGetReleases(0);
    // Had the calls left the variables alone, the four 77s would add up to 308.
    EXPECT_EQ(MousePressX + MousePressY + MouseReleaseX + MouseReleaseY, 0);

    MouseShape other = DefaultMouseShape;
    other.HotX = 5;
    SetMouseShape(other);
    // Without a driver the new shape is not even remembered: the default set by MouseInit stays,
    // hot spot included.
    EXPECT_EQ(0, std::memcmp(&CurrentMouseShape, &DefaultMouseShape, sizeof(MouseShape)));
    MouseShow();
    EXPECT_FALSE(mousedrv::PointerVisible());
}

TEST(DefaultArrow, MatchesTheDriversOwnArrow) {
    mousedrv::EnableDriver(true);
    mousedrv::Regs r;
    // This goes straight to the driver, past SetMouseShape, so the masks compared are the driver's
    // own copy and not ones the layer handed over.
    mousedrv::Int33(r);  // reset installs the driver's arrow
    const mousedrv::DriverState d = mousedrv::GetDriverState();
    EXPECT_EQ(0, std::memcmp(d.screenMask, DefaultMouseShape.ScreenMask, 32));
    EXPECT_EQ(0, std::memcmp(d.cursorMask, DefaultMouseShape.CursorMask, 32));
}

// The driver's reset, after a move, a show and another shape, installs the
// mouse layer's default arrow again, hot spot in driver units.
TEST(DefaultArrow, ResetInstallsItWithTheHotSpotInDriverUnits) {
    auto call = [](uint16_t ax) { testmouse::CallDriver(ax); };
    mousedrv::EnableDriver(true);
    call(0);
    mousedrv::SetHostPosition(17, 3);
    call(1);
    mousedrv::Regs shape;
    uint16_t masks[32] = {};
    // Function 9 sets the shape: hot spot x in bx, y in cx, and 32 mask words, first 16 for the
    // screen and then 16 for the cursor. Zero masks and the hot spot 6, 7 differ from the default,
    // so the reset has something to undo.
    shape.ax = 9, shape.bx = 6, shape.cx = 7, shape.esdx = masks;
    mousedrv::Int33(shape);
    call(0);
    mousedrv::DriverState s = mousedrv::GetDriverState();
    const mouse::MouseShape& d = mouse::DefaultMouseShape;
    EXPECT_EQ(0, std::memcmp(s.screenMask, d.ScreenMask, sizeof d.ScreenMask));
    EXPECT_EQ(0, std::memcmp(s.cursorMask, d.CursorMask, sizeof d.CursorMask));
    EXPECT_EQ(s.hotX, d.HotX * 2);
    EXPECT_EQ(s.hotY, d.HotY);
    mousedrv::EnableDriver(true);
}

}  // namespace
