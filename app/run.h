// The program's run sequence: module start-up, the font, graphics mode, the
// textured background, one file dialog, text mode, the end.
#pragma once

namespace app {

[[noreturn]] void RunProgram();

}  // namespace app
