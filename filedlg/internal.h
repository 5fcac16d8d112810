// What the pieces of the file dialog share beyond the public header: the
// saved text state of a drawing routine and the fixed texts that more than
// one piece uses.
#pragma once

#include "gfx/gfx.h"

namespace filedlg {

// Text colours and justification, saved on entry and put back on exit.
using gfx::RestoreTextState;
using gfx::SaveTextState;
using gfx::TextState;

inline constexpr const char* EmptyDirName = "<Empty Dir>";

// The messages of the dialog's own loop, each shown over the dialog alone.
inline constexpr const char* DriveNotReady = "Drive not ready.";
inline constexpr const char* CannotChangeDrive = "Couldn't change current drive.";
inline constexpr const char* CannotChangeDir = "Couldn't change directory.";
inline constexpr const char* LoopMessages[3] = {DriveNotReady, CannotChangeDrive, CannotChangeDir};

}  // namespace filedlg
