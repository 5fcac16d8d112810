// The toolkit state and the window stack: start values, the sticky failure
// flag and its protocol on a small heap, background save and restore, the
// EventId carried across a window, and the hot-key lookup.
#include <gtest/gtest.h>

#include <string_view>

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/internal.h"
#include "platform/pc/bios.h"
#include "platform/pc/heap.h"
#include "platform/pc/vga.h"
#include "tests/support/guiloop.h"

using namespace gui;
using guiloop::Font5x7;

namespace {

// No TearDown closes windows: a test that opens some must delete them itself, and several then
// check that no heap block is left.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { guiloop::StartGui(); }
};

// Every field GuiInit defines, set to what no start value is, so that a
// field GuiInit forgets shows here whatever ran before.
void DirtyGuiState() {
    // The pointers set from this buffer do not lead to real records; they only have to be
    // non-null. GuiInit must therefore overwrite them without following them. The buffer is static
    // so that its address outlives this function.
    static unsigned char junk[64];
    BottomWindow = TopWindow = reinterpret_cast<WindowRec*>(junk);
    GuiError = 255;
    // 0xA5 is none of the 17 start colours in the next test's table, so a role left unset fails
    // there under its own index.
    for (uint8_t* c :
         {&ArrowTextColor, &ArrowHotKeyColor, &ButtonFaceColor, &ButtonLightColor, &ButtonShadowColor,
          &PromptTextColor, &PromptBackColor, &CaretColor, &PromptShadowColor, &PromptLightColor,
          &TrackEdgeColor, &TrackColor, &TrackFarEdgeColor, &ThumbFaceColor, &ThumbLightColor,
          &ThumbShadowColor, &TrackIdleColor})
        *c = 0xA5;
    KeyChar = 'x';
    ScanCode = 0x48;
    EventId = std::string_view("stale");
    PendingId = std::string_view("stale");
    PromptEntered = true;
    for (int b = 0; b < 3; ++b) {
        MouseBtnState[b] = 2;
        MouseBtnDown[b] = true;
        ClickCount[b] = 9;
        LastPressTime[b] = 12345;
    }
    DoubleClickTicks = 77;
    NextRepeatTime = 999;
    PressedButton = reinterpret_cast<ButtonRec*>(junk);
    ActivePrompt = reinterpret_cast<PromptRec*>(junk);
    ActiveScrollBar = reinterpret_cast<ScrollBarRec*>(junk);
    CaretPos = PrevCaretPos = 17;
    FirstVisible = 9;
    CaretShown = InsertMode = true;
    PromptUndoText = std::string_view("old text");
}

