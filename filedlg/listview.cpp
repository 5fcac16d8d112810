// The list box: ListRows rows of 13-character names inside a frame, the
// first shown entry following the "filelist" scroll bar, one highlighted
// row, and the path line along the bottom of the dialog window.
// RefreshListing is what every command calls after a change.
#include "filedlg/filedlg.h"
#include "filedlg/internal.h"
#include "platform/dos/dos.h"

namespace filedlg {

// [SECTION] State (described in filedlg/internal.h)

gui::ScrollBarRec* ListScroll = nullptr;
DirEntry* TopNode = nullptr;
DirEntry* RowNode = nullptr;

namespace {

// Hidden entries in dark grey, the others in light grey.
uint8_t RowForeground(const DirEntry& e) {
    return (e.Attr & dos::AttrHidden) ? gfx::DarkGray : gfx::LightGray;
}

int16_t RowX() {
    return static_cast<int16_t>(ListX1 + 1);
}
int16_t RowY(int16_t row) {
    return static_cast<int16_t>(ListY1 + 1 + (row - 1) * CellH);
}

}  // namespace

// [SECTION] Routines

void RedrawList() {
    // Follow the bar by its change since the last acknowledgement.
    int d = ListScroll->PrevPosition - ListScroll->Position;
    for (; d > 0 && TopNode && TopNode->Prev; --d) TopNode = TopNode->Prev;
    for (; d < 0 && TopNode && TopNode->Next; ++d) TopNode = TopNode->Next;
    // Every row plainly; rows past the end as spaces.
    TextState saved = SaveTextState();
    RowNode = TopNode;
    mouse::MouseHide();
    for (int16_t r = 1; r <= ListRows; ++r) {
        if (RowNode) {
            gfx::SetTextColors(RowForeground(*RowNode), gfx::Black);
            gfx::DrawText(RowX(), RowY(r), RowNode->Name, DlgFont);
            RowNode = RowNode->Next;
        } else {
            gfx::SetTextColors(gfx::LightGray, gfx::Black);
            gfx::DrawText(RowX(), RowY(r), "             ", DlgFont);
        }
    }
    // The view has followed the bar.
    mouse::MouseShow();
    RestoreTextState(saved);
    gui::AckScrollBar(ListScroll);
}

NameText DrawRow(int16_t row, uint8_t highlight) {
    if (row < 1 || row > ListRows) return NameText();
    RowNode = TopNode;
    for (int16_t i = 1; i < row && RowNode; ++i) RowNode = RowNode->Next;
    NameText text;
    TextState saved = SaveTextState();
    if (RowNode) {
        text = RowNode->Name;
        gfx::SetTextColors(RowForeground(*RowNode), highlight);
    } else {
        gfx::SetTextColors(gfx::LightGray, gfx::Black);  // an empty row is never highlighted
    }
    mouse::MouseHide();
    gfx::DrawText(RowX(), RowY(row), text, DlgFont);
    mouse::MouseShow();
    RestoreTextState(saved);
    return text;
}

PString ShortenPath(const PString& dir, int16_t width) {
    PString s = dir;
    if (s.Length() > width) {
        while (s.Length() > width - 3) {
            int p = s.Find('\\');
            if (p == 0) {
                s.Delete(s.Length(), 1);
                continue;
            }
            // The first name below the root goes with its backslash; the
            // last name always stays.
            int q = s.Copy(p + 1, 255).Find('\\');
            if (q == 0) break;
            s.Delete(p + 1, q);
        }
        int p = s.Find('\\');
        if (p > 0) {
            s.InsertChar(p, '.');
            s.InsertChar(p, '.');
            s.InsertChar(p, '\\');
        }
    }
    s.SetLength(width < 0 ? 0 : width, ' ');
    return s;
}

void RefreshListing() {
    // The directory, read afresh.
    ReadDirectory(Pattern);
    // The path line.
    PString s = ShortenPath(CurDir, PathWidth);
    TextState saved = SaveTextState();
    gfx::SetTextColors(gfx::White, gfx::Black);
    mouse::MouseHide();
    gfx::DrawText(static_cast<int16_t>(gui::TopWindow->X1 + 2),
                  static_cast<int16_t>(gui::TopWindow->Y2 - CellH), s, DlgFont);
    RestoreTextState(saved);
    // The bar back to the top of the new range.
    gui::SetScrollBar(ListScroll, 1, static_cast<int16_t>(FilesShown), 1, static_cast<uint16_t>(ListRows));
    mouse::MouseShow();
    // The list from its head.
    TopNode = ListHead;
    RedrawList();
}

}  // namespace filedlg
