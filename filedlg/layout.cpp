// FileDialog: builds the dialog window and its controls (every position
// follows from the font's cell size), runs the command loop, and takes it
// all down again. The window is centred horizontally and runs from y 8 to
// 191; with the 5 x 7 font it spans x 61 to 258.
#include "filedlg/filedlg.h"
#include "filedlg/internal.h"
#include "platform/dos/dos.h"

namespace filedlg {

// [SECTION] State (described in filedlg/internal.h)

PStr<6> ButtonLabels[6] = {"xxxxxx", "Rename", "Delete", "MkDir", "RmDir", "Cancel"};
uint8_t ButtonHotKeys[6] = {1, 1, 1, 1, 4, 1};  // RmDir: Alt+I; entry 1 follows the title

int16_t CellW = 0, CellH = 0;
gfx::FontRec DlgFont;
int16_t ListX1 = 0, ListY1 = 0, ListX2 = 0, ListY2 = 0;
int16_t ListRows = 0;
int16_t PathWidth = 0;
int16_t FilesX = 0, FilesY = 0;
int16_t InfoX = 0, InfoY = 0;
int16_t FileInfoY = 0;
bool DriveExists[26] = {};

namespace {

constexpr int16_t WindowTop = 8;
constexpr int16_t WindowBottom = 191;
constexpr uint8_t PatternAccept = gui::AcceptPath | gui::AcceptWild;

void CreateCommandButton(const PString& id, const PString& caption, int16_t x1, int16_t y1, int16_t x2,
                         uint8_t hotKey) {
    gui::CreateButton(id, x1, y1, x2, 0, caption, hotKey, DlgFont, gfx::Black, gfx::Red, false, 0, 0);
}

// The title's hot key: its first letter or digit that no other command
// button has for its own (R, D, M, I, C), 0 for none ("Choose" takes H).
uint8_t TitleHotKey(const PStr<6>& title) {
    for (int i = 1; i <= title.Length(); ++i) {
        uint8_t c = title[i];
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 0x20);
        bool taken = !((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));  // no Alt key
        for (int b = 1; b < 6 && !taken; ++b) {
            uint8_t other = ButtonLabels[b][ButtonHotKeys[b]];
            if (other >= 'a' && other <= 'z') other = static_cast<uint8_t>(other - 0x20);
            taken = other == c;
        }
        if (!taken) return static_cast<uint8_t>(i);
    }
    return 0;
}

// A drive exists when selecting it makes it current. No disk is read.
void DetectDrives() {
    uint8_t current = dos::GetCurrentDrive();
    for (uint8_t d = 0; d < 26; ++d) {
        dos::SelectDrive(d);
        DriveExists[d] = dos::GetCurrentDrive() == d;
    }
    dos::SelectDrive(current);
}

// The parts of the window, built with the pointer hidden, in this order:
// the order of the controls decides which one a press finds first.

// The frame, the black inside and the pattern prompt along the top.
void BuildPatternLine(const gui::WindowRec& w, const PString& pattern) {
    const int16_t X1 = w.X1, Y1 = w.Y1, X2 = w.X2, Y2 = w.Y2, W = CellW;
    gfx::FrameRect(X1, Y1, X2, Y2, gfx::DarkGray);
    gui::FillArea(X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, gfx::Black);
    gfx::SetTextColors(gfx::White, gfx::Black);
    gfx::DrawText(X1 + 2, Y1 + 3, "Pattern:", DlgFont);
    int16_t promptWidth = static_cast<int16_t>((X2 - X1 - 8 * W - 5) / W);
    gui::CreatePrompt("pattern", X1 + 2 + 8 * W, Y1 + 2, static_cast<uint8_t>(promptWidth), 79, PatternAccept,
                      gui::CharSet(), pattern, DlgFont);
}

// The six command buttons down the left edge, "Files:" under them.
void BuildCommandColumn(const gui::WindowRec& w) {
    const int16_t X1 = w.X1, Y1 = w.Y1, W = CellW, H = CellH;
    for (int i = 1; i <= 6; ++i)
        CreateCommandButton(i == 1 ? PString(AcceptId) : PString(), ButtonLabels[i - 1], X1 + 2,
                            Y1 + 2 + (H + 3) * i, X1 + 6 * W + 4, ButtonHotKeys[i - 1]);
    FilesX = X1 + 2;
    FilesY = Y1 + 2 + 7 * (H + 3);
    gfx::SetTextColors(gfx::LightGray, gfx::Black);
    gfx::DrawText(FilesX, FilesY, "Files:", DlgFont);
}

// The list's frame, as many rows as fit above the path line, and its
// "filelist" scroll bar, which takes the wheel over the list too.
void BuildList(const gui::WindowRec& w) {
    const int16_t X1 = w.X1, Y1 = w.Y1, X2 = w.X2, Y2 = w.Y2, W = CellW, H = CellH;
    ListX1 = X1 + 6 * W + 6;
    ListX2 = ListX1 + 13 * W + 1;
    ListY1 = Y1 + H + 5;
    ListRows = static_cast<int16_t>(((Y2 - 2 - H) - ListY1 - 1) / H);
    ListY2 = ListY1 + ListRows * H + 1;
    gfx::FrameRect(ListX1, ListY1, ListX2, ListY2, gfx::DarkGray);
    PathWidth = static_cast<int16_t>((X2 - X1 + 1 - 4) / W);
    gui::CreateScrollBar("filelist", ListX2 + 2, ListY1, ListX2 + H + 3, ListY2, 1, 1, 1,
                         static_cast<uint16_t>(ListRows), 1, DlgFont, true, 0, 0);
    ListScroll = gui::GuiError ? nullptr : gui::GetScrollPtr("filelist");
    if (ListScroll) gui::TieScrollArea(ListScroll, ListX1, ListY1, ListX2, ListY2);
}

// Parent and all files at rightX, and one button per drive beside them, in
// rows as wide as the window allows. Returns the y of the last drive row.
int16_t BuildRightColumn(const gui::WindowRec& w, int16_t rightX) {
    const int16_t X2 = w.X2, W = CellW, H = CellH;
    gui::CreateButton("", rightX, ListY1, 0, 0, "\\..", 0, DlgFont, gfx::Black, gfx::Red, false, 0, 0);
    gui::CreateButton("", rightX, ListY1 + H + 3, 0, 0, "*.*", 0, DlgFont, gfx::Black, gfx::Red, false, 0, 0);
    const int16_t rowStart = rightX + 3 * W + 3;
    int16_t x = rowStart, y = ListY1, lastRowY = ListY1;
    for (int d = 0; d < 26; ++d) {
        if (!DriveExists[d]) continue;
        PStr<2> caption;
        caption.Append(static_cast<uint8_t>('A' + d));
        caption.Append(':');
        gui::CreateButton("", x, y, 0, 0, caption, 0, DlgFont, gfx::Black, gfx::Red, false, 0, 0);
        lastRowY = y;
        x = x + 2 * W + 3;
        if (x > X2 - (2 * W + 3)) {
            x = rowStart;
            y = y + H + 3;
        }
    }
    return lastRowY;
}

// The panel's rules and labels at rightX, under the right column's buttons.
void DrawPanelFrame(const gui::WindowRec& w, int16_t rightX, int16_t lastRowY) {
    const int16_t X2 = w.X2, H = CellH;
    InfoX = rightX;
    InfoY = (lastRowY > ListY1 + H + 3 ? lastRowY : ListY1 + H + 3) + H + 3;
    gfx::HLine(InfoX, X2, InfoY, gfx::DarkGray);
    InfoY = InfoY + 2;
    FileInfoY = InfoY + 6 * H;
    gfx::HLine(InfoX, X2, FileInfoY, gfx::DarkGray);
    FileInfoY = FileInfoY + 2;
    gfx::HLine(InfoX, X2, FileInfoY + 5 * H, gfx::DarkGray);
    gfx::SetTextColors(gfx::LightGray, gfx::Black);
    gfx::DrawText(InfoX, InfoY, "Volume Label:", DlgFont);
    gfx::DrawText(InfoX, InfoY + 2 * H, "Disk Size:", DlgFont);
    gfx::DrawText(InfoX, InfoY + 4 * H, "Disk Free:", DlgFont);
    gfx::DrawText(InfoX, FileInfoY, "File Information", DlgFont);
    gfx::DrawText(InfoX, FileInfoY + 5 * H + 2, "Memory:", DlgFont);
}

// Everything inside the window.
void BuildWindow(const PString& pattern) {
    const gui::WindowRec& w = *gui::TopWindow;
    BuildPatternLine(w, pattern);
    BuildCommandColumn(w);
    BuildList(w);
    const int16_t rightX = ListX2 + CellH + 5;
    const int16_t lastRowY = BuildRightColumn(w, rightX);
    DrawPanelFrame(w, rightX, lastRowY);
}

}  // namespace

