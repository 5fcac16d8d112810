// The four file-operation sub-dialogs: rename, delete, make directory and
// remove directory. One routine shape with a table of texts, sizes and DOS
// operations: a small window at (140, 100) with a heading, an "input"
// prompt holding the name, "  Ok  " and "Cancel". On success the listing is
// re-read and a yellow mark goes over the panel's size line; on failure a
// message box explains and the sub-dialog stays open.
#include "filedlg/filedlg.h"
#include "filedlg/internal.h"
#include "platform/dos/dos.h"

namespace filedlg {

namespace {

enum class Op { Rename, Delete, MakeDir, RemoveDir };

// One member of the family; sizes in cells of the dialog font.
struct OpDialog {
    Op Kind;
    int16_t WidthCells;   // window x2 = WidthCells * W + 143
    int16_t HeightCells;  // window y2 = HeightCells * H + 108
    const char* Heading;
    uint8_t PromptWidth;
    const char* Failure;
    const char* Mark;  // nullptr: no mark
};

constexpr OpDialog OpDialogs[4] = {
    {Op::Rename, 22, 4, "Rename File:", 12, "Couldn't rename file.", "   RENAMED   "},
    {Op::Delete, 14, 3, "Delete File:", 13, "Couldn't delete file.", "   DELETED   "},
    {Op::MakeDir, 15, 3, "Make Directory:", 14, "Couldn't create directory.", nullptr},
    {Op::RemoveDir, 17, 3, "Remove Directory:", 16, "Couldn't remove directory.", "   REMOVED   "},
};

constexpr int16_t DialogX1 = 140, DialogY1 = 100;
constexpr uint8_t InputAccept = gui::AcceptPath | gui::AcceptWild;

uint16_t Perform(Op kind, const PString& name, const PString& t) {
    switch (kind) {
        case Op::Rename:
            return dos::RenameFile(name, t);
        case Op::Delete:
            return dos::DeleteFile(t);
        case Op::MakeDir:
            return dos::MakeDir(t);
        case Op::RemoveDir:
            return dos::RemoveDir(t);
    }
    return dos::ErrInvalidFunction;
}

// Frame, texts, prompt and buttons, with the pointer hidden.
gui::PromptRec* BuildWindow(const OpDialog& d, const PString& name) {
    const gui::WindowRec& w = *gui::TopWindow;
    const int16_t X1 = w.X1, Y1 = w.Y1, X2 = w.X2, Y2 = w.Y2, W = CellW, H = CellH;
    const bool rename = d.Kind == Op::Rename;
    TextState saved = SaveTextState();
    gfx::SetTextJustify(255, 255);
    mouse::MouseHide();
    gfx::FrameRect(X1, Y1, X2, Y2, gfx::DarkGray);
    gui::FillArea(X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, gfx::Black);
    gfx::SetTextColors(gfx::White, gfx::Black);
    gfx::DrawText(X1 + 2, Y1 + 2, d.Heading, DlgFont);
    if (rename) {
        PString oldName = "Old Name:";
        oldName.Append(name);
        gfx::SetTextColors(gfx::LightGray, gfx::Black);
        gfx::DrawText(X1 + 2, Y1 + 2 + H, oldName, DlgFont);
        gfx::DrawText(X1 + 2, Y1 + 2 * H + 3, "New Name:", DlgFont);
    }
    int16_t px = rename ? X1 + 2 + 9 * W : X1 + 2;
    int16_t py = rename ? Y1 + 2 * H + 2 : Y1 + H + 2;
    gui::CreatePrompt("input", px, py, d.PromptWidth, 79, InputAccept, gui::CharSet(), name, DlgFont);
    gui::PromptRec* prompt = gui::GuiError ? nullptr : gui::GetPromptPtr("input");
    int16_t by = rename ? Y1 + 3 * H + 5 : Y1 + 2 * H + 5;
    gui::CreateButton("", X1 + 2, by, 0, 0, "  Ok  ", 3, DlgFont, gfx::Black, gfx::Red, false, 0, 0);
    gui::CreateButton("", X1 + 6 * W + 5, by, 0, 0, "Cancel", 1, DlgFont, gfx::Black, gfx::Red, false, 0, 0);
    RestoreTextState(saved);
    if (prompt) gui::FocusPrompt(prompt);  // hides the pointer itself
    mouse::MouseShow();
    return prompt;
}

// Until Ok, Enter, Cancel or Esc. True when the operation succeeded.
bool RunLoop(const OpDialog& d, const PString& name, gui::PromptRec* prompt) {
    for (;;) {
        gfx::WaitRetrace();
        gui::PollKey();
        gui::DispatchEvents();
        if (gui::EventId == "  Ok  " || (gui::EventId == "input" && gui::PromptEntered)) {
            PString t = prompt->Text;
            if (t.Empty() || (d.Kind == Op::Rename && t == name)) return false;
            if (Perform(d.Kind, name, t) == 0) return true;
            gui::SystemMessage(d.Failure, DlgFont);
            gui::FocusPrompt(prompt);
        } else if (gui::EventId == "Cancel" || gui::KeyChar == 27 || gui::KeyChar == 13) {
            return false;
        }
    }
}

int16_t WindowX2(const OpDialog& d) {
    return static_cast<int16_t>(d.WidthCells * CellW + 143);
}
int16_t WindowY2(const OpDialog& d) {
    return static_cast<int16_t>(d.HeightCells * CellH + 108);
}

void RunOpDialog(const OpDialog& d, const PString& name) {
    // The mode ends, the normal pointer comes back.
    if (d.Kind != Op::MakeDir) {
        RenameMode = DeleteMode = RmDirMode = false;
        mouse::SetMouseShape(SavedMouseShape);
    }
    // The window.
    gui::CreateWindow(DialogX1, DialogY1, WindowX2(d), WindowY2(d), true);
    if (gui::TakeGuiError() != 0) return;
    // Build and run, unless a control is missing.
    gui::PromptRec* prompt = BuildWindow(d, name);
    bool changed = false;
    if (gui::TakeGuiError() == 0) changed = RunLoop(d, name, prompt);
    // Back to the dialog; re-read and mark after a change.
    gui::DeleteWindow();
    if (!changed) return;
    RefreshListing();
    if (d.Mark) DrawEntryMark(d.Mark);
}

}  // namespace

// [SECTION] Routines

// A sub-dialog holds its window, its prompt and two buttons while its
// failure message is up; the loop's own messages, and the question before
// a file is replaced, come over the dialog alone.
uint32_t SubDialogHeapBytes() {
    uint32_t most = 0;
    for (const OpDialog& d : OpDialogs) {
        uint32_t bytes = gui::WindowHeapBytes(DialogX1, DialogY1, WindowX2(d), WindowY2(d), true) +
                         gui::PromptHeapBytes() + 2 * gui::ButtonHeapBytes() +
                         gui::MessageHeapBytes(d.Failure, DlgFont);
        if (bytes > most) most = bytes;
    }
    for (const char* m : LoopMessages) {
        uint32_t bytes = gui::MessageHeapBytes(m, DlgFont);
        if (bytes > most) most = bytes;
    }
    uint32_t ask = gui::AskHeapBytes(ReplaceQuestion, DlgFont);
    return ask > most ? ask : most;
}

void RenameFileDialog(const PString& name) {
    RunOpDialog(OpDialogs[0], name);
}
void DeleteFileDialog(const PString& name) {
    RunOpDialog(OpDialogs[1], name);
}
void MakeDirDialog(const PString& name) {
    RunOpDialog(OpDialogs[2], name);
}
void RemoveDirDialog(const PString& name) {
    RunOpDialog(OpDialogs[3], name);
}

}  // namespace filedlg
