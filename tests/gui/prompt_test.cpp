// Text prompts: the frame, editing keys in insert and overwrite mode, the
// typing filters with their upper-casing, horizontal scrolling, the caret
// as an XOR bar or block, placement by the mouse, and long random key
// streams that must keep every bound and draw only inside the field.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/internal.h"
#include "platform/pc/bios.h"
#include "platform/pc/scancodes.h"
#include "platform/pc/vga.h"
#include "tests/support/guiloop.h"
#include "tests/support/screentext.h"

using namespace gui;
using guiloop::Font5x7;

namespace {

// Each test builds prompts in a full-screen window, feeds them keys or mouse moves one dispatcher
// step at a time, and then compares the toolkit's global state and the raw screen pixels with
// expected values. Keys and button presses are queued first and take effect at the next Step, so a
// check belongs after that call. Caret and view positions count characters from 1, while cells on
// the screen count from 0. Focus, caret, view and key state are globals shared by the prompts,
// which is why loops over several cases release the focus before building the next prompt.
constexpr uint8_t Home = bios::ScanHome, End = bios::ScanEnd, Left = bios::ScanLeft, Right = bios::ScanRight;
constexpr uint8_t Del = bios::ScanDelete, Ins = bios::ScanInsert;
constexpr uint8_t Backspace = 8;

// Reads video memory directly at one byte per pixel, so (20,30) is offset 30 * 320 + 20 = 9620.
// There is no range check: x must stay in 0..319 and y in 0..199.
uint8_t Px(int x, int y) {
    return vga::VideoMem[y * 320 + x];
}

class PromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiloop::StartGui();
        // Colour 2 is the known backdrop: the frame test compares the screen with 64000 bytes of 2
        // to find stray pixels.
        FillArea(0, 0, 319, 199, 2);
        CreateWindow(0, 0, 319, 199, false);
    }
    void TearDown() override { DeleteWindow(); }

    // Puts the prompt's top left corner at 20,30 and returns the head of the window's list, which
    // works because a new prompt goes to the front. Prompts from earlier calls stay in the window
    // at the same place, often with the same id, so use the returned pointer rather than a lookup
    // by id.
    PromptRec* Make(const char* text, uint8_t width, uint8_t maxLen, uint8_t accept = AcceptAny,
                    const char* id = "p") {
        CreatePrompt(id, 20, 30, width, maxLen, accept, CharSet{}, text, Font5x7());
        EXPECT_EQ(TakeGuiError(), 0);
        return TopWindow->Prompts;
    }
    // One key through the dispatcher, the clock held in the caret's visible phase.
    void Type(uint8_t ch, uint8_t scan = 0) {
        guiloop::SetTick(4000);
        // A character of 0 means an extended key, so the scan code counts just when ch is 0.
        if (ch)
            guiloop::Key(ch);
        else
            guiloop::ExtKey(scan);
        guiloop::Step();
    }
    void TypeText(const char* s) {
        for (; *s; ++s) Type(static_cast<uint8_t>(*s));
    }
};

// The shown cells, read with the caret XORed out of the picture (text and
// background colours XORed with the caret colour occur nowhere else).
std::string Shown(const PromptRec* p) {
    std::string screen = guiloop::Snapshot();
    for (char& c : screen) {
        uint8_t v = static_cast<uint8_t>(c);
        // XOR undoes itself: text colour 15 under caret colour 3 shows as 12, and 12 ^ 3 gives 15
        // again. Without this the glyph under the caret would match nothing in the font, as the
        // reader looks for exact text pixels.
        if (v == (PromptTextColor ^ CaretColor) || v == (PromptBackColor ^ CaretColor))
            c = static_cast<char>(v ^ CaretColor);
    }
    auto* px = reinterpret_cast<const uint8_t*>(screen.data());
    return screentext::ReadText(px, p->X1 + 1, p->Y1 + 1, p->Width, p->Font, PromptTextColor);
}

