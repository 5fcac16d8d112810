// The headless display: frames move the virtual clock, the script plays a
// frame at a time, button changes never merge, screenshots hold exactly the
// palette indices (shot) or what a person sees (view), and a run whose
// script is used up ends with exit code 3.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/host/display/display.h"
#include "platform/host/input/input.h"
#include "platform/pc/bios.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/mousedrv.h"
#include "platform/pc/vga.h"
#include "tests/support/mouse_call.h"
#include "tests/support/png_read.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

// A temporary directory with the script, removed afterwards; the display
// is opened headless on it.
class Headless : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        dir = scratch::MakeTempDir("fd_display_");
        ASSERT_FALSE(dir.empty());
        mousedrv::EnableDriver(true);
        bios::FlushKeys();
    }
    void TearDown() override {
        display::CloseDisplay();
        clk::UseVirtualClock(false);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Opens the headless display with the script text; the test fails on a
    // parse error.
    void Open(const std::string& text) {
        std::ofstream(dir / "s.txt") << text;
        display::DisplaySettings s;
        s.headless = true;
        s.scriptPath = (dir / "s.txt").string();
        std::string err;
        ASSERT_TRUE(display::OpenDisplay(s, err)) << err;
    }
    std::string Path(const char* name) const { return (dir / name).string(); }

    static mousedrv::Regs Service(uint16_t ax, uint16_t bx = 0) { return testmouse::CallDriver(ax, bx); }
    static void ResetMouse() { Service(0); }
};

TEST_F(Headless, EachFrameMovesTheVirtualClockBySeventiethOfASecond) {
    Open("clock 10:00:00\nwait 200\n");
    EXPECT_TRUE(clk::IsVirtual());
    EXPECT_EQ(clk::MillisOfDay(), 36000000u);  // set before the first frame
    for (int i = 0; i < 70; ++i) display::EndFrame();
    EXPECT_EQ(clk::MillisOfDay(), 36001000u);
    bios::Delay(1000);  // the pause uses up 70 frames
    EXPECT_EQ(clk::MillisOfDay(), 36002000u);
}

TEST_F(Headless, CommandsBeforeTheFirstFrameTakeEffectAtOpen) {
    Open("# start\nclock 23:59:59\nkey x\nwait 2\nkey y\n");
    EXPECT_EQ(clk::MillisOfDay(), 86399000u);
    ASSERT_TRUE(bios::KeyPressed());
    EXPECT_EQ(bios::ReadKey(), 'x');
    EXPECT_FALSE(bios::KeyPressed());  // the second key waits for its frame
    display::EndFrame();
    EXPECT_FALSE(bios::KeyPressed());
    display::EndFrame();
    EXPECT_FALSE(bios::KeyPressed());
    display::EndFrame();  // the frame of 'x' and the two of the wait have passed
    EXPECT_TRUE(bios::KeyPressed());
    EXPECT_EQ(bios::ReadKey(), 'y');
}

TEST_F(Headless, ExtendedKeysReachTheBiosAsZeroAndScanCode) {
    Open("wait 1\nkey alt+r\nkey shift+tab\ntype \xC3\xA9!\nwait 10\n");
    const uint8_t expected[] = {0, 19, 0, 15, 130, '!'};
    std::vector<uint8_t> got;
    for (int frame = 0; frame < 8; ++frame) {
        display::EndFrame();
        while (bios::KeyPressed()) got.push_back(bios::ReadKey());
    }
    EXPECT_EQ(got, std::vector<uint8_t>(std::begin(expected), std::end(expected)));
}

// What the dispatcher would read in successive frames: button mask, and the
// press and release positions (in screen pixels) when counted.
struct FrameView {
    uint16_t buttons;
    int presses, pressX, pressY;
    int releases, releaseX, releaseY;
};

FrameView ReadFrame() {
    mousedrv::Regs s;
    s.ax = 3;
    mousedrv::Int33(s);
    mousedrv::Regs p;
    p.ax = 5;
    mousedrv::Int33(p);
    mousedrv::Regs r;
    r.ax = 6;
    mousedrv::Int33(r);
    return {s.bx, p.bx, p.cx / 2, p.dx, r.bx, r.cx / 2, r.dx};
}

