// Scroll bars: geometry and arrows, the track and thumb on the frame buffer
// with the 3-pixel minimum, idle and full bars, moving by code and by
// dragging, and tracks too short to drag along.
#include <gtest/gtest.h>

#include <utility>

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "gui/internal.h"
#include "mouse/mouse.h"
#include "platform/pc/vga.h"
#include "tests/support/guiloop.h"

using namespace gui;
using guiloop::Font5x7;

namespace {

uint8_t Px(int x, int y) {
    return vga::VideoMem[y * 320 + x];
}

// TrackScrollBar reads the mouse layer's position, as the dispatcher leaves it.
void PointAt(int x, int y) {
    mouse::MouseX = static_cast<uint16_t>(x);
    mouse::MouseY = static_cast<uint16_t>(y);
}

// Each test gets one open window covering the screen, because CreateScrollBar hangs its bar on
// TopWindow. DeleteWindow in TearDown ends the life of the bars, so no ScrollBarRec pointer may be
// kept across tests.
class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiloop::StartGui();
        // Distinct colours, so every part of the track can be told apart.
        TrackEdgeColor = 4;
        // GuiInit's start values give all four track roles colour 1, so they would look alike. The
        // numbers here also differ from the thumb's 3, 11 and 8, which CheckVerticalTrack needs to
        // find the thumb.
        TrackColor = 5;
        TrackFarEdgeColor = 6;
        TrackIdleColor = 9;
        FillArea(0, 0, 319, 199, 2);
        CreateWindow(0, 0, 319, 199, false);
    }
    void TearDown() override { DeleteWindow(); }

    // The arrows take 8 rows each at this width, so y2 = 149 leaves the track 58..141. The new bar
    // is the head of the window's list, which is why ScrollBars returns it. EXPECT is used because
    // GoogleTest's ASSERT macros need a function returning void.
    ScrollBarRec* Vertical(int16_t y2, int16_t maxPos, int16_t pos, uint16_t page) {
        CreateScrollBar("list", 300, 50, 307, y2, 1, maxPos, pos, page, 1, Font5x7(), true, 0, 0);
        EXPECT_EQ(TakeGuiError(), 0);
        return TopWindow->ScrollBars;
    }
};

// The thumb's first and last pixel along a vertical bar's track, checking
// every track pixel on the way: edge, body and far edge outside the thumb,
// the bevel and face inside it.
std::pair<int, int> CheckVerticalTrack(const ScrollBarRec* s) {
    int first = -1, last = -1;
    // Column X1 is enough to find the thumb: outside it that column holds TrackEdgeColor, inside
    // it the light or shadow colour. With no thumb both ends stay -1, and the second loop then
    // expects bare track everywhere.
    for (int y = s->TrackStart; y <= s->TrackEnd; ++y)
        if (Px(s->X1, y) != TrackEdgeColor) {
            if (first < 0) first = y;
            last = y;
        }
    for (int y = s->TrackStart; y <= s->TrackEnd; ++y) {
        bool thumb = y >= first && y <= last;
        for (int x = s->X1; x <= s->X2; ++x) {
            uint8_t want;
            // The shadow is tested before the light, so it owns two corners: for a thumb 58..66 on
            // columns 300..307, (307, 58) and (300, 66) are shadow while (300, 58) is light.
            if (!thumb)
                want = x == s->X1 ? TrackEdgeColor : (x == s->X2 ? TrackFarEdgeColor : TrackColor);
            else if (y == last || x == s->X2)
                want = ThumbShadowColor;
            else if (y == first || x == s->X1)
                want = ThumbLightColor;
            else
                want = ThumbFaceColor;
            EXPECT_EQ(Px(x, y), want)
                << "track pixel " << x << "," << y << " (thumb " << first << ".." << last << ")";
        }
    }
    return {first, last};
}

