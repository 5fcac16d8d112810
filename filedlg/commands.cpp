// The dialog's event loop: one pass per display frame polls the toolkit,
// acts on the control that fired (accept, cancel, the three modes with their
// pointers, make directory, parent, all files, drives, a typed pattern; in
// a Save dialog a typed name, checked and asked about before it replaces a
// file; in a directory's the directory named or the current one), then
// follows the left button in the list (highlight, panel, auto-scroll), acts
// on the entry where it is released, and pages the list with PgUp, PgDn,
// Ctrl+Home and Ctrl+End.
#include <cstdint>

#include "filedlg/filedlg.h"
#include "filedlg/internal.h"
#include "platform/dos/dos.h"
#include "platform/pc/scancodes.h"

namespace filedlg {

// [SECTION] State (described in filedlg/internal.h)

PString Pattern;
PString CurDir;
bool RenameMode = false;
bool DeleteMode = false;
bool RmDirMode = false;
mouse::MouseShape SavedMouseShape = mouse::DefaultMouseShape;

// One arrow (rows 1-11) with REN, DEL or RD beside its tail; hot spot at the tip.
const mouse::MouseShape RenameMouseShape = {
    {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x003F, 0x07FF, 0x0316, 0x1572,
     0x3314, 0xF576, 0xF516},
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7800, 0x7000, 0x6CE9, 0x4A8D,
     0x0CEB, 0x0A89, 0x0AE9},
    0,
    0,
};
const mouse::MouseShape DeleteMouseShape = {
    {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x003F, 0x07FF, 0x098B, 0x1ABB,
     0x3A8B, 0xFABB, 0xF988},
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7800, 0x7000, 0x6674, 0x4544,
     0x0574, 0x0544, 0x0677},
    0,
    0,
};
const mouse::MouseShape RmDirMouseShape = {
    {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x003F, 0x07FF, 0x099F, 0x1AAF,
     0x39AF, 0xFAAF, 0xFA9F},
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7800, 0x7000, 0x6660, 0x4550,
     0x0650, 0x0550, 0x0560},
    0,
    0,
};