TEST_F(WindowTest, GuiInitSetsTheStartValues) {
    DirtyGuiState();
    GuiInit();
    EXPECT_EQ(TopWindow, nullptr);
    EXPECT_EQ(BottomWindow, nullptr);
    EXPECT_EQ(GuiError, 0);
    EXPECT_EQ(DoubleClickTicks, 5);
    const uint8_t scheme[] = {ArrowTextColor,    ArrowHotKeyColor, ButtonFaceColor, ButtonLightColor,
                              ButtonShadowColor, PromptTextColor,  PromptBackColor, CaretColor,
                              PromptShadowColor, PromptLightColor, TrackEdgeColor,  TrackColor,
                              TrackFarEdgeColor, ThumbFaceColor,   ThumbLightColor, ThumbShadowColor,
                              TrackIdleColor};
    // Entries pair up by position with the list above, so a new colour role must be added at the
    // same place in both. sizeof counts entries because each is one byte.
    const uint8_t expected[] = {0, 1, 7, 15, 8, 15, 0, 3, 8, 7, 1, 1, 1, 3, 11, 8, 1};
    for (size_t i = 0; i < sizeof scheme; ++i) {
        EXPECT_EQ(scheme[i], expected[i]) << "colour role " << i;
    }
    int32_t now = static_cast<int32_t>(bios::Ticks());
    for (int b = 0; b < 3; ++b) {
        // A press time 256 ticks back is far beyond the 5 ticks of DoubleClickTicks, so the first
        // press after the start cannot pair with it. The plain subtraction holds while the tick
        // count is at least 256; the next test covers the wrap.
        EXPECT_EQ(LastPressTime[b], now - 256) << "button " << b;
        EXPECT_EQ(ClickCount[b], 0);
        EXPECT_EQ(MouseBtnState[b], 0);
        EXPECT_FALSE(MouseBtnDown[b]);
    }
    EXPECT_EQ(KeyChar, 0);
    EXPECT_EQ(ScanCode, 0);
    EXPECT_TRUE(EventId.Empty());
    EXPECT_TRUE(PendingId.Empty());
    EXPECT_FALSE(PromptEntered);
    EXPECT_EQ(NextRepeatTime, 0);
    EXPECT_EQ(PressedButton, nullptr);
    EXPECT_EQ(ActivePrompt, nullptr);
    EXPECT_EQ(ActiveScrollBar, nullptr);
    EXPECT_EQ(CaretPos, 0);
    EXPECT_EQ(PrevCaretPos, 0);
    EXPECT_EQ(FirstVisible, 1);
    EXPECT_FALSE(CaretShown);
    EXPECT_FALSE(InsertMode);
    EXPECT_TRUE(PromptUndoText.Empty());
}

TEST_F(WindowTest, GuiInitJustAfterMidnightStoresAPressTimeOfTheDayBefore) {
    // Ticks 0, 100 and 255 would give -256, -156 and -1 and wrap to the end of the day, 255 to
    // TicksPerDay - 1. 256 gives exactly 0 and must not wrap.
    for (uint32_t tick : {0u, 100u, 255u, 256u}) {
        guiloop::SetTick(tick);
        DirtyGuiState();
        GuiInit();
        int32_t want = static_cast<int32_t>(tick) - 256;
        if (want < 0) want += TicksPerDay;
        EXPECT_EQ(LastPressTime[0], want) << "start at tick " << tick;
        EXPECT_GE(LastPressTime[0], 0);
        EXPECT_LT(LastPressTime[0], TicksPerDay);
    }
}

TEST_F(WindowTest, TakeGuiErrorReturnsTheFlagOnceAndClearsIt) {
    GuiError = 255;
    EXPECT_EQ(TakeGuiError(), 255);
    EXPECT_EQ(TakeGuiError(), 0);
}

TEST_F(WindowTest, SavedBackgroundIsClampedAndRestoredPixelForPixel) {
    gfx::PaintTexture(0, 0, 319, 199, 22, 6);
    std::string before = guiloop::Snapshot();
    // With true the rectangle is clipped to the screen, since only real pixels can be saved:
    // -5..400 becomes 0..319, a 320-pixel-wide image.
    CreateWindow(-5, -3, 400, 250, true);
    ASSERT_EQ(TakeGuiError(), 0);
    ASSERT_NE(TopWindow, nullptr);
    EXPECT_EQ(TopWindow->X1, 0);
    EXPECT_EQ(TopWindow->Y1, 0);
    EXPECT_EQ(TopWindow->X2, 319);
    EXPECT_EQ(TopWindow->Y2, 199);
    ASSERT_NE(TopWindow->Background, nullptr);
    EXPECT_EQ(TopWindow->Background->Width, 320);
    EXPECT_EQ(TopWindow->Background->Height, 200);
    FillArea(0, 0, 319, 199, 4);
    // The button is left for DeleteWindow to free, and the fill and the button both dirty the
    // screen, so the restore and the heap count are really exercised.
    CreateButton("b", 10, 10, 0, 0, "Drawn over", 1, Font5x7(), 0, 4, false, 0, 0);
    DeleteWindow();
    EXPECT_EQ(TopWindow, nullptr);
    EXPECT_EQ(BottomWindow, nullptr);
    EXPECT_TRUE(guiloop::Snapshot() == before) << "screen not restored";
    EXPECT_EQ(heap::BlocksInUse(), 0) << "window, button or image left on the heap";
}

