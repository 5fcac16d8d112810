// The list box on its own, in-process: rows drawn and highlighted in place,
// rows outside the list or past its end drawing nothing, and the first shown
// entry following the scroll bar. Built on the toolkit's test bench with the
// dialog's 5 x 7 geometry.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "filedlg/internal.h"
#include "gui/gui.h"
#include "mouse/mouse.h"
#include "tests/support/guiloop.h"

using namespace filedlg;

namespace {

// Drawing and scrolling work on globals (geometry, font, list, scroll bar), so each test sets them
// up afresh and clears them afterwards.
class ListView : public ::testing::Test {
protected:
    void SetUp() override {
        guiloop::StartGui(640);
        FileDialogInit();
        DlgFont = guiloop::Font5x7();
        CellW = 5;
        CellH = 7;
        // The frame lies one pixel outside the text: 13 columns of 5 pixels cover x 98 to 162, and
        // 23 rows of 7 cover y 21 to 181.
        ListX1 = 97, ListX2 = 163, ListY1 = 20, ListRows = 23, ListY2 = 182;
        gui::CreateWindow(61, 8, 258, 191, true);
        gui::CreateScrollBar("filelist", 165, 20, 173, 182, 1, 1, 1, 23, 1, DlgFont, true, 0, 0);
        ListScroll = gui::GetScrollPtr("filelist");
        ASSERT_EQ(gui::TakeGuiError(), 0);
    }
    // Clears the pointers along with the list and window, so that nothing from this test is
    // reached by the next one in the same process.
    void TearDown() override {
        FreeList();
        gui::DeleteWindow();
        ListScroll = nullptr;
        TopNode = RowNode = nullptr;
        DlgFont = gfx::FontRec();
    }
    // n files F00.txt, F01.txt, ...; every third one hidden. Shown from the top.
    void Fill(int n) {
        // Lets a test call Fill again with another count.
        FreeList();
        for (int i = 0; i < n; ++i) {
            DirEntry e;
            char name[24];
            // Two digits keep name order equal to creation order up to 100 entries; the six blanks
            // pad the name to 13 characters.
            std::snprintf(name, sizeof name, "F%02d.txt      ", i % 100);
            e.Name = name;
            // Bit 0x02 is the hidden attribute, so entries 3, 6, 9 and so on are hidden.
            e.Attr = (i % 3 == 2) ? 0x22 : 0x20;
            InsertSorted(e);
        }
        // The old top entry went with the old list, so this must be set before RedrawList.
        TopNode = ListHead;
        gui::SetScrollBar(ListScroll, 1, static_cast<int16_t>(n), 1, 23);
        RedrawList();
    }
    // Counts from 1, like the scroll bar's position; a pointer not in the list gives the length
    // plus one.
    static int Index(const DirEntry* p) {
        int i = 1;
        for (const DirEntry* q = ListHead; q && q != p; q = q->Next) ++i;
        return i;
    }
};

}  // namespace

TEST_F(ListView, RowsOutsideTheListOrPastItsEndDrawNothing) {
    Fill(5);
    const std::string before = guiloop::Snapshot();
    for (int16_t row : {0, -1, 24, 32767}) {
        RowNode = ListHead;
        EXPECT_TRUE(DrawRow(row, 1).Empty()) << row;
        EXPECT_EQ(RowNode, ListHead) << "row " << row << " leaves RowNode alone";
    }
    // Row 6 is a visible row without an entry, so unlike the rows above it does change RowNode, to
    // null.
    EXPECT_TRUE(DrawRow(6, 1).Empty());
    EXPECT_EQ(RowNode, nullptr) << "a row past the end has no entry";
    EXPECT_EQ(guiloop::Snapshot(), before) << "and nothing visible was drawn";
}

TEST_F(ListView, HighlightChangesOnlyItsRowAndComesOffExactly) {
    Fill(30);
    const std::string plain = guiloop::Snapshot();
    // The first row, a hidden entry (F02) and the last row.
    for (int16_t row : {1, 3, 23}) {
        NameText text = DrawRow(row, 1);
        EXPECT_EQ(text.Str(), RowNode->Name.Str());
        // Top pixel line of the row: row 3 starts at 35, row 23 at 175.
        const int y = 21 + (row - 1) * 7;
        const std::string lit = guiloop::Snapshot();
        EXPECT_EQ(guiloop::ChangedOutside(plain, lit, 98, y, 162, y + 6), 0) << "row " << row;
        int blue = 0, fg = 0;
        for (int x = 98; x <= 162; ++x)
            for (int dy = 0; dy < 7; ++dy) {
                uint8_t px = static_cast<uint8_t>(lit[static_cast<size_t>((y + dy) * 320 + x)]);
                blue += px == 1;
                // Keeps the last pixel that isn't blue, which is the text colour.
                if (px != 1) fg = px;
            }
        // More than half of the row's 7 x 65 pixels must be background.
        EXPECT_GT(blue, 7 * 65 / 2) << "row " << row << " on blue";
        EXPECT_EQ(fg, (RowNode->Attr & 0x02) ? 8 : 7) << "row " << row << ": hidden rows stay dark grey";
        DrawRow(row, 0);
        EXPECT_EQ(guiloop::Snapshot(), plain) << "row " << row << " back as RedrawList drew it";
    }
}

// With 30 entries and 23 rows the top entry can be at most 30 - 23 + 1 = 8, so a step of 100 from
// 4 stops there and one more step changes nothing.
TEST_F(ListView, TopEntryFollowsTheScrollBar) {
    Fill(30);
    struct Step {
        int16_t delta;
        int top;  // entry in row 1 afterwards
    } steps[] = {{5, 6}, {-2, 4}, {100, 8}, {1, 8}, {-100, 1}, {-1, 1}};
    for (const Step& s : steps) {
        gui::ScrollBy(ListScroll, s.delta);
        // The list is redrawn only when the bar reports a move; after that the previous position
        // must have caught up with the current one.
        if (ListScroll->Changed) RedrawList();
        EXPECT_EQ(Index(TopNode), s.top) << "after " << s.delta;
        EXPECT_EQ(ListScroll->Position, s.top);
        EXPECT_EQ(ListScroll->PrevPosition, ListScroll->Position);
    }
    // A page exactly full cannot scroll; one more entry allows one step.
    for (int n : {23, 24}) {
        Fill(n);
        gui::ScrollBy(ListScroll, 5);
        if (ListScroll->Changed) RedrawList();
        // Gives top entry 1 for 23 entries and 2 for 24, though 5 steps were asked for.
        EXPECT_EQ(Index(TopNode), n - 22) << n << " entries";
    }
}
