// The program's run sequence: the modules start bottom-to-top, the font is
// found and loaded, graphics mode, the textured background and the pointer,
// one file dialog, then text mode, the font released, and the end.
#include "app/run.h"

#include "app/locator.h"
#include "filedlg/filedlg.h"
#include "gfx/gfx.h"
#include "gui/gui.h"
#include "mouse/mouse.h"
#include "platform/host/start/host.h"
#include "platform/pc/console.h"
#include "platform/pc/system.h"

namespace app {

// [SECTION] State

constexpr int FontCount = 1;    // entries of both tables below
PString FontFiles[FontCount];   // names to find; after LocateFile, the paths found
gfx::FontRec Fonts[FontCount];  // the font loaded from each entry of FontFiles

namespace {
constexpr uint8_t TextAttrNormal = gfx::MakeTextAttr(gfx::LightGray, gfx::Black);
constexpr uint8_t TextureBase = 22;  // the background's colours: the default palette's greys 22..27
constexpr uint8_t TextureRange = 6;
// What the settings ask of the dialog besides its title and pattern.
void SetUpDialog() {
    switch (host::DialogMode()) {
        case host::DialogKind::Open:
            filedlg::DlgKind = filedlg::DialogKind::Open;
            break;
        case host::DialogKind::Save:
            filedlg::DlgKind = filedlg::DialogKind::Save;
            break;
        case host::DialogKind::Directory:
            filedlg::DlgKind = filedlg::DialogKind::Directory;
            break;
    }
    PString glob;
    for (int i = 0; host::DialogFilterGlob(i, glob); ++i)
        if (!filedlg::AddFilterGlob(glob)) break;  // no room: every file is shown
}

}  // namespace

void RunProgram() {
    // Module start-up, bottom-to-top. The console run-time is up once
    // the platform has started.
    LocatorInit();
    gfx::GraphicsInit();
    mouse::MouseInit();
    gui::GuiInit();
    filedlg::FileDialogInit();
    // The random generator, seeded from the clock.
    gfx::Randomize();
    // The font tables.
    for (gfx::FontRec& f : Fonts) f.Bitmap = nullptr;
    FontFiles[0] = "5x7font.DAT";
    // Every font file must be found before anything is drawn.
    for (PString& name : FontFiles) {
        if (!LocateFile(name)) {
            PString line = "Error: Program file ";
            line += name;
            line += std::string_view(" not found.");
            con::WriteLn(line);
            con::WriteLn(std::string_view("Program Aborted."));
            sys::Halt(1);
        }
    }
    // Load it from the path found.
    gfx::LoadFont(FontFiles[0], 5, 7, Fonts[0]);
    // Graphics mode; the driver takes its ranges from it.
    gfx::SetGraphicsMode();
    mouse::MouseReset();
    // A new seed, so the texture differs from run to run.
    gfx::Randomize();
    gfx::PaintTexture(0, 0, gfx::MaxX, gfx::MaxY, TextureBase, TextureRange);
    // The dialog, with the pointer shown around it: "Open" and "*.*"
    // unless the settings give another title or pattern, another purpose
    // or a filter.
    SetUpDialog();
    mouse::MouseShow();
    const PString result = filedlg::FileDialog(host::DialogTitle(), host::DialogPattern(), Fonts[0]);
    mouse::MouseHide();
    // Text mode; the result goes to the host.
    gfx::SetTextMode();
    host::ReportResult(result);
    // Fonts released, the normal attribute, the end.
    for (gfx::FontRec& f : Fonts) gfx::DisposeFont(f);
    con::SetTextAttr(TextAttrNormal);
    sys::Halt(0);
}

}  // namespace app
