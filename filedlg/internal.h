// What the pieces of the file dialog share beyond the public header: the
// saved text state of a drawing routine and the fixed texts that more than
// one piece uses.
#pragma once

#include "gfx/gfx.h"

namespace filedlg {

// The text colours and justification of Part-sized drawing routines, taken
// on entry and put back on exit.
struct TextState {
    uint8_t Foreground, Background;
    int8_t Horiz, Vert;
};
inline TextState SaveTextState() {
    return {gfx::TextForeground, gfx::TextBackground, gfx::HorizJustify, gfx::VertJustify};
}
inline void RestoreTextState(const TextState& s) {
    gfx::SetTextColors(s.Foreground, s.Background);
    gfx::SetTextJustify(static_cast<uint8_t>(s.Horiz), static_cast<uint8_t>(s.Vert));
}

inline constexpr const char* EmptyDirName = "<Empty Dir>";

}  // namespace filedlg