// [SECTION] Routines

void DialogWindowX(int16_t W, int16_t H, int16_t& x1, int16_t& x2) {
    int16_t t = static_cast<int16_t>(19 * W + H + 11);
    int16_t a = static_cast<int16_t>(t + 13 * W + 20), b = static_cast<int16_t>(t + 16 * W + 2);
    int16_t w = a > b ? a : b;
    x1 = static_cast<int16_t>(160 - (w + 1) / 2);
    x2 = static_cast<int16_t>(w / 2 + 159);
}

ResultText FileDialog(const PString& title, const PString& pattern, const gfx::FontRec& font) {
    // Arguments, modes, font.
    ResultText result;
    PStr<6> shortTitle = title;
    ResultText shortPattern = pattern;
    SavedMouseShape = mouse::CurrentMouseShape;
    RenameMode = DeleteMode = RmDirMode = false;
    DlgFont = font;
    CellH = font.Height;
    CellW = font.Width;
    // The window; nothing is drawn or kept when it cannot be made.
    int16_t x1, x2;
    DialogWindowX(CellW, CellH, x1, x2);
    gui::CreateWindow(x1, WindowTop, x2, WindowBottom, true);
    if (gui::TakeGuiError() != 0) {
        DlgFont = gfx::FontRec();
        FreeFilter();
        return result;
    }
    // Text state, drives, the window's contents.
    TextState saved = SaveTextState();
    gfx::SetTextJustify(255, 255);
    DetectDrives();
    ButtonLabels[0] = shortTitle;
    ButtonHotKeys[0] = TitleHotKey(shortTitle);
    FilterOn = FilterGlobs != nullptr;
    mouse::MouseHide();
    BuildWindow(shortPattern);
    mouse::MouseShow();
    // The command loop, unless a control is missing; every listing it
    // reads leaves room for the sub-dialogs and message boxes.
    if (gui::TakeGuiError() == 0) {
        ReadReserve = SubDialogHeapBytes();
        result = RunDialogLoop(shortPattern);
        mouse::SetMouseShape(SavedMouseShape);
    }
    ReadReserve = 0;
    // Take it all down.
    gui::DeleteWindow();
    RestoreTextState(saved);
    FreeList();
    FreeFilter();
    TopNode = RowNode = nullptr;
    ListScroll = nullptr;
    DlgFont = gfx::FontRec();
    return result;
}

}  // namespace filedlg
