// The dispatcher as a state machine, driven through the mouse driver's host
// side, the BIOS keyboard buffer and the virtual clock. Each case is a list
// of steps; a step is some input followed by one pass of a modal loop, and
// what the toolkit state must be afterwards.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gui/gui.h"
#include "gui/internal.h"
#include "platform/pc/bios.h"
#include "platform/pc/scancodes.h"
#include "tests/support/guiloop.h"

using namespace gui;
using guiloop::Font5x7;

namespace {

// Input of one step, tokens separated by spaces:
//   M<x>,<y> move   D/U left down/up   R/r right down/up   K<c> character key
//   E Enter  X Esc  T Tab  S<n> extended key with scan code n
//   W<n> let n ticks pass   @<t> set the tick counter   N no dispatch this step
struct Step {
    // Only the pointer is stored, so a string built at run time has to outlive the Run call that
    // reads it. An empty string means no new input, followed by one ordinary dispatch.
    const char* input;
    const char* event = nullptr;    // EventId; "" = empty; nullptr = not checked
    int state = -1;                 // MouseBtnState[0]
    int clicks = -1;                // ClickCount[0]
    const char* active = nullptr;   // ActivePrompt's id, "-" = none
    const char* pressed = nullptr;  // PressedButton's id, "-" = none
    // The null pointers behind active and pressed print as "-", but PendingId is itself a string,
    // so "nothing pending" is written "" here.
    const char* pending = nullptr;  // PendingId
    // For this and the other int fields a negative value skips the check, so 0 is a real
    // expectation: keyChar 0 demands that no character is left for the caller.
    int keyChar = -1, scanCode = -1;
    // 1 expects true and 0 expects false.
    int entered = -1;            // PromptEntered
    int position = -1;           // the scroll bar's Position
    int caret = -1;              // CaretPos
    const char* text = nullptr;  // the first prompt's text
};

// One script, run from a freshly built window. Its steps share toolkit state, so a step may rely
// on what the earlier ones left, such as a button still held down or a focused prompt.
struct Case {
    const char* name;
    const char* focus;  // prompt focused before the first step, or nullptr
    std::vector<Step> steps;
};

// Fixture that interprets the tables: Build makes the known window, Apply turns a step's tokens
// into input, and Run dispatches once per step and compares the toolkit's globals with the fields
// the step filled in.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override { Build(); }
    // Deletes one window, so a test has to end with just the sample window open. DeleteWindow with
    // none left ends the whole program through the error box.
    void TearDown() override { DeleteWindow(); }

    // A fresh toolkit with the sample window, the clock at tick 1000.
    void Build() {
        guiloop::StartGui();
        // The clock is set before GuiInit, so the toolkit starts up at a known tick and the tests
        // can count delays and click gaps from 1000.
        guiloop::SetTick(1000);
        GuiInit();
        CreateWindow(0, 0, 319, 199, false);
        CreateButton("ok", 10, 10, 0, 0, "Ok", 1, Font5x7(), 0, 4, false, 0, 0);        // 10,10..21,18, Alt+O
        CreateButton("rep", 40, 10, 0, 0, "+", 0, Font5x7(), 0, 4, true, 4, 1);         // 40,10..46,18
        // Given zero sizes, a button takes its caption's 5-pixel cells plus one pixel on each
        // side: "Ok" is 2 * 5 + 2 = 12 wide, hence 10..21, and "None" is 22 wide, 60..81. The
        // tests' x of 62 relies on that.
        CreateButton("plain", 60, 10, 0, 0, "None", 0, Font5x7(), 0, 4, false, 0, 0);   // no hot key
        CreatePrompt("first", 10, 40, 10, 20, AcceptAny, CharSet{}, "abc", Font5x7());  // 10,40..61,48
        CreatePrompt("second", 10, 60, 10, 20, AcceptAny, CharSet{}, "", Font5x7());
        CreatePrompt("third", 10, 80, 10, 20, AcceptAny, CharSet{}, "", Font5x7());
        // Positions run from 1 to 100 with a page of 10, so the last page starts at 91. The
        // trailing 2 and 1 are the arrows' repeat delay and rate in ticks.
        CreateScrollBar("bar", 300, 20, 307, 179, 1, 100, 1, 10, 1, Font5x7(), true, 2, 1);
        // Checked before the pointers are fetched, so a control that failed to build shows up here
        // and not as a puzzling mismatch in a later step.
        ASSERT_EQ(TakeGuiError(), 0);
        bar = TopWindow->ScrollBars;
        first = GetPromptPtr("first");
    }

