// The screen text reader that the toolkit's and the dialog's tests rely on:
// text drawn at any pixel position is read back and found again.
#include "tests/support/screentext.h"

#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "tests/support/guiloop.h"

namespace {

TEST(ScreenText, ReadsAndFindsTextDrawnAnywhere) {
    guiloop::StartGui();
    const gfx::FontRec& f = guiloop::Font5x7();
    gfx::FillBox(0, 0, 319, 199, 1);
    gfx::SetTextColors(14, 1);
    gfx::DrawText(37, 121, "C:\\DATA\\*.TXT", f);
    const uint8_t* s = screentext::Screen();
    EXPECT_EQ(screentext::ReadText(s, 37, 121, 13, f, 14), "C:\\DATA\\*.TXT");
    EXPECT_EQ(screentext::ReadTextOnBg(s, 37, 121, 13, f, 1), "C:\\DATA\\*.TXT");
    EXPECT_EQ(screentext::ReadCell(s, 38, 121, f, 14), -1) << "a cell off the grid matches no glyph";
    EXPECT_EQ(screentext::ReadCell(s, 200, 10, f, 14), ' ') << "a blank cell reads as a space";
    EXPECT_EQ(screentext::ReadCell(s, 318, 10, f, 14), -1) << "a cell past the edge";
    int x = 0, y = 0;
    ASSERT_TRUE(screentext::FindText(s, "DATA", f, 14, 1, x, y));
    EXPECT_EQ(x, 37 + 3 * 5);
    EXPECT_EQ(y, 121);
    EXPECT_FALSE(screentext::FindText(s, "DOTA", f, 14, 1, x, y));
    EXPECT_FALSE(screentext::FindText(s, "DATA", f, 15, 1, x, y)) << "colours must match";
}

}  // namespace
