// Buttons on the frame buffer: bevels and margins of both looks at the
// coordinates the layout rules give, the caption with its hot-key colour,
// sizes, ids and hot-key codes, and the two rectangle fills.
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/internal.h"
#include "platform/pc/vga.h"
#include "tests/support/guiloop.h"
#include "tests/support/screentext.h"

using namespace gui;
using guiloop::Font5x7;

namespace {

uint8_t Px(int x, int y) {
    return vga::VideoMem[y * 320 + x];
}

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiloop::StartGui();
        FillArea(0, 0, 319, 199, 2);  // a background no button colour uses
        CreateWindow(0, 0, 319, 199, false);
    }
    void TearDown() override { DeleteWindow(); }
};

// Checks one look: the four edges, the inside in face colour except the
// caption cells at (cx, cy), and nothing outside the button.
void ExpectLook(const ButtonRec* b, bool pressed, int cx, int cy, const std::string& where) {
    SCOPED_TRACE(where + (pressed ? " pressed" : " raised"));
    int x1 = b->X1, y1 = b->Y1, x2 = b->X2, y2 = b->Y2;
    uint8_t light = pressed ? ButtonShadowColor : ButtonLightColor;
    uint8_t dark = pressed ? ButtonFaceColor : ButtonShadowColor;
    for (int x = x1; x <= x2; ++x) {
        EXPECT_EQ(Px(x, y1), x == x2 ? ButtonShadowColor : (pressed ? ButtonShadowColor : light))
            << "top x " << x;
        EXPECT_EQ(Px(x, y2), pressed ? (x == x1 ? ButtonShadowColor : dark) : ButtonShadowColor)
            << "bottom x " << x;
    }
    for (int y = y1 + 1; y < y2; ++y) {
        EXPECT_EQ(Px(x1, y), light) << "left y " << y;
        EXPECT_EQ(Px(x2, y), pressed ? dark : ButtonShadowColor) << "right y " << y;
    }
    // Pressed: row y1+1 and column x1+1 are face colour too.
    int ix1 = x1 + 1, iy1 = y1 + 1, ix2 = x2 - 1, iy2 = y2 - 1;
    if (pressed) ++ix2, ++iy2;
    int cw = b->Font.Width * b->Caption.Length(), ch = b->Font.Height;
    for (int y = iy1; y <= iy2; ++y)
        for (int x = ix1; x <= ix2; ++x) {
            bool inCaption = x >= cx && x < cx + cw && y >= cy && y < cy + ch;
            if (!inCaption) {
                EXPECT_EQ(Px(x, y), ButtonFaceColor) << "margin " << x << "," << y;
            }
        }
    EXPECT_EQ(
        screentext::ReadTextOnBg(screentext::Screen(), cx, cy, b->Caption.Length(), b->Font, ButtonFaceColor),
        b->Caption.Str());
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (x < x1 || x > x2 || y < y1 || y > y2) {
                ASSERT_EQ(Px(x, y), 2) << "outside at " << x << "," << y;
            }
}

struct GeometryCase {
    int16_t x2, y2;  // as passed
    int16_t wantX2, wantY2;
    bool fits;
    int cx, cy;  // caption of the raised look
};

TEST_F(ButtonTest, BevelsMarginsAndCaptionOfBothLooks) {
    // Button at (10, 20), caption "Ok" in the 5 x 7 font: minimum 21 x 28.
    const GeometryCase cases[] = {
        {0, 0, 21, 28, true, 11, 21},     // fits the caption
        {15, 0, 21, 28, true, 11, 21},    // X2 below the minimum is raised
        {40, 35, 40, 35, false, 20, 24},  // even free space on both axes
        {42, 37, 42, 37, false, 21, 25},  // odd free space: extra pixel right and bottom
        {21, 35, 21, 35, false, 11, 24},  // minimum width, taller: empty side margins
    };
    for (const GeometryCase& c : cases) {
        std::string where = "X2 " + std::to_string(c.x2) + " Y2 " + std::to_string(c.y2);
        CreateButton("", 10, 20, c.x2, c.y2, "Ok", 1, Font5x7(), 0, 4, false, 0, 0);
        ButtonRec* b = TopWindow->Buttons;
        EXPECT_EQ(b->X2, c.wantX2) << where;
        EXPECT_EQ(b->Y2, c.wantY2) << where;
        EXPECT_EQ(b->FitsText, c.fits) << where;
        ExpectLook(b, false, c.cx, c.cy, where);
        PaintButton(b, true);
        EXPECT_FALSE(b->Pressed) << "PaintButton leaves the field alone";
        ExpectLook(b, true, c.cx + 1, c.cy + 1, where);
        b->Pressed = false;
        DrawButton(b);
        ExpectLook(b, false, c.cx, c.cy, where);
        FillArea(0, 0, 319, 199, 2);
    }
}

