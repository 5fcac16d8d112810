// The mouse wheel in the toolkit: a notch over a scroll bar or over an area
// tied to one steps the bar three times as its arrow does and reports the
// bar; the focused prompt keeps the focus; notches wait behind a key's
// event, are dropped while the left button is down, and go only to the top
// window; ties end with their window and are bounded.
#include <gtest/gtest.h>

#include <string>

#include "gui/gui.h"
#include "gui/internal.h"
#include "mouse/mouse.h"
#include "platform/pc/host_side.h"
#include "platform/pc/scancodes.h"
#include "tests/support/guiloop.h"

using namespace gui;
using guiloop::Font5x7;

namespace {

class WheelTest : public ::testing::Test {
protected:
    void SetUp() override { Build(true); }
    void TearDown() override {
        while (TopWindow) DeleteWindow();
    }

    // A window with a prompt, an "ok" button (Alt+O), a vertical bar "list"
    // of 100 items by pages of 10 with the area left of it tied to it, and
    // a horizontal bar "across" of 50 items by pages of 5, two at a step.
    void Build(bool autoRepeat) {
        guiloop::StartGui();
        guiloop::SetTick(1000);
        CreateWindow(0, 0, 319, 199, false);
        CreatePrompt("name", 10, 40, 10, 20, AcceptAny, CharSet{}, "abc", Font5x7());
        CreateButton("ok", 10, 10, 0, 0, "Ok", 1, Font5x7(), 0, 4, false, 0, 0);
        CreateScrollBar("across", 20, 150, 179, 157, 1, 50, 1, 5, 2, Font5x7(), autoRepeat, 0, 0);
        CreateScrollBar("list", 300, 20, 307, 179, 1, 100, 1, 10, 1, Font5x7(), autoRepeat, 0, 0);
        list = GetScrollPtr("list");
        across = GetScrollPtr("across");
        TieScrollArea(list, 200, 20, 299, 179);
        ASSERT_EQ(TakeGuiError(), 0);
    }

    // Notches at screen pixel (x, y), then one pass.
    void Notch(int x, int y, int notches) {
        guiloop::MoveTo(x, y);
        guiloop::Wheel(notches);
        guiloop::Step();
    }