    // Tokens act strictly from left to right, which the tables depend on: "M15,14 D M200,150"
    // presses at 15,14 and moves away afterwards, and "W5 D" lets the time pass before the press.
    // dispatch comes back true unless an N was among the tokens. Since spaces separate tokens, K
    // can't type a space.
    void Apply(const std::string& input, bool& dispatch) {
        std::istringstream in(input);
        std::string t;
        dispatch = true;
        while (in >> t) {
            char c = t[0];
            std::string arg = t.substr(1);
            if (c == 'M') {
                // stoi stops at the first character that is no digit, so for "15,14" the first
                // call yields 15 and the second, started after the comma, 14.
                int x = std::stoi(arg), y = std::stoi(arg.substr(arg.find(',') + 1));
                guiloop::MoveTo(x, y);
            } else if (c == 'D')
                guiloop::Press(0);
            else if (c == 'U')
                guiloop::Release(0);
            else if (c == 'R')
                guiloop::Press(1);
            else if (c == 'r')
                guiloop::Release(1);
            else if (c == 'K')
                guiloop::Key(static_cast<uint8_t>(arg[0]));
            else if (c == 'E')
                guiloop::Key(13);
            else if (c == 'X')
                guiloop::Key(27);
            else if (c == 'T')
                guiloop::Key(9);
            else if (c == 'S')
                guiloop::ExtKey(static_cast<uint8_t>(std::stoi(arg)));
            else if (c == 'W')
                guiloop::PassTicks(static_cast<uint32_t>(std::stoi(arg)));
            else if (c == '@')
                guiloop::SetTick(static_cast<uint32_t>(std::stoul(arg)));
            else if (c == 'N')
                dispatch = false;
            else
                FAIL() << "bad token " << t;
        }
    }

    // Plays one case. The checks are EXPECTs, so a mismatch is reported with its step number and
    // input and the remaining steps still run, which shows how far the state has drifted.
    void Run(const Case& c) {
        SCOPED_TRACE(c.name);
        // SetUp or the previous Run left a sample window open. Deleting it before Build keeps
        // exactly one open and drops any focus, text or scroll position the last case changed.
        DeleteWindow();
        Build();
        // Focusing goes straight to the toolkit with no dispatch, so the first step's checks see
        // the first pass. The caret starts in front of the text: typing x and y into "abc" gives
        // "xyabc".
        if (c.focus) FocusPrompt(GetPromptPtr(c.focus));
        int n = 0;
        for (const Step& s : c.steps) {
            ++n;
            std::string where = "step " + std::to_string(n) + " \"" + s.input + "\"";
            bool dispatch;
            Apply(s.input, dispatch);
            // With N the input stays queued for a later step, but the checks below still run
            // against the unchanged state.
            if (dispatch) guiloop::Step();
            // This tests the pointer, not the contents, so "" does get compared and demands that
            // the pass reported no event.
            if (s.event) {
                EXPECT_EQ(EventId.Str(), s.event) << where;
            }
            if (s.state >= 0) {
                EXPECT_EQ(MouseBtnState[0], s.state) << where;
            }
            if (s.clicks >= 0) {
                EXPECT_EQ(ClickCount[0], s.clicks) << where;
            }
            if (s.active) {
                EXPECT_EQ(ActivePrompt ? ActivePrompt->Id.Str() : "-", s.active) << where;
            }
            if (s.pressed) {
                EXPECT_EQ(PressedButton ? PressedButton->Id.Str() : "-", s.pressed) << where;
            }
            if (s.pending) {
                EXPECT_EQ(PendingId.Str(), s.pending) << where;
            }
            if (s.keyChar >= 0) {
                EXPECT_EQ(KeyChar, s.keyChar) << where;
            }
            if (s.scanCode >= 0) {
                EXPECT_EQ(ScanCode, s.scanCode) << where;
            }
            if (s.entered >= 0) {
                EXPECT_EQ(PromptEntered, s.entered == 1) << where;
            }
            if (s.position >= 0) {
                EXPECT_EQ(bar->Position, s.position) << where;
            }
            if (s.caret >= 0) {
                EXPECT_EQ(CaretPos, s.caret) << where;
            }
            if (s.text) {
                EXPECT_EQ(first->Text.Str(), s.text) << where;
            }
        }
    }