TEST_F(WindowTest, WindowWithoutBackgroundKeepsCoordinatesAndLeavesItsDrawing) {
    // false keeps no image, so nothing is clipped and nothing is put back: the 9 drawn at (25, 25)
    // survives the deletion.
    CreateWindow(-5, -3, 400, 250, false);
    ASSERT_EQ(TakeGuiError(), 0);
    EXPECT_EQ(TopWindow->X1, -5);
    EXPECT_EQ(TopWindow->Y1, -3);
    EXPECT_EQ(TopWindow->X2, 400);
    EXPECT_EQ(TopWindow->Y2, 250);
    EXPECT_EQ(TopWindow->Background, nullptr);
    FillArea(20, 20, 30, 30, 9);
    DeleteWindow();
    EXPECT_EQ(vga::VideoMem[25 * 320 + 25], 9);
}

TEST_F(WindowTest, StackLinksAndOnlyTheTopGetsControls) {
    CreateWindow(0, 0, 100, 100, true);
    WindowRec* first = TopWindow;
    CreateButton("one", 5, 5, 0, 0, "One", 1, Font5x7(), 0, 4, false, 0, 0);
    CreateWindow(50, 50, 150, 150, true);
    WindowRec* second = TopWindow;
    // Controls go to whatever window is on top at the call, so "two" must not appear in the first
    // window's list, where "one" still has no Next.
    CreateButton("two", 60, 60, 0, 0, "Two", 1, Font5x7(), 0, 4, false, 0, 0);
    ASSERT_EQ(TakeGuiError(), 0);
    EXPECT_EQ(BottomWindow, first);
    EXPECT_EQ(first->Above, second);
    EXPECT_EQ(second->Below, first);
    EXPECT_EQ(second->Above, nullptr);
    EXPECT_EQ(first->Below, nullptr);
    EXPECT_TRUE(first->Buttons->Id == "one");
    EXPECT_TRUE(second->Buttons->Id == "two");
    EXPECT_EQ(first->Buttons->Next, nullptr);
    DeleteWindow();
    EXPECT_EQ(TopWindow, first);
    EXPECT_EQ(first->Above, nullptr);
    DeleteWindow();
    EXPECT_EQ(heap::BlocksInUse(), 0);
}

TEST_F(WindowTest, AFocusedPromptReportsWhenAWindowOpensAndItsIdComesBack) {
    CreateWindow(0, 0, 319, 199, true);
    CreatePrompt("name", 10, 10, 10, 20, AcceptAny, CharSet{}, "abc", Font5x7());
    FocusPrompt(GetPromptPtr("name"));
    // Cleared so that "name" can only come from the opening window taking the focus. That report
    // has to happen before CreateWindow saves EventId, or SavedEventId would be empty.
    EventId.Clear();
    CreateWindow(100, 100, 200, 150, true);
    ASSERT_EQ(TakeGuiError(), 0);
    EXPECT_TRUE(EventId == "name");
    EXPECT_TRUE(TopWindow->SavedEventId == "name");
    EXPECT_EQ(ActivePrompt, nullptr);
    EventId = "other";
    DeleteWindow();
    EXPECT_TRUE(EventId == "name");
    DeleteWindow();
}