TEST_F(ScrollBarTest, VerticalGeometryArrowsAndIds) {
    ScrollBarRec* s = Vertical(149, 100, 1, 10);  // 8 x 100
    EXPECT_FALSE(s->Horizontal);
    // 50 + 8 = 58 is the first row below the upper arrow and 149 - 8 = 141 the last above the
    // lower one; both ends are inclusive, giving 141 - 58 + 1 = 84.
    EXPECT_EQ(s->TrackStart, 58);
    EXPECT_EQ(s->TrackEnd, 141);
    EXPECT_EQ(s->TrackLen, 84);
    ASSERT_NE(s->DecButton, nullptr);
    ASSERT_NE(s->IncButton, nullptr);
    // An arrow's id is the bar's name brought to seven characters plus a digit: "list" is padded
    // with three spaces, and "filelist" below loses its last letter.
    EXPECT_TRUE(s->DecButton->Id == "list   1");
    EXPECT_TRUE(s->IncButton->Id == "list   2");
    EXPECT_EQ(s->DecButton->Caption[1], 30);
    EXPECT_EQ(s->IncButton->Caption[1], 31);
    EXPECT_EQ(s->DecButton->X1, 300);
    EXPECT_EQ(s->DecButton->Y1, 50);
    EXPECT_EQ(s->IncButton->X2, 307);
    EXPECT_EQ(s->IncButton->Y1, 142);
    EXPECT_EQ(s->IncButton->Y2, 150) << "an arrow lower than its caption cell is enlarged";
    EXPECT_TRUE(s->DecButton->AutoRepeat);
    EXPECT_EQ(TopWindow->Buttons, s->IncButton) << "the arrows are ordinary buttons of the window";
    CreateScrollBar("filelist", 10, 10, 17, 100, 1, 1, 1, 5, 1, Font5x7(), false, 0, 0);
    EXPECT_TRUE(TopWindow->ScrollBars->DecButton->Id == "filelis1");
    EXPECT_TRUE(GetScrollPtr("filelist") == TopWindow->ScrollBars);
    EXPECT_TRUE(GetScrollPtr("list") == s);
}

TEST_F(ScrollBarTest, HorizontalGeometry) {
    ArrowTextColor = 12;
    CreateScrollBar("h", 50, 180, 249, 188, 1, 50, 1, 10, 1, Font5x7(), false, 0, 0);
    ScrollBarRec* s = TopWindow->ScrollBars;
    EXPECT_TRUE(s->Horizontal);
    EXPECT_EQ(s->TrackStart, 59);
    EXPECT_EQ(s->TrackEnd, 240);
    EXPECT_EQ(s->TrackLen, 182);
    EXPECT_EQ(s->DecButton->Caption[1], 17);
    EXPECT_EQ(s->IncButton->Caption[1], 16);
    EXPECT_EQ(s->IncButton->X1, 241);
    EXPECT_EQ(s->DecButton->TextColor, 12) << "arrow colours are copied at creation";
    // Thumb of items 1..10 of 50: pixels 59 .. 59 + round(10/50 * 181) = 95.
    EXPECT_EQ(Px(58 + 1, 184), ThumbLightColor);
    EXPECT_EQ(Px(95, 184), ThumbShadowColor);
    EXPECT_EQ(Px(96, 180), TrackEdgeColor);
    EXPECT_EQ(Px(96, 184), TrackColor);
    EXPECT_EQ(Px(96, 188), TrackFarEdgeColor);
    CreateScrollBar("sq", 0, 0, 29, 29, 1, 5, 1, 1, 1, Font5x7(), false, 0, 0);
    EXPECT_FALSE(TopWindow->ScrollBars->Horizontal) << "a square bar is vertical";
}

TEST_F(ScrollBarTest, ThumbAtBothEndsOfTheTrack) {
    ScrollBarRec* s = Vertical(149, 100, 1, 10);
    EXPECT_EQ(CheckVerticalTrack(s), std::make_pair(58, 66));
    // Position 91 is the last page, 100 - 10 + 1. Its thumb runs from 58 + round(90/100 * 83) =
    // 133 to 58 + round(100/100 * 83) = 141, so it ends on the final track pixel.
    ScrollBy(s, 90);
    EXPECT_EQ(s->Position, 91);
    EXPECT_EQ(CheckVerticalTrack(s), std::make_pair(133, 141));
}

