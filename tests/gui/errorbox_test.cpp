// The fatal "GUI Unit Error:" report: the message's shape, the graphics box
// over the shaded screen, the text box of line-drawing characters, and the
// misuses that end the program through it. The wait for Enter is checked
// end to end in guidemo_test.cpp, where a script can type during the pause.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/internal.h"
#include "platform/pc/vga.h"
#include "tests/support/guiloop.h"
#include "tests/support/screentext.h"

using namespace gui;

namespace {

uint8_t Px(int x, int y) {
    return vga::VideoMem[y * 320 + x];
}

class ErrorBoxTest : public ::testing::Test {
protected:
    void SetUp() override { guiloop::StartGui(); }
};

TEST_F(ErrorBoxTest, MessageShape) {
    struct Case {
        const char* msg;
        const char* want;  // with the final carriage return
        int lines, maxLen;
    } cases[] = {
        {"", "\r", 1, 0},
        {"GUI Unit Error:\rDeleteWindow\rNo more windows to delete.", nullptr, 3, 26},
        {"a\r\rbcd\r", "a\r\rbcd\r", 3, 3},
    };
    for (const Case& c : cases) {
        ErrorBoxShape box = ShapeErrorMessage(c.msg);
        std::string want = c.want ? c.want : std::string(c.msg) + "\r";
        EXPECT_EQ(box.Msg.Str(), want);
        EXPECT_EQ(box.Lines, c.lines) << '"' << c.msg << '"';
        EXPECT_EQ(box.MaxLen, c.maxLen) << '"' << c.msg << '"';
    }
    PString full;
    full.SetLength(255, 'x');
    ErrorBoxShape box = ShapeErrorMessage(full);
    EXPECT_EQ(box.Msg.Length(), 255);
    EXPECT_EQ(box.Msg[255], 13) << "a full message gets its last character replaced";
    EXPECT_EQ(box.MaxLen, 254);
}

TEST_F(ErrorBoxTest, GraphicsBoxFramesAndLinesOverTheShadedScreen) {
    gfx::FillBox(0, 0, 319, 199, 5);
    vga::Dac[1][2] = 7;  // a changed palette entry is loaded back
    DrawGraphicsErrorBox(ShapeErrorMessage("GUI Unit Error:\rDeleteWindow\rNo more windows to delete."));
    // MaxLen 26, 3 lines: half sizes 104 and 24.
    const struct {
        int x1, y1, x2, y2;
        uint8_t colour;
    } frames[] = {
        {52, 72, 267, 127, 8}, {53, 73, 266, 126, 15}, {54, 74, 265, 125, 7}, {55, 75, 264, 124, 8}};
    for (const auto& f : frames) {
        for (int x = f.x1; x <= f.x2; ++x) {
            EXPECT_EQ(Px(x, f.y1), f.colour) << "top " << x << "," << f.y1;
            EXPECT_EQ(Px(x, f.y2), f.colour) << "bottom " << x << "," << f.y2;
        }
        for (int y = f.y1; y <= f.y2; ++y) {
            EXPECT_EQ(Px(f.x1, y), f.colour) << "left " << f.x1 << "," << y;
            EXPECT_EQ(Px(f.x2, y), f.colour) << "right " << f.x2 << "," << y;
        }
    }
    // Rows of 8 x 16 text centred on x 159 at y 76, 92 and 108.
    const gfx::FontRec& f = guiloop::Font8x16();
    const char* lines[] = {"GUI Unit Error:", "DeleteWindow", "No more windows to delete."};
    for (int i = 0; i < 3; ++i) {
        int n = static_cast<int>(std::string(lines[i]).size());
        int x0 = 159 - (8 * n - 1) / 2;
        EXPECT_EQ(screentext::ReadText(screentext::Screen(), x0, 76 + 16 * i, n, f, 14), lines[i]);
    }
    EXPECT_EQ(Px(56, 76), 8) << "inside starts at 56,76";
    EXPECT_EQ(Px(263, 123), 8) << "inside ends at 263,123";
    // Outside the box: every pixel with x + y even is black, the others untouched.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; ++x)
            if (x < 52 || x > 267 || y < 72 || y > 127) {
                ASSERT_EQ(Px(x, y), (x + y) % 2 == 0 ? 0 : 5) << x << "," << y;
            }
    EXPECT_EQ(vga::Dac[1][2], 168 >> 2);
    EXPECT_EQ(vga::Dac[14][0], 252 >> 2);
}

TEST_F(ErrorBoxTest, GraphicsBoxShowsAtMostTwelveLinesOf39) {
    PString msg;
    for (int i = 0; i < 14; ++i) {
        msg.Append(static_cast<uint8_t>('A' + i));
        msg.Append(13);
    }
    gfx::FillBox(0, 0, 319, 199, 5);
    DrawGraphicsErrorBox(ShapeErrorMessage(msg));
    // 12 lines: half height 96, text rows 4 .. 180; the frame reaches the screen's edge rows.
    const gfx::FontRec& f = guiloop::Font8x16();
    EXPECT_EQ(screentext::ReadCell(screentext::Screen(), 156, 4, f, 14), 'A');
    EXPECT_EQ(screentext::ReadCell(screentext::Screen(), 156, 4 + 11 * 16, f, 14), 'L');
    EXPECT_EQ(Px(160 - 4, 0), 8) << "outer frame at y 0";
    std::string longLine(45, 'W');
    gfx::FillBox(0, 0, 319, 199, 5);
    DrawGraphicsErrorBox(ShapeErrorMessage(PString(longLine)));
    // 39 columns: half width 156, inside 4 .. 315.
    EXPECT_EQ(screentext::ReadText(screentext::Screen(), 4, 92, 39, f, 14), std::string(39, 'W'));
}

TEST_F(ErrorBoxTest, EmptySystemFontsDrawTheBoxWithoutText) {
    gfx::FontRec saved = gfx::SysFont8x16;
    gfx::SysFont8x16 = gfx::FontRec{};
    gfx::FillBox(0, 0, 319, 199, 5);
    DrawGraphicsErrorBox(ShapeErrorMessage("GUI Unit Error:\rX\rY"));
    gfx::SysFont8x16 = saved;
    for (int y = 76; y <= 123; ++y)
        for (int x = 140; x <= 180; ++x) {
            ASSERT_EQ(Px(x, y), 8) << x << "," << y;
        }
}

// Standard output of a text box, read back through a pipe.
std::string TextBox(const char* msg) {
    testing::internal::CaptureStdout();
    WriteTextErrorBox(ShapeErrorMessage(msg));
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST_F(ErrorBoxTest, TextBoxCentresEachLineInADoubleFrame) {
    std::string out = TextBox("GUI Unit Error:\rDeleteWindow\rNo more windows to delete.");
    std::string h;
    for (int i = 0; i < 26; ++i) h += "═";
    std::string want = " ╔" + h + "╗ \n" + " │     GUI Unit Error:      │ \n" +
                       " │       DeleteWindow       │ \n" + " │No more windows to delete.│ \n" + " ╚" + h +
                       "╝ \n\n";
    EXPECT_EQ(out, want);
    EXPECT_EQ(gfx::GetVideoMode(), 3);
    // Odd and even leftovers: "ab" in 5 gets 2 in front, 1 behind; "abc" in 6 the reverse.
    EXPECT_NE(TextBox("abcde\rab").find("│  ab │"), std::string::npos);
    EXPECT_NE(TextBox("abcdef\rabc").find("│ abc  │"), std::string::npos);
    // Neither the line count nor the line length is cut in text mode.
    std::string many;
    for (int i = 0; i < 14; ++i) many += "L" + std::to_string(i) + "\r";
    EXPECT_NE(TextBox(many.c_str()).find("L13"), std::string::npos);
    std::string wide(60, 'W');
    EXPECT_NE(TextBox(wide.c_str()).find(wide), std::string::npos);
}

// [SECTION] Misuse ends the program through the report

using ErrorBoxDeathTest = ErrorBoxTest;

// In text mode the report goes to standard output, here sent to stderr so
// that the death test can match it. No Enter ever comes: the program ends
// when the keyboard has nothing left, with code 1 like the report itself.
template <class F>
void InTextMode(F misuse) {
    dup2(2, 1);
    gfx::SetTextMode();
    misuse();
}

TEST_F(ErrorBoxDeathTest, MisusesAndTheirReasons) {
    EXPECT_EXIT(InTextMode([] { DeleteWindow(); }), testing::ExitedWithCode(1),
                "GUI Unit Error:.*DeleteWindow.*No more windows to delete\\.");
    CreateWindow(0, 0, 319, 199, false);
    EXPECT_EXIT(InTextMode([] { GetPromptPtr("x"); }), testing::ExitedWithCode(1),
                "GetPromptPtr.*No prompts setup\\.");
    EXPECT_EXIT(InTextMode([] { GetScrollPtr("x"); }), testing::ExitedWithCode(1),
                "GetScrollPtr.*No scroll bars setup\\.");
    CreatePrompt("Name", 10, 10, 5, 10, AcceptAny, CharSet{}, "", guiloop::Font5x7());
    CreateScrollBar("bar", 300, 0, 308, 100, 1, 10, 1, 5, 1, guiloop::Font5x7(), false, 0, 0);
    EXPECT_EXIT(InTextMode([] { GetPromptPtr("name"); }), testing::ExitedWithCode(1),
                "GetPromptPtr.*Id String not found\\..*\"name\"");
    EXPECT_EXIT(InTextMode([] { GetScrollPtr("toolongname"); }), testing::ExitedWithCode(1),
                "GetScrollPtr.*Id String not found\\..*\"toolongn\"");
    DeleteWindow();
}

}  // namespace