    // Build fetches both pointers anew, because Run replaces the window and its controls before
    // each case.
    ScrollBarRec* bar = nullptr;
    PromptRec* first = nullptr;
};

// The left button's state runs 0 idle, 1 just pressed, 2 held, 3 just released; 1 and 3 last a
// single pass. An ordinary button becomes PressedButton in state 1 and keeps that role while the
// pointer is elsewhere; where the release happens decides whether its id is reported, in the same
// pass as state 3.
TEST_F(DispatchTest, MouseOnButtons) {
    const Case cases[] = {
        {"an ordinary button fires at the release over it",
         nullptr,
         {{.input = "M15,14 D", .event = "", .state = 1, .clicks = 1, .pressed = "ok"},
          {.input = "", .event = "", .state = 2, .pressed = "ok"},
          {.input = "U", .event = "ok", .state = 3, .pressed = "-"},
          {.input = "", .event = "", .state = 0}}},
        {"moving off before the release cancels",
         nullptr,
         {{.input = "M15,14 D", .pressed = "ok"},
          {.input = "M100,100", .event = "", .state = 2, .pressed = "ok"},
          {.input = "U", .event = "", .state = 3, .pressed = "-"}}},
        {"moving back on before the release fires",
         nullptr,
         {{.input = "M15,14 D"},
          {.input = "M100,100"},
          {.input = "M16,15", .event = ""},
          {.input = "U", .event = "ok"}}},
        {"the press and release positions are the driver's, not the pointer's now",
         nullptr,
         {{.input = "M15,14 D M200,150", .pressed = "ok"}, {.input = "M15,14 U M200,150", .event = "ok"}}},
        {"a press and release between two dispatches is not seen",
         nullptr,
         {{.input = "M15,14 D U", .event = "", .state = 0, .pressed = "-"}}},
        {"a press on nothing only leaves the state for the caller",
         nullptr,
         {{.input = "M150,150 D", .event = "", .state = 1, .active = "-", .pressed = "-"},
          {.input = "U", .event = "", .state = 3}}},
        {"the right button never touches controls",
         nullptr,
         {{.input = "M15,14 R", .event = "", .state = 0, .pressed = "-"}, {.input = "r", .event = ""}}},
    };
    // Run rebuilds the window each time, so the cases don't depend on their order.
    for (const Case& c : cases) Run(c);
}

TEST_F(DispatchTest, AutoRepeatButtonFiresAtThePressThenAfterTheDelayThenEveryTick) {
    // Pressed at tick 1000, the button fires at once, stays silent at 1003, then fires at 1004,
    // 1005 and 1006. At 1007 the pointer is off it and nothing is reported, yet 1008 fires again
    // with no new delay. The release itself reports nothing, unlike that of an ordinary button.
    Run({"repeat 4 then 1",
         nullptr,
         {{.input = "M43,14 D", .event = "rep", .pressed = "rep"},
          {.input = "", .event = ""},
          {.input = "W3", .event = ""},
          {.input = "W1", .event = "rep"},
          {.input = "", .event = ""},
          {.input = "W1", .event = "rep"},
          {.input = "W1", .event = "rep"},
          {.input = "M100,100 W1", .event = ""},  // due, but the pointer is off the button
          {.input = "M43,14 W1", .event = "rep"},
          {.input = "U", .event = "", .pressed = "-"},
          {.input = "W1", .event = ""}}});
}

// The BIOS tick counter ends its day at 1573039 and restarts at 0. A due time kept as the plain
// sum 1573038 + 4 = 1573042 would never be reached, so the repeat has to be reckoned modulo the
// day's 1573040 ticks.
TEST_F(DispatchTest, AutoRepeatTimingAcrossMidnight) {
    // Pressed 2 ticks before midnight with a delay of 4: the first repeat is due at tick 2.
    Run({"repeat across the wrap",
         nullptr,
         {{.input = "@1573038 M43,14 D", .event = "rep"},
          {.input = "@1573039", .event = ""},
          {.input = "@0", .event = ""},
          {.input = "@1", .event = ""},
          {.input = "@2", .event = "rep"},
          {.input = "@3", .event = "rep"},
          {.input = "U", .event = ""}}});
}