TEST_F(PromptTest, FrameEnclosesWidthCellsAndTextIsDrawn) {
    PromptRec* p = Make("HELLO", 12, 79);
    // The cells lie between two one-pixel frame lines: 12 cells of 5 pixels from x 20 put the
    // right line at 81, and 7 rows from y 30 put the bottom line at 38.
    EXPECT_EQ(p->X2, 20 + 12 * 5 + 1);
    EXPECT_EQ(p->Y2, 30 + 7 + 1);
    // The loop bounds settle who owns the corners: the shadow takes the top right and bottom left
    // ones, so the light lines start one pixel later, at x 21 and y 31.
    for (int x = 20; x <= 81; ++x) {
        EXPECT_EQ(Px(x, 30), PromptShadowColor) << "top x " << x;
    }
    for (int y = 31; y <= 38; ++y) {
        EXPECT_EQ(Px(20, y), PromptShadowColor) << "left y " << y;
    }
    for (int x = 21; x <= 81; ++x) {
        EXPECT_EQ(Px(x, 38), PromptLightColor) << "bottom x " << x;
    }
    for (int y = 31; y <= 37; ++y) {
        EXPECT_EQ(Px(81, y), PromptLightColor) << "right y " << y;
    }
    EXPECT_EQ(Shown(p), "HELLO       ");
    EXPECT_EQ(guiloop::ChangedOutside(guiloop::Snapshot(), std::string(64000, 2), 20, 30, 81, 38), 0);
    // A width below 3 is raised to 3, which moves the right line to x 36.
    PromptRec* narrow = Make("", 1, 10, AcceptAny, "n");
    EXPECT_EQ(narrow->Width, 3);
    EXPECT_EQ(narrow->X2, 20 + 3 * 5 + 1);
    // The initial text is cut to maxLen, here 4, even though five cells would fit.
    PromptRec* cut = Make("ABCDEFGH", 5, 4, AcceptAny, "c");
    EXPECT_TRUE(cut->Text == "ABCD");
}

// One row of the editing table. wantCaret and wantFirst are positions counted from 1. wantKeyChar
// is 0 when the prompt consumed the key; a refused key stays in KeyChar for the caller, after any
// upper-casing, so 'q' under AcceptUpper alone is left as 'Q'.
struct EditCase {
    const char* name;
    const char* text;
    uint8_t width, maxLen, accept;
    std::vector<std::pair<uint8_t, uint8_t>> keys;  // (character, scan code)
    const char* wantText;
    int wantCaret, wantFirst;
    const char* wantShown;  // nullptr: not checked
    uint8_t wantKeyChar;    // KeyChar after the last key
};