namespace {

// Where a left press went down: in the list, on which row showing which
// entry of which read, and whether its release changed the listing.
struct ListPress {
    bool InList = false;  // strictly inside the list frame; false for a press anywhere else
    int16_t Row = -1;
    DirEntry* Top = nullptr;  // TopNode at the press: with Row and Read, the entry pressed
    uint16_t Read = 0;        // ReadCount at the press
    bool ChangedListing = false;
};

// Loop state of one dialog call.
struct LoopState {
    bool Done = false;
    bool InList = false;   // the current press began strictly inside the list frame
    int16_t LastRow = -1;  // row highlighted last; -1 for none
    ListPress Press;       // the last left press the loop saw
    ResultText Result;
    gui::PromptRec* Prompt = nullptr;  // the "pattern" prompt
};

void ReadCurDir() {
    dos::GetCurrentDir(0, CurDir);
}

void Message(const char* text) {
    gui::SystemMessage(text, DlgFont);
}

void ShowPromptText(LoopState& st, const PString& text) {
    st.Prompt->Text = text;
    mouse::MouseHide();
    gui::DrawPrompt(st.Prompt);
    mouse::MouseShow();
}

void EndModes() {
    if (!RenameMode && !DeleteMode && !RmDirMode) return;
    RenameMode = DeleteMode = RmDirMode = false;
    mouse::SetMouseShape(SavedMouseShape);
}

void StartMode(bool& mode, const mouse::MouseShape& shape) {
    mode = true;
    mouse::SetMouseShape(shape);
}

bool IsDriveId(const gui::IdStr& id) {
    return id.Len == 2 && id[1] >= 'A' && id[1] <= 'Z' && id[2] == ':';
}

// [SECTION] Navigation

void ChangeDrive(uint8_t letter) {
    uint8_t d = static_cast<uint8_t>(letter - 0x40);  // 1 = A:
    if (dos::DiskFree(d) == -1) {
        Message(DriveNotReady);
        return;
    }
    dos::GetCurrentDir(d, CurDir);
    if (dos::ChangeDir(CurDir) != 0) Message(CannotChangeDrive);
    ReadCurDir();
    RefreshListing();
}

// Characters up to and including the last "\" or ":" of a path.
int DirPartLength(const PString& path) {
    for (int i = path.Length(); i >= 1; --i)
        if (path[i] == '\\' || path[i] == ':') return i;
    return 0;
}

// D:\DATA\*.TXT moves to D:\DATA and lists *.TXT; a subdirectory's name
// enters it and lists everything.
void ChangePattern(LoopState& st) {
    Pattern = st.Prompt->Text;
    dos::DirStr dir;
    dos::NameStr name;
    dos::ExtStr ext;
    const PString full = dos::FExpand(Pattern);
    dos::FSplit(full, dir, name, ext);
    if (dir.Length() > 3 && dir[dir.Length()] == '\\') dir.SetLength(dir.Length() - 1);
    // A directory part longer than the split keeps cannot be entered; cut
    // short it could name another directory, so it is refused whole.
    if (DirPartLength(full) > dos::DirStr::Capacity || dos::ChangeDir(dir) != 0) Message(CannotChangeDir);
    Pattern = name;
    Pattern.Append(ext);
    if (Pattern == "*.*") FilterOn = false;  // typed: every file again
    if (Pattern.Empty()) Pattern = "*.*";
    if (dos::ChangeDir(Pattern) == 0) Pattern = "*.*";
    ReadCurDir();
    ShowPromptText(st, Pattern);
    RefreshListing();
}

// [SECTION] Accepting

bool HasWildcard(const PString& s) {
    return s.Find('*') > 0 || s.Find('?') > 0;
}

// After a message the prompt takes the keys again, for a corrected name.
void Refuse(LoopState& st, const char* why) {
    Message(why);
    gui::FocusPrompt(st.Prompt);
}

// A name to save under: a pattern in the prompt is listed instead; a name
// whose directory, drive or file cannot take a file is refused, saying
// why; an existing file only after the user agreed to replace it.
void AcceptSave(LoopState& st) {
    const PString t = st.Prompt->Text;
    if (t.Empty()) return;
    if (HasWildcard(t)) {
        if (!(t == Pattern)) ChangePattern(st);
        return;
    }
    uint8_t attr = 0;
    uint16_t e = dos::GetFileAttr(t, attr);
    if (e == 0 && (attr & dos::AttrDirectory)) return Refuse(st, IsADirectory);
    if (e == dos::ErrNotReady) return Refuse(st, DriveNotReady);
    if (e != 0 && e != dos::ErrFileNotFound) return Refuse(st, NotAName);
    const bool exists = e == 0;
    switch (dos::TestCreate(t)) {
        case dos::ErrNone:
            break;
        case dos::ErrWriteProtected:
            return Refuse(st, DriveReadOnly);
        case dos::ErrAccessDenied:  // the entry's own bits first: a device or a link out is no file
            if (exists && (attr & dos::AttrReadOnly)) return Refuse(st, FileReadOnly);
            return Refuse(st, exists && (attr & dos::AttrSystem) ? NotAFile : DirReadOnly);
        case dos::ErrFileExists:
            return Refuse(st, NameReserved);
        case dos::ErrNotReady:
            return Refuse(st, DriveNotReady);
        default:
            return Refuse(st, NotAName);
    }
    if (exists && !gui::AskMessage(ReplaceQuestion, DlgFont)) {
        gui::FocusPrompt(st.Prompt);
        return;
    }
    st.Result = t;
    st.Done = true;
}

// A directory: the one the prompt names, entered to be sure it can be, or
// the current one when the prompt holds a pattern. The result is its full
// DOS path.
void AcceptDirectory(LoopState& st) {
    const PString t = st.Prompt->Text;
    if (!t.Empty() && !HasWildcard(t) && dos::ChangeDir(t) != 0) return Refuse(st, CannotChangeDir);
    ReadCurDir();
    st.Result = CurDir;
    st.Done = true;
}

void Accept(LoopState& st) {
    switch (DlgKind) {
        case DialogKind::Open:
            st.Result = st.Prompt->Text;
            st.Done = true;
            break;
        case DialogKind::Save:
            AcceptSave(st);
            break;
        case DialogKind::Directory:
            AcceptDirectory(st);
            break;
    }
}

// In a Save dialog Enter on a plain name (no wildcard, no drive or
// directory alone, not a directory's name) saves as the button does.
bool EnteredSaveName(const PString& t) {
    if (DlgKind != DialogKind::Save || t.Empty() || HasWildcard(t)) return false;
    uint8_t last = t[t.Length()];
    if (last == '\\' || last == ':' || last == '.') return false;  // "D:", "SUB\", "..", "."
    uint8_t attr = 0;
    return !(dos::GetFileAttr(t, attr) == 0 && (attr & dos::AttrDirectory));
}

void ActOnControl(LoopState& st) {
    const gui::IdStr& id = gui::EventId;
    EndModes();
    if (id == AcceptId) {
        Accept(st);
    } else if (id == "Rename") {
        StartMode(RenameMode, RenameMouseShape);
    } else if (id == "Delete") {
        StartMode(DeleteMode, DeleteMouseShape);
    } else if (id == "MkDir") {
        MakeDirDialog("");
    } else if (id == "RmDir") {
        StartMode(RmDirMode, RmDirMouseShape);
    } else if (id == "Cancel") {
        st.Result.Clear();
        st.Done = true;
    } else if (id == "\\..") {
        dos::ChangeDir("..");  // fails quietly at the root
        ReadCurDir();
        RefreshListing();
    } else if (id == "*.*") {
        FilterOn = false;
        Pattern = "*.*";
        ShowPromptText(st, Pattern);
        RefreshListing();
    } else if (IsDriveId(id)) {
        ChangeDrive(id[1]);
    } else if (id == "pattern" && gui::PromptEntered && EnteredSaveName(st.Prompt->Text)) {
        Accept(st);
    } else if (id == "pattern" && gui::PromptEntered && FilterOn && st.Prompt->Text == "*.*") {
        FilterOn = false;  // the pattern as it was, every file again
        RefreshListing();
    } else if (id == "pattern" && gui::PromptEntered && !(st.Prompt->Text == Pattern)) {
        ChangePattern(st);
    }
}

// [SECTION] The list under the left button

void ActOnEntry(LoopState& st, int16_t row) {
    PString s = DrawRow(row, 0);
    while (s.Length() > 0 && s[s.Length()] == ' ') s.SetLength(s.Length() - 1);
    if (s.Empty()) return;
    if (s[1] == '\\') {
        s.Delete(1, 1);
        if (RmDirMode) {
            RemoveDirDialog(s);
            return;
        }
        if (dos::ChangeDir(s) != 0) Message(CannotChangeDir);
        ReadCurDir();
        RefreshListing();
    } else if (!(s == EmptyDirName)) {
        if (DeleteMode) {
            DeleteFileDialog(s);
        } else if (RenameMode) {
            RenameFileDialog(s);
        } else {
            ShowPromptText(st, s);
            if (gui::ClickCount[0] == 2) Accept(st);
        }
    }
}

bool InsideList() {
    return ListX1 < mouse::MouseX && mouse::MouseX < ListX2 && ListY1 < mouse::MouseY &&
           mouse::MouseY < ListY2;
}

int16_t RowUnderPointer() {
    if (!InsideList()) return -1;
    return static_cast<int16_t>((mouse::MouseY - (ListY1 + 1) + CellH) / CellH);
}

// The toolkit counts a press on no control as a repeat of the press before
// when that one was on no control either; in the list only a press on the
// same row showing the same entry repeats it. The second press of a double
// click whose first press changed the listing is dropped: it highlights
// nothing, acts on nothing and starts no new double click.
void TakeLeftPress(LoopState& st) {
    ListPress now;
    now.InList = InsideList();
    now.Row = RowUnderPointer();
    now.Top = TopNode;
    now.Read = ReadCount;
    const ListPress& before = st.Press;
    if (now.InList) {
        bool sameRow = gui::ClickCount[0] >= 2 && before.InList && now.Row == before.Row;
        bool dropped = sameRow && before.ChangedListing;
        bool sameEntry = sameRow && now.Top == before.Top && now.Read == before.Read;
        if (dropped || !sameEntry) gui::ClickCount[0] = 1;
        if (dropped) now = ListPress();
    }
    st.Press = now;
    st.InList = now.InList;
    st.LastRow = -1;
}

void FollowLeftButton(LoopState& st) {
    uint8_t state = gui::MouseBtnState[0];
    if (state == 1) TakeLeftPress(st);
    if (state < 1 || state > 3 || !st.InList) return;
    int16_t row = RowUnderPointer();
    if (row != st.LastRow) {
        DrawRow(st.LastRow, 0);
        DrawRow(row, 1);
        st.LastRow = row;
        if (RowNode && !(RowNode->Name.Copy(1, 11) == EmptyDirName)) DrawEntryInfo(*RowNode);
    }
    if (mouse::MouseY < ListY1 + 1) gui::ScrollBy(ListScroll, static_cast<int16_t>(-ListScroll->Step));
    if (mouse::MouseY > ListY2 - 1) gui::ScrollBy(ListScroll, ListScroll->Step);
    if (state == 3) {
        uint16_t read = ReadCount;
        ActOnEntry(st, row);
        if (ReadCount != read) st.Press.ChangedListing = true;
    }
}

// [SECTION] Page keys

// PgDn and PgUp move the list by a page less one row, so the row at the
// edge stays in sight; Ctrl+Home and Ctrl+End go to the first and the last
// page. The focused prompt leaves these keys to the dialog; the bar clamps.
void TakePageKey() {
    const int16_t page = static_cast<int16_t>(ListRows > 1 ? ListRows - 1 : 1);
    switch (gui::ScanCode) {
        case bios::ScanPgDn:
            gui::ScrollBy(ListScroll, page);
            break;
        case bios::ScanPgUp:
            gui::ScrollBy(ListScroll, static_cast<int16_t>(-page));
            break;
        case bios::ScanCtrlHome:
            gui::ScrollBy(ListScroll, INT16_MIN);
            break;
        case bios::ScanCtrlEnd:
            gui::ScrollBy(ListScroll, INT16_MAX);
            break;
        default:
            break;
    }
}

}  // namespace

// [SECTION] The loop

ResultText RunDialogLoop(const PString& pattern) {
    LoopState st;
    st.Prompt = gui::GetPromptPtr("pattern");
    gui::FocusPrompt(st.Prompt);
    ReadCurDir();
    Pattern = ResultText(pattern);
    if (DlgKind == DialogKind::Save && !Pattern.Empty() && !HasWildcard(Pattern)) Pattern = "*.*";
    RefreshListing();
    while (!st.Done) {
        gfx::WaitRetrace();
        gui::PollKey();
        gui::DispatchEvents();
        if (!gui::EventId.Empty()) ActOnControl(st);
        if (!st.Done) FollowLeftButton(st);
        if (!st.Done) TakePageKey();
        if (ListScroll->Changed) RedrawList();
        // Without a mouse driver nothing but the keyboard can give the pattern
        // prompt the focus back once Enter, Esc or a sub-dialog took it away.
        if (!st.Done && !mouse::MousePresent && gui::ActivePrompt == nullptr) gui::FocusPrompt(st.Prompt);
    }
    return st.Result;
}

}  // namespace filedlg