// An arrow's id is the bar's name padded to seven characters plus 1 for up or 2 for down; it shows
// in PressedButton, while EventId gets the plain "bar" at the release. On the track, y 100 is 72
// pixels into 144, halfway between 1 and 91, hence 46. A drag past either end stops at 91 or 1.
TEST_F(DispatchTest, ScrollBarArrowsAndTrack) {
    // Inc arrow at 300,172..307,180; track 28..171 (TrackLen 144).
    const Case cases[] = {
        {"an arrow steps at the press, repeats while held, reports the bar at the release",
         nullptr,
         {{.input = "M303,175 D", .event = "", .pressed = "bar    2", .position = 2},
          {.input = "", .position = 2},
          {.input = "W2", .position = 3},
          {.input = "W1", .position = 4},
          {.input = "U", .event = "bar", .pressed = "-", .position = 4},
          {.input = "W2", .event = "", .position = 4}}},
        {"the up arrow at the first page does nothing but still reports the bar",
         nullptr,
         {{.input = "M303,22 D", .event = "", .pressed = "bar    1", .position = 1},
          {.input = "U", .event = "bar"}}},
        {"a press on the track jumps, a drag follows, the release reports once",
         nullptr,
         {{.input = "M303,100 D", .event = "", .pressed = "-", .position = 46},
          {.input = "M303,199", .event = "", .position = 91},
          {.input = "M303,0 U", .event = "bar", .position = 1},
          {.input = "", .event = ""}}},
    };
    for (const Case& c : cases) Run(c);
}

// A key the toolkit uses for a prompt is cleared to 0, and one it has no use for stays in KeyChar
// or ScanCode for the caller. A pass reports one id, so a hot key pressed inside a prompt needs
// two: the first reports the prompt being left and parks the button in PendingId, the second
// delivers it. A press made before that second pass isn't lost but appears as state 1 in the one
// after.
TEST_F(DispatchTest, KeysAndFocus) {
    // The caret counts from 1, so after "abc" it is 4. The click at x 27 lands there too: the text
    // starts at 11 and (27 - 11) / 5 = 3 whole cells lie before it.
    const Case cases[] = {
        {"Enter without a prompt stays for the caller",
         nullptr,
         {{.input = "E", .event = "", .keyChar = 13}}},
        {"Enter in a prompt is consumed and reported",
         "first",
         {{.input = "E", .event = "first", .active = "-", .keyChar = 0, .entered = 1}}},
        {"Esc restores the text and reports nothing",
         "first",
         {{.input = "Kx"},
          {.input = "Ky", .text = "xyabc"},
          {.input = "X", .event = "", .active = "-", .keyChar = 0, .text = "abc"}}},
        {"Tab visits prompts in creation order and wraps",
         "first",
         {{.input = "T", .event = "first", .active = "second", .keyChar = 0, .entered = 0, .caret = 1},
          {.input = "S80", .event = "second", .active = "third", .scanCode = 0},
          {.input = "T", .event = "third", .active = "first"}}},
        {"Shift-Tab and Up go the other way",
         "first",
         {{.input = "S15", .event = "first", .active = "third", .scanCode = 0},
          {.input = "S72", .event = "third", .active = "second", .scanCode = 0}}},
        {"a hot key fires its button one dispatch later, after the prompt reports",
         "first",
         {{.input = "S24", .event = "first", .active = "-", .pending = "ok", .scanCode = 24, .entered = 0},
          {.input = "", .event = "ok", .pending = ""},
          {.input = "", .event = ""}}},
        {"the pending dispatch does nothing else, not even a press",
         nullptr,
         {{.input = "S24", .event = "", .pending = "ok"},
          {.input = "M15,14 D", .event = "ok", .state = 0, .pressed = "-"},
          {.input = "", .event = "", .state = 1, .pressed = "ok"},
          {.input = "U"}}},
        {"Alt plus an unused key leaves its scan code",
         nullptr,
         {{.input = "S44", .event = "", .pending = "", .scanCode = 44}}},
        {"keys typed while the left button is down are lost",
         "first",
         {{.input = "M150,150 D", .event = "first", .active = "-"},
          {.input = "Kz", .keyChar = 0},
          {.input = "U"},
          {.input = "", .keyChar = 0, .text = "abc"}}},
        {"a click into the focused prompt reports it and moves the caret",
         "first",
         {{.input = "M27,44 D", .event = "first", .active = "first", .caret = 4},
          {.input = "U", .event = "", .active = "first"},
          {.input = "Kq", .text = "abcq"}}},
        {"a press on an auto-repeat button reports it over the prompt's id",
         "first",
         {{.input = "M43,14 D", .event = "rep", .active = "-"}, {.input = "U"}}},
        {"editing keys reach the prompt only when idle",
         "first",
         {{.input = "S79", .scanCode = 0, .caret = 4}, {.input = "K!", .caret = 5, .text = "abc!"}}},
    };
    for (const Case& c : cases) Run(c);
}