TEST_F(ButtonTest, HotKeyLetterHasItsOwnColourAndNoOtherMark) {
    CreateButton("", 10, 20, 0, 0, "Rename", 3, Font5x7(), 0, 4, false, 0, 0);
    for (int i = 0; i < 6; ++i) {
        uint8_t fg = i == 2 ? 4 : 0;
        EXPECT_EQ(screentext::ReadCell(screentext::Screen(), 11 + 5 * i, 21, Font5x7(), fg), "Rename"[i])
            << "caption position " << i + 1;
    }
}

TEST_F(ButtonTest, HotKeyCodesComeFromTheUpperCasedCaptionCharacter) {
    struct Case {
        const char* caption;
        uint8_t pos, code;
    } cases[] = {
        {"Rename", 1, 19}, {"exit", 1, 18},     {"Ok", 0, 0}, {"Ok", 3, 0},   {"a-b", 2, 0},
        {"X9", 2, 128},    {"Drive 0", 7, 129}, {"", 1, 0},   {"zap", 1, 44},
    };
    for (const Case& c : cases) {
        CreateButton("", 10, 20, 0, 0, c.caption, c.pos, Font5x7(), 0, 4, false, 0, 0);
        EXPECT_EQ(TopWindow->Buttons->HotKeyCode, c.code) << '"' << c.caption << "\" at " << int{c.pos};
    }
    EXPECT_EQ(HotKeyScanCode('A'), 30);
    EXPECT_EQ(HotKeyScanCode('Q'), 16);
    EXPECT_EQ(HotKeyScanCode('1'), 120);
    EXPECT_EQ(HotKeyScanCode('a'), 0) << "callers upper-case first";
    EXPECT_EQ(HotKeyScanCode(':'), 0);
}

TEST_F(ButtonTest, IdsAndCaptionsAreCutAndDefaulted) {
    CreateButton("", 10, 10, 0, 0, "Make Directory", 1, Font5x7(), 0, 4, false, 0, 0);
    EXPECT_TRUE(TopWindow->Buttons->Id == "Make Dir");
    CreateButton("verylongid", 10, 30, 0, 0, "X", 1, Font5x7(), 0, 4, false, 0, 0);
    EXPECT_TRUE(TopWindow->Buttons->Id == "verylong");
    CreateButton("e", 10, 50, 0, 0, "", 1, Font5x7(), 0, 4, false, 0, 0);
    EXPECT_TRUE(TopWindow->Buttons->Caption == " ");
    EXPECT_EQ(TopWindow->Buttons->X2, 11) << "size from an empty caption";
    PString longCaption("0123456789012345678901234567890123456789");
    CreateButton("l", 0, 70, 0, 0, longCaption, 0, Font5x7(), 0, 4, false, 0, 0);
    EXPECT_EQ(TopWindow->Buttons->Caption.Length(), 32);
    EXPECT_EQ(TopWindow->Buttons->X2, 32 * 5 + 1);
}

TEST_F(ButtonTest, TheColourSchemeIsReadAtEveryRedraw) {
    ButtonFaceColor = 5;
    CreateButton("", 10, 20, 40, 35, "Ok", 1, Font5x7(), 0, 4, false, 0, 0);
    EXPECT_EQ(Px(12, 22), 5);
    ButtonFaceColor = 6;
    ButtonLightColor = 9;
    DrawButton(TopWindow->Buttons);
    EXPECT_EQ(Px(12, 22), 6);
    EXPECT_EQ(Px(10, 25), 9);
}

TEST_F(ButtonTest, FillAndXorAreas) {
    FillArea(10, 10, 5, 20, 9);   // reversed x
    FillArea(10, 20, 20, 10, 9);  // reversed y
    EXPECT_EQ(guiloop::ChangedOutside(guiloop::Snapshot(), std::string(64000, 2), 0, 0, -1, -1), 0);
    FillArea(30, 10, 30, 14, 9);  // a vertical line
    for (int y = 9; y <= 15; ++y) {
        EXPECT_EQ(Px(30, y), (y >= 10 && y <= 14) ? 9 : 2) << "y " << y;
    }
    EXPECT_EQ(Px(29, 12), 2);
    EXPECT_EQ(Px(31, 12), 2);
    std::string before = guiloop::Snapshot();
    XorArea(0, 0, 319, 199, 3);
    EXPECT_EQ(Px(100, 100), 2 ^ 3);
    XorArea(0, 0, 319, 199, 3);
    EXPECT_TRUE(guiloop::Snapshot() == before);
}

}  // namespace
