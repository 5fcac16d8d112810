// The file selection dialog: the "Open" window over the graphics screen, its
// sorted directory listing, the list box with its scroll bar and path line,
// the command loop, the information panel and the four file-operation
// sub-dialogs. Built on the GUI toolkit, the graphics and mouse layers and
// the DOS services; it knows nothing of the program around it. This header
// is what the program uses; filedlg/internal.h holds what the dialog's own
// pieces share.
#pragma once

#include "gfx/gfx.h"
#include "platform/pc/pstring.h"

namespace filedlg {

// The dialog's result: the pattern prompt's text when the user accepts, a
// name relative to the drive and directory the dialog leaves current; empty
// on cancel.
using ResultText = PStr<79>;

// What the next FileDialog call is for: choosing a file to open (the
// result is the prompt's text), a name to save under (an existing file only
// after the user agreed to replace it; a new name may not exist yet), or a
// directory (the result is its full DOS path). Open unless the program sets
// another before the call.
enum class DialogKind : uint8_t { Open, Save, Directory };
extern DialogKind DlgKind;

// Once at start-up, after GuiInit: no listing, no heap reserve, no filter.
void FileDialogInit();

// Adds a glob ("*.jpeg", "IMG_????.*") to the filter of the next FileDialog
// call: then only the files whose long names match one of its globs (and
// the pattern) are listed, until *.* is chosen. The call releases the
// filter at its end. False when the heap has no room: the filter is then
// dropped whole, so that no file is hidden by half of one.
bool AddFilterGlob(const PString& glob);

// Runs the dialog in a window of its own over the screen and takes it down
// again; the pointer must be shown. The accept button's caption is the
// title's first 6 characters; the pattern starts the listing and the prompt.
ResultText FileDialog(const PString& title, const PString& pattern, const gfx::FontRec& font);

}  // namespace filedlg