TEST_F(PromptTest, EditingKeysTable) {
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    // The table keeps bare pointers into these strings, so they must be declared before it and
    // outlive it.
    const std::string full79(79, 'x');
    const std::string last79 = std::string(78, 'x') + "Z";
    // The view follows the caret so that it sits in the last cell at most. With 20 characters and
    // 12 cells, End puts the caret at 21 and the first visible character at 21 - 12 + 1 = 10,
    // giving J to T and one blank cell. A text already at maxLen has no place after its end: with
    // 79 of 79 the caret stops at 79 and the view starts at 68.
    const EditCase cases[] = {
        {"End shows the tail with an empty last cell",
         "ABCDEFGHIJKLMNOPQRST",
         12,
         79,
         AcceptAny,
         {{0, End}},
         "ABCDEFGHIJKLMNOPQRST",
         21,
         10,
         "JKLMNOPQRST ",
         0},
        {"Home after End shows the start",
         "ABCDEFGHIJKLMNOPQRST",
         12,
         79,
         AcceptAny,
         {{0, End}, {0, Home}},
         "ABCDEFGHIJKLMNOPQRST",
         1,
         1,
         "ABCDEFGHIJKL",
         0},
        {"End and Right stop on the last character of a full text",
         full79.c_str(),
         12,
         79,
         AcceptAny,
         {{0, End}, {0, Right}},
         full79.c_str(),
         79,
         68,
         nullptr,
         0},
        {"overwrite at the last position replaces it",
         full79.c_str(),
         12,
         79,
         AcceptAny,
         {{0, End}, {0, Ins}, {'Z', 0}},
         last79.c_str(),
         79,
         68,
         nullptr,
         0},
        {"insert into a full text is ignored but consumed",
         "ABC",
         5,
         3,
         AcceptAny,
         {{'Z', 0}},
         "ABC",
         1,
         1,
         nullptr,
         0},
        {"Backspace at position 1 is consumed",
         "ABC",
         5,
         10,
         AcceptAny,
         {{Backspace, 0}},
         "ABC",
         1,
         1,
         "ABC  ",
         0},
        {"Delete at the end does nothing",
         "ABC",
         5,
         10,
         AcceptAny,
         {{0, End}, {0, Del}},
         "ABC",
         4,
         1,
         "ABC  ",
         0},
        {"Delete under the caret", "ABC", 5, 10, AcceptAny, {{0, Right}, {0, Del}}, "AC", 2, 1, "AC   ", 0},
        {"Backspace in a scrolled field moves the view right",
         "ABCDEFGHIJKLMNOPQRST",
         12,
         79,
         AcceptAny,
         {{0, End}, {Backspace, 0}},
         "ABCDEFGHIJKLMNOPQRS",
         20,
         9,
         "IJKLMNOPQRS ",
         0},
        {"insert in the middle", "AC", 5, 10, AcceptAny, {{0, Right}, {'B', 0}}, "ABC", 3, 1, "ABC  ", 0},
        {"overwrite past the end appends",
         "AB",
         5,
         10,
         AcceptAny,
         {{0, Ins}, {0, End}, {'C', 0}, {0, Home}, {'x', 0}},
         "xBC",
         2,
         1,
         "xBC  ",
         0},
        {"Left stops at 1", "AB", 5, 10, AcceptAny, {{0, Left}, {0, Left}}, "AB", 1, 1, nullptr, 0},
        {"typing scrolls the view by one cell",
         "",
         3,
         10,
         AcceptAny,
         {{'a', 0}, {'b', 0}, {'c', 0}},
         "abc",
         4,
         2,
         "bc ",
         0},
        {"path filter upper-cases letters",
         "",
         10,
         79,
         AcceptPath | AcceptWild,
         {{'a', 0}, {':', 0}, {'\\', 0}, {'*', 0}, {'?', 0}},
         "A:\\*?",
         6,
         1,
         nullptr,
         0},
        {"path filter refuses space and leaves it",
         "",
         10,
         79,
         AcceptPath | AcceptWild,
         {{' ', 0}},
         "",
         1,
         1,
         nullptr,
         ' '},
        {"refused plus", "", 10, 79, AcceptPath | AcceptWild, {{'+', 0}}, "", 1, 1, nullptr, '+'},
        {"refused semicolon", "", 10, 79, AcceptPath | AcceptWild, {{';', 0}}, "", 1, 1, nullptr, ';'},
        {"upper alone upper-cases and then refuses",
         "",
         10,
         79,
         AcceptUpper,
         {{'q', 0}},
         "",
         1,
         1,
         nullptr,
         'Q'},
        {"upper with letters", "", 10, 79, AcceptUpper | AcceptLetters, {{'q', 0}}, "Q", 2, 1, nullptr, 0},
        {"letters keep their case", "", 10, 79, AcceptLetters, {{'q', 0}}, "q", 2, 1, nullptr, 0},
        {"MaxLen 0 keeps nothing and a valid caret",
         "",
         5,
         0,
         AcceptAny,
         {{'a', 0}, {0, End}, {0, Ins}, {'b', 0}, {0, Right}},
         "",
         1,
         1,
         "     ",
         0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        PromptRec* p = Make(c.text, c.width, c.maxLen, c.accept);
        // Focusing has to bring back insert mode. The row after the overwrite one depends on it:
        // with overwrite still on, Z would turn ABC into ZBC instead of being ignored.
        FocusPrompt(p);
        for (auto [ch, scan] : c.keys) Type(ch, scan);
        EXPECT_EQ(p->Text.Str(), c.wantText);
        EXPECT_EQ(CaretPos, c.wantCaret);
        EXPECT_EQ(FirstVisible, c.wantFirst);
        // The null test must come first, since a string cannot be compared with a null pointer.
        if (c.wantShown) {
            EXPECT_EQ(Shown(p), c.wantShown);
        }
        EXPECT_EQ(KeyChar, c.wantKeyChar);
        EXPECT_EQ(ScanCode, 0);
        ReleaseFocus();
    }
}

TEST_F(PromptTest, FilterClasses) {
    // Asks the filter directly, without keys or focus. The character lists end at their zero byte,
    // so character 0 cannot be listed here.
    struct Case {
        uint8_t accept;
        const char* yes;
        const char* no;
    } cases[] = {
        {AcceptDigits, "0123456789", "aA+-. "},
        {AcceptLetters, "azAZ", "09@[`{ "},
        {AcceptNumber, "+-.09Ee", "aDf ,"},
        {AcceptWild, "*?", "a. "},
        {AcceptFileName, "!#$%&'()-.09@AZ^_`az{}~", " \"*+,/:;<=>?[\\]|"},
        {AcceptPath, ":\\AZ!~", " *?;/|"},
        {AcceptAny, " ~\x7f\x80\xff", "\x1f\x01"},
        {0, "", "aA0 "},
    };
    for (const Case& c : cases) {
        PromptRec* p = Make("", 5, 10, c.accept);
        // The cast matters where char is signed: \x80 and \xff have to reach the filter as 128 and
        // 255, not as negative numbers.
        for (const char* s = c.yes; *s; ++s)
            EXPECT_TRUE(AcceptsChar(p, static_cast<uint8_t>(*s)))
                << "flags " << int{c.accept} << " char " << int(uint8_t(*s));
        for (const char* s = c.no; *s; ++s)
            EXPECT_FALSE(AcceptsChar(p, static_cast<uint8_t>(*s)))
                << "flags " << int{c.accept} << " char " << int(uint8_t(*s));
    }
    // The filter takes its flags from a prompt, so each pass adds one to the window, 129 in all.
    for (int ch = 127; ch < 256; ++ch)
        EXPECT_FALSE(AcceptsChar(Make("", 5, 10, AcceptPath | AcceptWild), static_cast<uint8_t>(ch))) << ch;
    // The extra set widens what the flags admit, even for a control code such as 9. Refusing 201
    // shows that adding 200 admits that single code and not a range.
    CharSet extra;
    extra.Add(9);
    extra.Add(200);
    CreatePrompt("x", 20, 60, 5, 10, AcceptDigits, extra, "", Font5x7());
    EXPECT_TRUE(AcceptsChar(TopWindow->Prompts, 200));
    EXPECT_TRUE(AcceptsChar(TopWindow->Prompts, 9));
    EXPECT_FALSE(AcceptsChar(TopWindow->Prompts, 201));
}

TEST_F(PromptTest, CaretIsAnXorBarOrBlockAndInsertSwapsThemWithoutRedrawingText) {
    PromptRec* p = Make("HI", 5, 10);
    guiloop::SetTick(4000);
    FocusPrompt(p);
    std::string focused = guiloop::Snapshot();
    // Bar: the first pixel column of cell 0, full text height.
    ReleaseFocus();
    // Taken without focus, this picture has no caret and serves as the baseline for both shapes.
    // Comparing by XOR gives CaretColor under the caret whether the pixel below is text or
    // background.
    std::string plain = guiloop::Snapshot();
    auto xored = [&](const std::string& a, int x, int y) {
        return (uint8_t(a[y * 320 + x]) ^ uint8_t(plain[y * 320 + x])) == CaretColor;
    };
    for (int y = 31; y <= 37; ++y) {
        EXPECT_TRUE(xored(focused, 21, y)) << "bar at y " << y;
        EXPECT_FALSE(xored(focused, 22, y)) << "bar is one pixel wide, y " << y;
    }
    EXPECT_EQ(guiloop::ChangedOutside(focused, plain, 21, 31, 21, 37), 0);
    FocusPrompt(p);
    // Ins turns the bar into a block as wide as the 5-pixel cell, x 21 to 25. The check outside
    // that cell then proves that no bar or text pixel changed elsewhere.
    Type(0, Ins);
    EXPECT_FALSE(InsertMode);
    std::string block = guiloop::Snapshot();
    for (int y = 31; y <= 37; ++y)
        for (int x = 21; x <= 25; ++x) {
            EXPECT_TRUE(xored(block, x, y)) << "block at " << x << "," << y;
        }
    EXPECT_EQ(guiloop::ChangedOutside(block, plain, 21, 31, 25, 37), 0);
}

// Moving the clock changes nothing on screen until Step runs. The caret is lit at tick 4000, dark
// at 4002 and 4003, and lit again at 4005. The last picture must equal the first, so hiding and
// showing leave no trace.
TEST_F(PromptTest, CaretBlinksTwoTicksOnTwoTicksOff) {
    PromptRec* p = Make("HI", 5, 10);
    guiloop::SetTick(4000);
    FocusPrompt(p);
    std::string on = guiloop::Snapshot();
    guiloop::SetTick(4002);
    guiloop::Step();
    EXPECT_FALSE(CaretShown);
    std::string off = guiloop::Snapshot();
    EXPECT_NE(on, off);
    guiloop::SetTick(4003);
    guiloop::Step();
    EXPECT_TRUE(guiloop::Snapshot() == off) << "still off";
    guiloop::SetTick(4005);
    guiloop::Step();
    EXPECT_TRUE(CaretShown);
    EXPECT_TRUE(guiloop::Snapshot() == on);
}

TEST_F(PromptTest, FocusAndReleaseReportTheIdAndRedrawFromTheStart) {
    PromptRec* p = Make("ABCDEFGHIJKLMNOPQRST", 12, 79);
    FocusPrompt(p);
    EXPECT_EQ(ActivePrompt, p);
    EXPECT_TRUE(PromptUndoText == "ABCDEFGHIJKLMNOPQRST");
    Type(0, End);
    // Set by hand so that the release has a flag to clear.
    PromptEntered = true;
    ReleaseFocus();
    EXPECT_TRUE(EventId == "p");
    EXPECT_FALSE(PromptEntered);
    EXPECT_EQ(ActivePrompt, nullptr);
    // 0 lies outside the range used while editing, which starts at 1, and marks that no caret is
    // placed.
    EXPECT_EQ(CaretPos, 0);
    EXPECT_EQ(FirstVisible, 1);
    EXPECT_EQ(Shown(p), "ABCDEFGHIJKL");
}

TEST_F(PromptTest, OwnerTextLongerThanMaxLenIsCutAtTheNextDraw) {
    PromptRec* p = Make("AB", 5, 4);
    // Assigning the text directly bypasses the cut made at creation. Drawing must shorten the
    // stored string itself, not just the picture.
    p->Text = "ABCDEFG";
    DrawPrompt(p);
    EXPECT_TRUE(p->Text == "ABCD");
    EXPECT_EQ(Shown(p), "ABCD ");
}

TEST_F(PromptTest, LookupCutsTheIdToEightAndMatchesCase) {
    Make("", 5, 10, AcceptAny, "patterns");
    Make("", 5, 10, AcceptAny, "other");
    // The longer name finds the prompt because the lookup cuts it to eight characters. "other" was
    // created later and heads the list, so the search also has to go past the first entry.
    EXPECT_TRUE(GetPromptPtr("patternsXY")->Id == "patterns");
    EXPECT_TRUE(GetPromptPtr("other")->Id == "other");
}

struct PlaceCase {
    const char* text;
    int mouseX;
    int wantCaret, wantFirst;
};

TEST_F(PromptTest, MousePressPlacesTheCaretOnTheCellCountedFromTheTextStart) {
    // The cell is (x - 21) / 5 and the caret goes one further: x 33 gives 12 / 5 = 2, so position
    // 3. Cell 9 would mean position 10, but five letters limit the caret to 6. Anything left of
    // the cells gives 1.
    const PlaceCase cases[] = {
        {"HELLO", 21 + 5 * 2 + 2, 3, 1},  // inside cell 2
        {"HELLO", 21 + 5 * 9, 6, 1},      // right of the text: after it
        {"HELLO", 20, 1, 1},              // on the left frame line
        {"HELLO", 0, 1, 1},               // left of the prompt (drag)
    };
    for (const PlaceCase& c : cases) {
        PromptRec* p = Make(c.text, 12, 79);
        // A press at x 0 would miss the prompt, so that case presses on the frame at 20 and drags
        // left with the button held.
        guiloop::MoveTo(c.mouseX < 20 ? 20 : c.mouseX, 33);
        guiloop::Press();
        guiloop::Step();
        if (c.mouseX < 20) {  // drag off to the left while held
            guiloop::MoveTo(c.mouseX, 33);
            guiloop::Step();
        }
        EXPECT_EQ(ActivePrompt, p) << "mouse x " << c.mouseX;
        EXPECT_EQ(CaretPos, c.wantCaret) << "mouse x " << c.mouseX;
        EXPECT_EQ(FirstVisible, c.wantFirst) << "mouse x " << c.mouseX;
        // The button must come up before the next case, or its press would not be a new one.
        guiloop::Release();
        guiloop::Step();
        EXPECT_TRUE(InsertMode);
        EXPECT_TRUE(CaretShown);
        ReleaseFocus();
    }
}

TEST_F(PromptTest, PressInAScrolledFieldShowsTheTextFromItsStart) {
    PromptRec* p = Make("ABCDEFGHIJKLMNOPQRST", 12, 79);
    FocusPrompt(p);
    Type(0, End);
    ASSERT_EQ(FirstVisible, 10);
    guiloop::MoveTo(21 + 5 * 4 + 1, 33);  // cell 4 of the field
    guiloop::Press();
    guiloop::Step();
    EXPECT_TRUE(EventId == "p") << "the click re-focuses the prompt and reports it";
    // x 42 is cell 4. Focusing again first moves the view from 10 back to 1, so the caret lands at
    // 5 and not at 10 + 4 = 14.
    EXPECT_EQ(CaretPos, 5);
    EXPECT_EQ(FirstVisible, 1);
    EXPECT_EQ(Shown(p), "ABCDEFGHIJKL");
    guiloop::Release();
    guiloop::Step();
}

// [SECTION] Random key streams

TEST_F(PromptTest, RandomKeyStreamsKeepTheBoundsAndDrawOnlyInsideTheField) {
    const uint8_t scans[] = {Home, End, Left, Right, Del, Ins};
    // A fixed seed and plain remainders give the same stream on each run, so a step number in a
    // failure message can be reached again.
    std::mt19937 rng(20240229);
    // The sizes cover the edges: a text limit of 0, of 1, below the field width, and 255, the
    // largest a byte holds.
    struct Config {
        uint8_t width, maxLen, accept;
    } configs[] = {{3, 1, AcceptAny},
                   {3, 5, AcceptAny},
                   {5, 3, AcceptAny},
                   {12, 79, AcceptPath | AcceptWild},
                   {20, 40, AcceptDigits | AcceptUpper},
                   {8, 255, AcceptAny},
                   {4, 0, AcceptAny}};
    for (const Config& cfg : configs) {
        SCOPED_TRACE("width " + std::to_string(cfg.width) + " maxLen " + std::to_string(cfg.maxLen));
        FillArea(0, 0, 319, 199, 2);
        CreatePrompt("r", 40, 50, cfg.width, cfg.maxLen, cfg.accept, CharSet{}, "seed", Font5x7());
        PromptRec* p = TopWindow->Prompts;
        FocusPrompt(p);
        // Taken after focusing, so the frame is part of the picture; later comparisons allow
        // changes just in the cells inside it.
        std::string outside = guiloop::Snapshot();
        for (int i = 0; i < 3000; ++i) {
            // Of ten kinds, four type a character from 32 to 255, four press an editing key, one
            // is Backspace and one a click. Enter and Esc are left out, so the prompt must keep
            // the focus throughout.
            int kind = static_cast<int>(rng() % 10);
            if (kind < 4) {
                guiloop::Key(static_cast<uint8_t>(32 + rng() % 224));
            } else if (kind < 8) {
                guiloop::ExtKey(scans[rng() % 6]);
            } else if (kind == 8) {
                guiloop::Key(Backspace);
            } else {
                // A click somewhere in the field, held for a frame and released.
                guiloop::MoveTo(p->X1 + static_cast<int>(rng() % (p->X2 - p->X1 + 1)), p->Y1 + 3);
                guiloop::Press();
                guiloop::Step();
                guiloop::Release();
            }
            guiloop::Step();
            int len = p->Text.Length();
            // The highest valid caret position is one past the text, limited by maxLen but never
            // below 1. Length 2 of 5 gives 3, a full 3 of 3 gives 3, and an empty text with maxLen
            // 0 gives 1.
            int top = std::max(1, std::min(len + 1, int{cfg.maxLen}));
            ASSERT_LE(len, cfg.maxLen) << "step " << i;
            ASSERT_GE(CaretPos, 1) << "step " << i;
            ASSERT_LE(CaretPos, top) << "step " << i;
            ASSERT_GE(FirstVisible, 1) << "step " << i;
            // Together with the next check this keeps the caret inside the visible cells, at
            // offset 0 to width - 1.
            ASSERT_GE(CaretPos - FirstVisible, 0) << "step " << i;
            ASSERT_LE(CaretPos - FirstVisible, cfg.width - 1) << "step " << i;
            ASSERT_EQ(ActivePrompt, p) << "step " << i;
            // Scanning and reading the screen is costly, so it happens every 50th step; the bounds
            // above are checked at each one.
            if (i % 50 == 0) {
                ASSERT_EQ(guiloop::ChangedOutside(outside, guiloop::Snapshot(), p->X1 + 1, p->Y1 + 1,
                                                  p->X2 - 1, p->Y2 - 1),
                          0)
                    << "drawn outside the field by step " << i;
                // Builds the expected cells from the stored text: the part from the first visible
                // character, padded with spaces to the field width. With "ABC" in 5 cells that is
                // "ABC" and two blanks.
                PString want = p->Text.Copy(FirstVisible, p->Width);
                want.SetLength(p->Width, ' ');
                std::string shown = Shown(p);
                // Cells of the upper half may share a glyph with another code; skip those.
                for (int c = 0; c < p->Width; ++c) {
                    if (uint8_t(want.Str()[c]) < 128) {
                        ASSERT_EQ(shown[c], want.Str()[c]) << "cell " << c << " at step " << i;
                    }
                }
            }
        }
        // The last sample inside the loop is at step 2950, so this covers the 49 steps after it.
        ASSERT_EQ(
            guiloop::ChangedOutside(outside, guiloop::Snapshot(), p->X1 + 1, p->Y1 + 1, p->X2 - 1, p->Y2 - 1),
            0);
        ReleaseFocus();
    }
}

}  // namespace