TEST_F(Headless, ATapWithinOneFrameReachesTheDriverInTwoFrames) {
    Open("wait 100\n");
    ResetMouse();
    // Pressed at (10, 20), moved on, released at (30, 40), all before the frame ends.
    display::HostMove(20, 20);
    display::HostButton(0, true);
    display::HostMove(60, 40);
    display::HostButton(0, false);
    display::HostMove(100, 50);
    display::EndFrame();
    FrameView a = ReadFrame();
    EXPECT_EQ(a.buttons, 1);
    EXPECT_EQ(a.presses, 1);
    EXPECT_EQ(a.pressX, 10);
    EXPECT_EQ(a.pressY, 20);
    EXPECT_EQ(a.releases, 0);
    display::EndFrame();
    FrameView b = ReadFrame();
    EXPECT_EQ(b.buttons, 0);
    EXPECT_EQ(b.releases, 1);
    EXPECT_EQ(b.releaseX, 30);
    EXPECT_EQ(b.releaseY, 40);
    mousedrv::Regs pos;
    pos.ax = 3;
    mousedrv::Int33(pos);
    EXPECT_EQ(pos.cx, 100);  // the pointer itself is where it went last
    EXPECT_EQ(pos.dx, 50);
}

TEST_F(Headless, TwoButtonsChangeInTheSameFrameButEachButtonOncePerFrame) {
    Open("wait 100\n");
    ResetMouse();
    display::HostButton(0, true);
    display::HostButton(1, true);
    display::HostButton(0, false);
    display::HostButton(0, true);
    const uint16_t masks[] = {3, 2, 3, 3};
    for (uint16_t m : masks) {
        display::EndFrame();
        EXPECT_EQ(ReadFrame().buttons, m);
    }
}

TEST_F(Headless, AFloodOfButtonChangesIsBoundedAndEndsInTheLastState) {
    Open("wait 1000\n");
    ResetMouse();
    for (int i = 0; i < 201; ++i) display::HostButton(0, i % 2 == 0);  // ends pressed
    int frames = 0, presses = 0;
    uint16_t buttons = 0;
    for (; frames < 200; ++frames) {
        display::EndFrame();
        FrameView v = ReadFrame();
        presses += v.presses;
        if (v.buttons == buttons && frames > 70) break;  // the queue has run dry
        buttons = v.buttons;
    }
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(presses, 101);  // every press reached the driver
    EXPECT_LE(frames, 80);    // at most a queue's worth of frames behind
}

TEST_F(Headless, ScriptedClicksShowPressThenReleaseInSuccessiveFrames) {
    Open("wait 2\nclick 5 6\ndblclick 100 150\ndown right\nup right\nwait 3\n");
    ResetMouse();
    struct Expect {
        uint16_t buttons;
        int presses, releases;
    } frames[] = {
        {0, 0, 0},                                   // the wait
        {1, 1, 0}, {0, 0, 1},                        // click
        {1, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 0, 1},  // dblclick
        {2, 0, 0}, {0, 0, 0},                        // right down, then up a frame later
    };
    int n = 0;
    for (const Expect& e : frames) {
        display::EndFrame();
        FrameView v = ReadFrame();
        EXPECT_EQ(v.buttons, e.buttons) << "frame " << n;
        EXPECT_EQ(v.presses, e.presses) << "frame " << n;
        EXPECT_EQ(v.releases, e.releases) << "frame " << n;
        if (n == 1) {
            EXPECT_EQ(v.pressX, 5);
        }
        if (n == 6) {
            EXPECT_EQ(v.releaseY, 150);
        }
        ++n;
    }
}

// A recognisable picture: stripes of palette indices, a changed palette.
void DrawPicture() {
    vga::SetVideoMode(vga::ModeGraphics);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            vga::VideoByte(static_cast<uint16_t>(y * 320 + x)) = static_cast<uint8_t>((x / 4 + y) & 0xFF);
    vga::Dac[1][0] = 63;  // colour 1 becomes bright red
    vga::Dac[1][1] = 0;
    vga::Dac[1][2] = 0;
    vga::Dac[200][0] = 1;   // 6-bit 1 is 8-bit 4: the rounding rule
    vga::Dac[200][1] = 32;  // 32 is 130
    vga::Dac[200][2] = 62;  // 62 is 251
}

