// The script player: the parsed script of --script, played a frame at a
// time. Its keys go into the BIOS buffer, its pointer and buttons into the
// display's input queue, its screenshots to files. Only the display and the
// back ends (and their tests) include it.
#pragma once

#include <string>

namespace display::player {

// Reads and parses the script at path ("" none, "-" standard input); the
// start directory is noted for relative file names. False with err naming
// the line and the fault.
bool Load(const std::string& path, std::string& err);
// Runs the commands of the current frame: everything up to the next
// command that lets frames pass.
void RunSteps();
// A frame has passed: one frame less to wait, then that frame's commands.
void NextFrame();
// No commands are left and no frames to wait.
bool RunOut();
// The script is read from standard input (which then gives no keys).
bool ReadsStdin();
// Forgets the script.
void Reset();

}  // namespace display::player