    ScrollBarRec* list = nullptr;
    ScrollBarRec* across = nullptr;
};

TEST_F(WheelTest, ANotchStepsTheBarUnderThePointerThreeTimes) {
    struct Case {
        const char* what;
        int x, y, notches;
        const char* event;
        int listPos, acrossPos;
    };
    const Case cases[] = {
        {"over the bar's track, towards the user", 303, 100, 1, "list", 4, 1},
        {"over its down arrow, two notches", 303, 175, 2, "list", 10, 1},
        {"over the tied area, away from the user", 250, 100, -1, "list", 7, 1},
        {"the area's top left corner", 200, 20, 1, "list", 10, 1},
        {"its bottom right corner", 299, 179, -1, "list", 7, 1},
        {"just left of the area", 199, 100, 1, "", 7, 1},
        {"just below it", 250, 180, 1, "", 7, 1},
        {"over no control", 100, 100, -5, "", 7, 1},
        {"over the prompt", 20, 44, 1, "", 7, 1},
        {"a horizontal bar: towards the user is right", 100, 153, 1, "across", 7, 7},
        {"and away is left", 100, 153, -1, "across", 7, 1},
        {"many notches stop at the last page", 303, 100, 127, "list", 91, 1},
        {"at the end a notch still reports the bar", 303, 100, 1, "list", 91, 1},
        {"back to the first page", 250, 100, -127, "list", 1, 1},
    };
    for (const Case& c : cases) {
        Notch(c.x, c.y, c.notches);
        EXPECT_EQ(EventId.Str(), c.event) << c.what;
        EXPECT_EQ(list->Position, c.listPos) << c.what;
        EXPECT_EQ(across->Position, c.acrossPos) << c.what;
        EXPECT_EQ(MouseBtnState[0], 0) << c.what << ": no button for the owner";
        guiloop::Step();
        EXPECT_EQ(EventId.Str(), "") << c.what << ": reported once";
    }
}

// The wheel takes the arrows' own path: the bar, its owner's flag and the
// screen end as after three clicks on the arrow.
TEST_F(WheelTest, ANotchLeavesWhatThreeArrowClicksLeave) {
    Build(false);
    Notch(250, 100, 1);
    EXPECT_EQ(EventId.Str(), "list");
    EXPECT_TRUE(list->Changed);
    const int16_t byWheel = list->Position;
    const std::string wheelScreen = guiloop::Snapshot();

    Build(false);
    guiloop::MoveTo(303, 175);
    for (int i = 0; i < 3; ++i) {
        guiloop::PassTicks(10);  // never a double click
        guiloop::Press(0);
        guiloop::Step();
        guiloop::Release(0);
        guiloop::Step();
        EXPECT_EQ(EventId.Str(), "list");
    }
    EXPECT_TRUE(list->Changed);
    EXPECT_EQ(list->Position, byWheel);
    EXPECT_EQ(byWheel, 4);
    EXPECT_EQ(guiloop::Snapshot(), wheelScreen);
}

TEST_F(WheelTest, TheFocusedPromptKeepsTheFocusAndItsKeys) {
    FocusPrompt(GetPromptPtr("name"));
    guiloop::Key('x');
    Notch(303, 100, 1);
    EXPECT_EQ(EventId.Str(), "list");
    EXPECT_EQ(list->Position, 4);
    ASSERT_NE(ActivePrompt, nullptr);
    EXPECT_EQ(ActivePrompt->Id.Str(), "name");
    EXPECT_EQ(ActivePrompt->Text.Str(), "xabc") << "the key of the same pass was typed";
    // Enter's event comes first; the notch waits for the next pass.
    guiloop::Key(13);
    Notch(303, 100, 1);
    EXPECT_EQ(EventId.Str(), "name");
    EXPECT_TRUE(PromptEntered);
    EXPECT_EQ(list->Position, 4);
    guiloop::Step();
    EXPECT_EQ(EventId.Str(), "list");
    EXPECT_EQ(list->Position, 7);
}

TEST_F(WheelTest, AHotKeyAndANotchBothArrive) {
    // Without a focused prompt the notch acts at once and the button fires next.
    guiloop::ExtKey(bios::AltScanCode('o'));
    Notch(303, 100, 1);
    EXPECT_EQ(EventId.Str(), "list");
    EXPECT_EQ(PendingId.Str(), "ok");
    guiloop::Step();
    EXPECT_EQ(EventId.Str(), "ok");
    // With one, the prompt reports first, the button next, the notch last.
    FocusPrompt(GetPromptPtr("name"));
    guiloop::ExtKey(bios::AltScanCode('o'));
    Notch(303, 100, 1);
    EXPECT_EQ(EventId.Str(), "name");
    guiloop::Step();
    EXPECT_EQ(EventId.Str(), "ok");
    EXPECT_EQ(list->Position, 4);
    guiloop::Step();
    EXPECT_EQ(EventId.Str(), "list");
    EXPECT_EQ(list->Position, 7);
}

TEST_F(WheelTest, NotchesWhileTheLeftButtonIsDownAreDropped) {
    guiloop::MoveTo(250, 100);
    guiloop::Press(0);
    Notch(250, 100, 2);  // the press
    EXPECT_EQ(MouseBtnState[0], 1);
    Notch(250, 100, 1);  // held
    guiloop::Release(0);
    Notch(250, 100, 1);  // the release
    EXPECT_EQ(MouseBtnState[0], 3);
    guiloop::Step();
    guiloop::Step();
    EXPECT_EQ(list->Position, 1);
    EXPECT_EQ(EventId.Str(), "");
    // Dragging the thumb: the wheel does not fight the drag.
    guiloop::MoveTo(303, 28);
    guiloop::Press(0);
    guiloop::Step();
    Notch(303, 28, 3);
    guiloop::Release(0);
    guiloop::Step();
    EXPECT_EQ(EventId.Str(), "list");
    EXPECT_EQ(list->Position, 1);
    Notch(303, 28, 1);
    EXPECT_EQ(list->Position, 4) << "up again, the wheel works";
}

TEST_F(WheelTest, OnlyTheTopWindowTakesTheWheelAndTiesEndWithTheirWindow) {
    CreateWindow(100, 60, 180, 120, true);
    ASSERT_EQ(TakeGuiError(), 0);
    Notch(250, 100, 1);
    Notch(303, 100, 1);
    EXPECT_EQ(EventId.Str(), "");
    EXPECT_EQ(list->Position, 1) << "the window below has neither its bar nor its area";
    // Notches that wait behind an event do not outlive a window.
    DeleteWindow();
    Notch(250, 100, 1);
    EXPECT_EQ(list->Position, 4) << "its own window on top again";
    FocusPrompt(GetPromptPtr("name"));
    guiloop::Key(13);
    Notch(250, 100, 1);
    EXPECT_EQ(EventId.Str(), "name");
    CreateWindow(100, 60, 180, 120, true);
    DeleteWindow();
    guiloop::Step();
    EXPECT_EQ(EventId.Str(), "");
    EXPECT_EQ(list->Position, 4) << "the waiting notch went with the window change";
    // The main window goes: its tie goes with it.
    DeleteWindow();
    for (const ScrollTie& t : ScrollTies) EXPECT_EQ(t.Window, nullptr);
}

TEST_F(WheelTest, AtMostMaxScrollTiesAreasAreTied) {
    for (int i = 1; i < MaxScrollTies; ++i) TieScrollArea(across, 0, 0, 5, 5);
    EXPECT_EQ(TakeGuiError(), 0);
    TieScrollArea(across, 0, 0, 5, 5);
    EXPECT_EQ(TakeGuiError(), CreationFailed) << "one more than the table holds";
    // The deleted window frees its entries; while a creation has failed, a
    // tie does nothing.
    DeleteWindow();
    CreateWindow(0, 0, 319, 199, false);
    GuiError = CreationFailed;
    TieScrollArea(list, 0, 0, 5, 5);
    for (const ScrollTie& t : ScrollTies) EXPECT_EQ(t.Window, nullptr);
    TakeGuiError();
    CreateScrollBar("again", 300, 20, 307, 179, 1, 100, 1, 10, 1, Font5x7(), true, 0, 0);
    for (int i = 0; i < MaxScrollTies; ++i) TieScrollArea(TopWindow->ScrollBars, 0, 0, 5, 5);
    EXPECT_EQ(TakeGuiError(), 0);
}

TEST_F(WheelTest, WithoutADriverThereIsNoWheel) {
    mousedrv::EnableDriver(false);
    mouse::MouseReset();
    EXPECT_FALSE(mouse::MouseWheelPresent);
    Notch(303, 100, 1);
    EXPECT_EQ(EventId.Str(), "");
    EXPECT_EQ(list->Position, 1);
    mousedrv::EnableDriver(true);
}

}  // namespace