TEST_F(Headless, ShotHoldsThePaletteIndicesAndTheColourRegistersWithoutThePointer) {
    Open("wait 1\nshot " + Path("a.png") + "\nwait 1\n");
    DrawPicture();
    ResetMouse();
    display::HostMove(0, 0);
    Service(1);  // the pointer is shown over the top left corner
    display::EndFrame();
    testpng::Image img;
    std::string err;
    ASSERT_TRUE(testpng::ReadPng(Path("a.png"), img, err)) << err;
    ASSERT_TRUE(img.palette);
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 200);
    ASSERT_EQ(img.colors.size(), 256u);
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(img.pixels[i], vga::VideoMem[i]) << "pixel " << i;
    EXPECT_EQ(img.colors[1], (std::array<uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(img.colors[200], (std::array<uint8_t, 3>{4, 130, 251}));
    EXPECT_EQ(img.colors[15], (std::array<uint8_t, 3>{255, 255, 255}));  // default palette
}

TEST_F(Headless, ViewShowsThePointerOverThePicture) {
    Open("wait 1\nview " + Path("v.png") + "\nshot " + Path("s.png") + "\nwait 1\n");
    DrawPicture();
    ResetMouse();
    display::HostMove(100, 50);  // screen pixel (50, 50); the arrow's hot spot is column 1
    Service(1);
    display::EndFrame();
    testpng::Image view, shot;
    std::string err;
    ASSERT_TRUE(testpng::ReadPng(Path("v.png"), view, err)) << err;
    ASSERT_TRUE(testpng::ReadPng(Path("s.png"), shot, err)) << err;
    ASSERT_FALSE(view.palette);
    uint8_t composed[64000];
    mousedrv::ComposePointer(vga::VideoMem, composed);
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t idx = composed[y * 320 + x];
            std::array<uint8_t, 3> want{display::Dac6To8(vga::Dac[idx][0]),
                                        display::Dac6To8(vga::Dac[idx][1]),
                                        display::Dac6To8(vga::Dac[idx][2])};
            ASSERT_EQ(view.Rgb(x, y), want) << "at " << x << "," << y;
            if (view.Rgb(x, y) != shot.Rgb(x, y)) ++differ;
        }
    // The arrow's cell starts at column 49 (hot spot column 1 at x 50); its
    // third row is transparent, outline, body, body.
    EXPECT_EQ(view.Rgb(49, 52), shot.Rgb(49, 52));
    EXPECT_EQ(view.Rgb(50, 52), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(view.Rgb(51, 52), (std::array<uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(view.Rgb(52, 52), (std::array<uint8_t, 3>{255, 255, 255}));
    EXPECT_GT(differ, 20);  // the pointer is in the view only
    EXPECT_LT(differ, 16 * 16);
}

TEST_F(Headless, RelativeScreenshotPathsFollowTheStartDirectory) {
    fs::path old = fs::current_path();
    fs::current_path(dir);
    Open("shot rel.png\n");
    fs::current_path(old);
    EXPECT_TRUE(fs::exists(dir / "rel.png"));
}

TEST_F(Headless, AFailedScreenshotIsReportedAndThePlayGoesOn) {
    Open("wait 1\nshot no/such/dir/x.png\nkey z\nwait 1\n");
    testing::internal::CaptureStderr();
    display::EndFrame();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_NE(err.find("x.png"), std::string::npos) << err;
    EXPECT_TRUE(bios::KeyPressed());
}

TEST_F(Headless, ParseErrorsFailTheOpenWithTheLine) {
    std::ofstream(dir / "bad.txt") << "wait 1\n\nclick 400 1\n";
    display::DisplaySettings s;
    s.headless = true;
    s.scriptPath = (dir / "bad.txt").string();
    std::string err;
    EXPECT_FALSE(display::OpenDisplay(s, err));
    EXPECT_NE(err.find("line 3"), std::string::npos) << err;
    EXPECT_NE(err.find("X must be"), std::string::npos) << err;
    s.scriptPath = (dir / "missing.txt").string();
    EXPECT_FALSE(display::OpenDisplay(s, err));
    EXPECT_NE(err.find("missing.txt"), std::string::npos) << err;
}

using HeadlessDeath = Headless;

TEST_F(HeadlessDeath, TheRunEndsWithCode3WhenTheScriptIsUsedUp) {
    EXPECT_EXIT(
        {
            Open("wait 3\n");
            for (int i = 0; i < 3; ++i) display::EndFrame();
            std::exit(0);  // not reached: the third frame ends the run
        },
        testing::ExitedWithCode(display::ExitScriptRunOut), "no more commands");
    EXPECT_EXIT(
        {
            Open("wait 3\n");
            for (int i = 0; i < 2; ++i) display::EndFrame();
            std::exit(7);  // the program ends first and keeps its own code
        },
        testing::ExitedWithCode(7), "");
}

TEST_F(HeadlessDeath, AKeyWaitEndsTheRunOnceTheScriptIsUsedUp) {
    EXPECT_EXIT(
        {
            Open("wait 5\nkey q\n");
            if (bios::ReadKey() != 'q') std::exit(9);  // waits 5 frames for the key
            bios::ReadKey();                           // no more input: the run ends
            std::exit(8);
        },
        testing::ExitedWithCode(display::ExitScriptRunOut), "no more commands");
    EXPECT_EXIT(
        {
            display::CloseDisplay();  // no display at all: no key can ever come
            bios::ReadKey();
            std::exit(8);
        },
        testing::ExitedWithCode(display::ExitNoInput), "no input");
    EXPECT_EXIT(
        {
            Open("");  // headless without a script: nothing ever comes
            bios::ReadKey();
            std::exit(8);
        },
        testing::ExitedWithCode(display::ExitScriptRunOut), "");
}

}  // namespace