// The limit of 5 ticks runs from the previous press, not from the first of the series: the third
// press comes at 2008, 8 ticks after the first but 3 after the second, and still counts. Over
// midnight, 1573037 to 1 is 3 ticks up to the wrap plus 1, so 4; to 5 it is 8, too long.
TEST_F(DispatchTest, ClickCounting) {
    const Case cases[] = {
        {"presses 5 ticks apart make a double click",
         nullptr,
         {{.input = "@2000 M150,150 D", .clicks = 1},
          {.input = "U"},
          {.input = "W5 D", .clicks = 2},
          {.input = "U"},
          {.input = "W3 D", .clicks = 3},
          {.input = "U"}}},
        {"presses 6 ticks apart are two single clicks",
         nullptr,
         {{.input = "@2000 M150,150 D", .clicks = 1},
          {.input = "U"},
          {.input = "W6 D", .clicks = 1},
          {.input = "U"}}},
        {"across midnight the real gap counts: 4 ticks",
         nullptr,
         {{.input = "@1573037 M150,150 D", .clicks = 1},
          {.input = "U"},
          {.input = "@1 D", .clicks = 2},
          {.input = "U"}}},
        {"across midnight the real gap counts: 8 ticks",
         nullptr,
         {{.input = "@1573037 M150,150 D", .clicks = 1},
          {.input = "U"},
          {.input = "@5 D", .clicks = 1},
          {.input = "U"}}},
    };
    for (const Case& c : cases) Run(c);
}

// Two quick presses make a double click only on the same control, or both
// on no control; a press on one control after a press elsewhere starts a
// new count however quickly it follows.
TEST_F(DispatchTest, RepeatClicksOnlyOnTheSameControl) {
    struct Pair {
        const char* name;
        const char* first;   // where the first press goes
        const char* second;  // where the second goes, 2 ticks later
        int clicks;          // ClickCount[0] at the second press
    };
    // The points rest on Build's layout: 62,14 is on "plain", y 64 falls in "second", and y 22 and
    // 175 are the bar's two arrows, which count as controls apart from its track. Within one
    // control, or on none, the distance between the presses doesn't matter.
    const Pair pairs[] = {
        {"the same button", "M15,14", "M20,17", 2},
        {"one button, then another", "M15,14", "M62,14", 1},
        {"a button, then no control", "M15,14", "M150,150", 1},
        {"no control, then a button", "M150,150", "M15,14", 1},
        {"no control twice, far apart", "M150,150", "M250,50", 2},
        {"the same prompt", "M12,44", "M50,44", 2},
        {"one prompt, then another", "M12,44", "M12,64", 1},
        {"a prompt, then no control", "M12,44", "M150,150", 1},
        {"the same arrow", "M303,175", "M303,176", 2},
        {"one arrow, then the other", "M303,22", "M303,175", 1},
        {"an arrow, then its bar's track", "M303,175", "M303,100", 1},
        {"the same bar's track", "M303,60", "M303,120", 2},
        {"an auto-repeat button, then an ordinary one", "M43,14", "M15,14", 1},
    };
    for (const Pair& p : pairs) {
        // Named strings, because the steps keep the c_str pointers until Run returns.
        const std::string first = std::string("@2000 ") + p.first + " D";
        // Two ticks are well inside the double-click limit, so the control under the pointer alone
        // decides the count. The release gets a step of its own between the presses, since the
        // dispatcher has to see the button up before it can notice a new press.
        const std::string second = std::string("W2 ") + p.second + " D";
        Run({p.name,
             nullptr,
             {{.input = first.c_str(), .clicks = 1},
              {.input = "U"},
              {.input = second.c_str(), .clicks = p.clicks},
              {.input = "U"}}});
    }
}