TEST_F(WindowTest, DeleteWindowDropsFocusAndCaptureSilently) {
    CreateWindow(0, 0, 319, 199, false);
    CreateButton("b", 10, 10, 0, 0, "B", 1, Font5x7(), 0, 4, false, 0, 0);
    CreatePrompt("p", 10, 30, 10, 20, AcceptAny, CharSet{}, "", Font5x7());
    // Set directly, so no press or focus handling runs. The records go with the window, so
    // DeleteWindow must null these pointers; the prompt must not report either, and EventId ends
    // as "saved", not "p".
    PressedButton = TopWindow->Buttons;
    ActivePrompt = TopWindow->Prompts;
    EventId = "before";
    TopWindow->SavedEventId = "saved";
    DeleteWindow();
    EXPECT_EQ(PressedButton, nullptr);
    EXPECT_EQ(ActivePrompt, nullptr);
    EXPECT_EQ(ActiveScrollBar, nullptr);
    EXPECT_TRUE(EventId == "saved");
}

TEST_F(WindowTest, FindHotKeyButtonPicksTheNewestOfTwins) {
    CreateWindow(0, 0, 319, 199, false);
    // 30 and 16 are the PC scan codes of A and Q. The number after each caption is the hot
    // letter's place, counted from 1, and 0 means none.
    EXPECT_EQ(FindHotKeyButton(30), nullptr) << "no buttons";
    CreateButton("old", 10, 10, 0, 0, "Apply", 1, Font5x7(), 0, 4, false, 0, 0);
    CreateButton("new", 10, 30, 0, 0, "About", 1, Font5x7(), 0, 4, false, 0, 0);
    CreateButton("none", 10, 50, 0, 0, "Quit", 0, Font5x7(), 0, 4, false, 0, 0);
    ASSERT_NE(FindHotKeyButton(30), nullptr);
    EXPECT_TRUE(FindHotKeyButton(30)->Id == "new");
    EXPECT_EQ(FindHotKeyButton(16), nullptr) << "Quit has no hot key";
    DeleteWindow();
}

// [SECTION] Creation failures on a small heap

class SmallHeapTest : public ::testing::Test {
protected:
    void SetUp() override { guiloop::StartGui(1); }  // 1 KiB: a window fits, its background does not
};

TEST_F(SmallHeapTest, NoMemoryForTheBackgroundPushesNoWindow) {
    // The background needs 64000 bytes for its pixels, far over the 1024 of this heap. GuiError is
    // read directly below, not taken, so that the flag stays up for the next call.
    CreateWindow(0, 0, 319, 199, true);
    EXPECT_EQ(GuiError, 255);
    EXPECT_EQ(TopWindow, nullptr);
    EXPECT_EQ(heap::BlocksInUse(), 0) << "the window record must be given back";
    // While the flag stands every creation is ignored, even one that would fit.
    CreateWindow(0, 0, 10, 10, false);
    EXPECT_EQ(TopWindow, nullptr);
    EXPECT_EQ(TakeGuiError(), 255);
    EXPECT_EQ(TakeGuiError(), 0);
    CreateWindow(0, 0, 10, 10, false);
    EXPECT_NE(TopWindow, nullptr);
    EXPECT_EQ(TakeGuiError(), 0);
    DeleteWindow();
}

TEST_F(SmallHeapTest, NoMemoryForTheRecordPushesNoWindow) {
    void* hog = heap::GetMem(static_cast<uint32_t>(heap::MaxAvail()));
    ASSERT_NE(hog, nullptr);
    CreateWindow(0, 0, 10, 10, false);
    EXPECT_EQ(TakeGuiError(), 255);
    EXPECT_EQ(TopWindow, nullptr);
    // FreeMem needs the size as well; 1024 is the whole heap, which MaxAvail returned because
    // nothing else was allocated.
    heap::FreeMem(hog, 1024);
}

// Rounds up to whole 8-byte units: 1 and 8 give 8, 9 gives 16. The block sizes added up below have
// to match what the heap really takes.
uint32_t Rounded(size_t n) {
    return static_cast<uint32_t>((n + 7) / 8 * 8);
}