TEST_F(ScrollBarTest, ShortThumbsAreDrawnThreePixelsLong) {
    // Track of 20 pixels (58..77), 1000 items, one a page.
    struct Case {
        // Before growth the ends are 58 + round((pos - 1) / 1000 * 19) and 58 + round(pos / 1000 *
        // 19). For 400 both give 66, widened to 65..67; for 500 they give 67 and 68, widened to
        // 67..69.
        int16_t pos;
        int first, last;
        const char* why;
    } cases[] = {
        {1, 58, 60, "1 pixel at the start grows by two inward"},
        {1000, 75, 77, "1 pixel at the end grows by two inward"},
        {400, 65, 67, "1 pixel in the middle grows one each side"},
        {500, 67, 69, "2 pixels grow toward the end"},
        {974, 75, 77, "2 pixels touching the end grow toward the start"},
    };
    ScrollBarRec* s = Vertical(50 + 8 + 20 + 8 - 1, 1000, 1, 1);
    ASSERT_EQ(s->TrackLen, 20);
    for (const Case& c : cases) {
        SetScrollBar(s, 1, 1000, c.pos, 1);
        EXPECT_EQ(CheckVerticalTrack(s), std::make_pair(c.first, c.last)) << c.why;
    }
}

TEST_F(ScrollBarTest, NothingToScrollShowsAnIdleTrackAndIgnoresArrowsAndDrags) {
    ScrollBarRec* s = Vertical(149, 5, 3, 10);
    EXPECT_EQ(s->Position, 1) << "fewer items than a page: position 1";
    for (int y = 58; y <= 141; ++y)
        for (int x = 300; x <= 307; ++x) {
            ASSERT_EQ(Px(x, y), TrackIdleColor) << x << "," << y;
        }
    // With 5 items and a page of 10 there is no second page to reach, so neither path may move the
    // bar or set Changed.
    ScrollBy(s, 1);
    PointAt(303, 120);
    TrackScrollBar(s);
    EXPECT_EQ(s->Position, 1);
    EXPECT_FALSE(s->Changed);
}

TEST_F(ScrollBarTest, AFullPageFillsTheTrackAndCannotMove) {
    ScrollBarRec* s = Vertical(149, 10, 1, 10);
    // 10 items by 10 still draw a thumb, unlike the idle track of a list shorter than its page: 58
    // + round(10/10 * 83) = 141.
    EXPECT_EQ(CheckVerticalTrack(s), std::make_pair(58, 141));
    ScrollBy(s, 1);
    ScrollBy(s, -1);
    PointAt(303, 120);
    TrackScrollBar(s);
    EXPECT_EQ(s->Position, 1);
    EXPECT_FALSE(s->Changed);
}

TEST_F(ScrollBarTest, CreationNormalisesPageAndPosition) {
    struct Case {
        int16_t minPos, maxPos, pos;
        uint16_t page;
        int16_t wantPos;
        uint16_t wantPage;
    } cases[] = {
        {1, 100, 50, 0, 50, 1},    // page 0 becomes 1
        {5, 7, 6, 10, 1, 10},      // fewer items than a page: 1, not MinPos
        {1, 100, -3, 10, 1, 10},   // below the range
        {1, 100, 95, 10, 91, 10},  // past the last page
        {1, 100, 91, 10, 91, 10},
    };
    for (const Case& c : cases) {
        CreateScrollBar("c", 300, 50, 307, 149, c.minPos, c.maxPos, c.pos, c.page, 1, Font5x7(), false, 0, 0);
        ScrollBarRec* s = TopWindow->ScrollBars;
        EXPECT_EQ(s->Position, c.wantPos) << "position " << c.pos;
        EXPECT_EQ(s->PageSize, c.wantPage) << "position " << c.pos;
        // PrevPosition starts from the corrected position, so a requested 95 turned into 91 does
        // not look like a move of -4.
        EXPECT_EQ(s->PrevPosition, s->Position);
        EXPECT_FALSE(s->Changed);
    }
}

TEST_F(ScrollBarTest, ScrollByStopsAtBothEndsAndReportsOnlyRealMoves) {
    ScrollBarRec* s = Vertical(149, 100, 1, 10);
    ScrollBy(s, -1);
    EXPECT_FALSE(s->Changed) << "already at the first page";
    ScrollBy(s, 5);
    EXPECT_EQ(s->Position, 6);
    EXPECT_TRUE(s->Changed);
    EXPECT_EQ(s->Position - s->PrevPosition, 5);
    AckScrollBar(s);
    EXPECT_FALSE(s->Changed);
    EXPECT_EQ(s->PrevPosition, 6);
    ScrollBy(s, 32000);
    EXPECT_EQ(s->Position, 91);
    AckScrollBar(s);
    ScrollBy(s, 1);
    EXPECT_FALSE(s->Changed) << "already at the last page";
    ScrollBy(s, -32000);
    EXPECT_EQ(s->Position, 1);
    SetScrollBar(s, 1, 200, 7, 20);
    // Changed is still set from the jump back to 1, which nobody acknowledged. SetScrollBar keeps
    // it true but moves PrevPosition along, so the difference is 0 again.
    EXPECT_TRUE(s->Changed);
    EXPECT_EQ(s->ItemCount, 200);
    EXPECT_EQ(s->PrevPosition, 7);
}