// A window that opens or closes between two presses changes what lies under
// the pointer: the second press is a first click, even on no control.
TEST_F(DispatchTest, AWindowOpenedOrClosedBetweenPressesEndsTheCount) {
    for (int change = 0; change < 3; ++change) {
        SCOPED_TRACE(change == 0 ? "no window change" : change == 1 ? "a window opened" : "a window closed");
        DeleteWindow();
        Build();
        // To be closed between the presses, the extra window must already be open at the first
        // one.
        if (change == 2) CreateWindow(100, 100, 200, 150, true);
        guiloop::SetTick(2000);
        // This point lies below the extra window, which ends at y 150, and on no control of the
        // sample window. Both presses therefore hit nothing, and only the change of windows can
        // break the count.
        guiloop::MoveTo(150, 180);
        guiloop::Press(0);
        guiloop::Step();
        EXPECT_EQ(ClickCount[0], 1);
        guiloop::Release(0);
        guiloop::Step();
        if (change == 1) CreateWindow(100, 100, 200, 150, true);
        if (change == 2) DeleteWindow();
        guiloop::PassTicks(2);
        guiloop::Press(0);
        guiloop::Step();
        // The run without a change must give 2; it proves that the gap and the place would have
        // made a double click, so the 1 in the other runs comes from the window.
        EXPECT_EQ(ClickCount[0], change == 0 ? 2 : 1);
        guiloop::Release(0);
        guiloop::Step();
        // Back to one open window, for the DeleteWindow at the top of the loop or in TearDown.
        if (change == 1) DeleteWindow();
    }
}

// No tick passes between start-up and the first press, so an initial "last press" time taken at
// face value could look like a recent click. The second press, at the same tick, shows that a gap
// of 0 does count.
TEST_F(DispatchTest, TheFirstPressAfterStartIsASingleClick) {
    Run({"press right after start-up",
         nullptr,
         {{.input = "M150,150 D", .clicks = 1}, {.input = "U"}, {.input = "D", .clicks = 2}}});
}

// Index 0 is the left button and 1 the right. The right one goes through 1, 2, 2, 3, 0, 0 as it is
// pressed, held and released, while presses and releases of the middle button come in between; the
// left one has to stay at 0 throughout.
TEST_F(DispatchTest, RightAndMiddleButtonsKeepTheirOwnMachines) {
    guiloop::MoveTo(150, 150);
    const int want[][2] = {{1, 0}, {2, 1}, {2, 2}, {3, 2}, {0, 3}, {0, 0}};
    const char* inputs[] = {"R", "", "", "r", "", ""};
    guiloop::Press(2);  // middle down before the first dispatch...
    for (int i = 0; i < 6; ++i) {
        bool dispatch;
        Apply(inputs[i], dispatch);
        if (i == 1) guiloop::Press(2);
        if (i == 3) guiloop::Release(2);
        guiloop::Step();
        EXPECT_EQ(MouseBtnState[1], want[i][0]) << "right, step " << i;
        (void)dispatch;
    }
    // The count outlives the release and the idle passes after it.
    EXPECT_EQ(ClickCount[1], 1);
    EXPECT_EQ(MouseBtnState[0], 0);
}

// PollKey writes both variables on each call. A plain key sets ScanCode to 0, an extended one sets
// KeyChar to 0, and an empty buffer clears both, so a caller that polls again can't mistake an old
// key for a new one.
TEST_F(DispatchTest, PollKeyTakesOneKeyAndSplitsExtendedOnes) {
    guiloop::Key('a');
    guiloop::ExtKey(bios::ScanUp);
    PollKey();
    EXPECT_EQ(KeyChar, 'a');
    EXPECT_EQ(ScanCode, 0);
    PollKey();
    EXPECT_EQ(KeyChar, 0);
    EXPECT_EQ(ScanCode, 72);
    PollKey();
    EXPECT_EQ(KeyChar, 0);
    EXPECT_EQ(ScanCode, 0);
}

}  // namespace