TEST_F(SmallHeapTest, AFailedControlIsMissingAndLaterOnesAreIgnoredUntilTaken) {
    CreateWindow(0, 0, 319, 199, false);
    ASSERT_EQ(TakeGuiError(), 0);
    uint32_t free = static_cast<uint32_t>(heap::MaxAvail());
    void* hog = heap::GetMem(free);
    CreateButton("b", 10, 10, 0, 0, "B", 1, Font5x7(), 0, 4, false, 0, 0);
    EXPECT_EQ(GuiError, 255);
    EXPECT_EQ(TopWindow->Buttons, nullptr);
    heap::FreeMem(hog, free);
    // Room again, but the flag stands until the caller takes it.
    CreatePrompt("p", 10, 30, 5, 10, AcceptAny, CharSet{}, "", Font5x7());
    CreateScrollBar("s", 300, 0, 307, 100, 1, 10, 1, 5, 1, Font5x7(), true, 0, 0);
    EXPECT_EQ(TopWindow->Prompts, nullptr);
    EXPECT_EQ(TopWindow->ScrollBars, nullptr);
    EXPECT_EQ(TakeGuiError(), 255);
    CreatePrompt("p", 10, 30, 5, 10, AcceptAny, CharSet{}, "", Font5x7());
    EXPECT_NE(TopWindow->Prompts, nullptr);
    EXPECT_EQ(TakeGuiError(), 0);
    DeleteWindow();
    EXPECT_EQ(heap::BlocksInUse(), 0);
}

TEST_F(SmallHeapTest, AScrollBarWhoseSecondArrowFailsHasNoStrayArrowPointer) {
    CreateWindow(0, 0, 319, 199, false);
    // Fills the button list, so that an arrow pointer copied from its head without looking at the
    // failure would not be null.
    CreateButton("ok", 10, 10, 0, 0, "Ok", 1, Font5x7(), 0, 4, false, 0, 0);
    ASSERT_EQ(TakeGuiError(), 0);
    // Exactly one bar record and one arrow fit: the bar and DecButton are created, and IncButton
    // fails.
    uint32_t room = Rounded(sizeof(ScrollBarRec)) + Rounded(sizeof(ButtonRec));
    uint32_t free = static_cast<uint32_t>(heap::MaxAvail());
    ASSERT_GT(free, room);
    void* hog = heap::GetMem(free - room);
    ASSERT_NE(hog, nullptr);
    CreateScrollBar("bar", 300, 0, 307, 100, 1, 50, 1, 5, 1, Font5x7(), true, 0, 0);
    EXPECT_EQ(TakeGuiError(), 255);
    // Despite the reported failure the bar stays linked in the window, so dispatching and
    // DeleteWindow have to cope with a null IncButton.
    ScrollBarRec* s = TopWindow->ScrollBars;
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->DecButton, nullptr);
    EXPECT_EQ(s->IncButton, nullptr) << "must not name the Ok button";
    // A press where the missing arrow would be is a press on the bar.
    guiloop::MoveTo(303, 96);
    // On an 8-wide bar from 0 to 100 the lower arrow would cover rows 93..100, and row 96 lies
    // among them.
    guiloop::Press();
    guiloop::Step();
    EXPECT_EQ(ActiveScrollBar, s);
    EXPECT_EQ(PressedButton, nullptr);
    guiloop::Release();
    guiloop::Step();
    EXPECT_TRUE(EventId == "bar");
    heap::FreeMem(hog, free - room);
    DeleteWindow();
    EXPECT_EQ(heap::BlocksInUse(), 0);
}

}  // namespace

namespace {

using WindowDeathTest = WindowTest;

// A suite name ending in DeathTest makes GoogleTest run it before other suites, and EXPECT_EXIT
// evaluates the call in a child process, so the exit with code 1 does not end this run.
TEST_F(WindowDeathTest, DispatchingWithoutAWindowIsCaughtByTheCheck) {
    EXPECT_EXIT(DispatchEvents(), testing::ExitedWithCode(1),
                "toolkit check failed at .*TopWindow|w != nullptr");
}

}  // namespace
