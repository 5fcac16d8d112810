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

}  // namespace filedlg