TEST_F(ScrollBarTest, DraggingPutsTheItemUnderThePointerMidPageAndClamps) {
    ScrollBarRec* s = Vertical(149, 100, 1, 10);
    struct Case {
        int y;
        int16_t want;
    } cases[] = {
        {100, 47},           // round(42/83 * 100 + 1 - 5)
        {58, 1},             // the first page
        {141, 91},           // the last page
        {199, 91},           // beyond the track
        {0, 1},    {62, 1},  // round(4/83*100 - 4) = 1
        {70, 10},            // round(12/83*100 - 4) = round(10.46)
    };
    // The expected value depends on the pointer alone, not on where the bar stood before. In the
    // sums above, 83 is TrackLen - 1 and 5 is half a page.
    for (const Case& c : cases) {
        PointAt(303, c.y);
        TrackScrollBar(s);
        EXPECT_EQ(s->Position, c.want) << "mouse y " << c.y;
    }
}

TEST_F(ScrollBarTest, TracksTooShortToDragDoNothingAndDrawNothingOutside) {
    // Horizontal bars 9 high (arrows 9 x 9) with tracks of 2, 1, 0 and -3 pixels.
    for (int trackLen : {2, 1, 0, -3}) {
        SCOPED_TRACE("track " + std::to_string(trackLen));
        FillArea(0, 0, 319, 199, 2);
        // Two arrows of 9 columns plus the track: length 2 ends at 119, while -3 ends at 114 and
        // makes the arrows overlap on columns 106..108.
        int16_t x2 = static_cast<int16_t>(100 + 18 + trackLen - 1);
        std::string before = guiloop::Snapshot();
        CreateScrollBar("short", 100, 20, x2, 28, 1, 1000, 1, 10, 1, Font5x7(), true, 0, 0);
        ScrollBarRec* s = TopWindow->ScrollBars;
        ASSERT_EQ(s->TrackLen, trackLen);
        EXPECT_EQ(guiloop::ChangedOutside(before, guiloop::Snapshot(), 100, 20, x2, 28), 0);
        std::string arrows = guiloop::Snapshot();
        // Two pixels already give a scale to drag along; fewer give none.
        for (int x : {0, 100, 109, 110, 200, 319}) {
            // The drag scale is TrackLen - 1, which is 0 for one pixel and negative below that, so
            // TrackScrollBar must leave the position alone.
            if (trackLen >= 2) break;
            PointAt(x, 24);
            TrackScrollBar(s);
            EXPECT_EQ(s->Position, 1) << "drag to x " << x;
        }
        SetScrollBar(s, 1, 1000, 500, 10);
        ScrollBy(s, 3);
        EXPECT_EQ(s->Position, 503) << "the arrows still step";
        // Only the track itself may change; arrows stay as they were.
        EXPECT_EQ(guiloop::ChangedOutside(arrows, guiloop::Snapshot(), s->TrackStart, 20, s->TrackEnd, 28),
                  0);
    }
}

TEST_F(ScrollBarTest, APositionOutsideTheRangeKeepsTheThumbOnTheTrack) {
    ScrollBarRec* s = Vertical(149, 100, 1, 10);
    std::string before = guiloop::Snapshot();
    // Valid positions are 1..91. 92 is the closest miss: its thumb would end at 58 + round(101/100
    // * 83) = 142, one row into the lower arrow.
    for (int16_t pos : {500, -50, 92}) {
        SetScrollBar(s, 1, 100, pos, 10);
        EXPECT_EQ(guiloop::ChangedOutside(before, guiloop::Snapshot(), 300, 58, 307, 141), 0)
            << "position " << pos;
    }
}

}  // namespace
