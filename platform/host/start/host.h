// Start-up of the emulated PC: the platform's own settings, taken from the
// command line before the system starts. Only the program's entry and its
// run sequence call it.
#pragma once

#include <cstdint>

#include "platform/pc/pstring.h"

namespace host {

// What the dialog is for: choosing a file to open, a name to save under
// (new or existing), or a directory.
enum class DialogKind : uint8_t { Open, Save, Directory };

// Reads and removes the platform settings (--headless, --script FILE,
// --mount X:=DIR[,OPTION]..., --heap KIB, --no-mouse,
// --scale N, --aspect SHAPE, --save, --directory, --filter FILTER,
// --title CAPTION, --window-title TEXT, --parent-window HANDLE,
// --pattern PAT, --start PATH, --print, --print0, -h, --help, --version), sets up the drives, heap,
// display and clock, and the current drive and directory. Returns normally when the system may start;
// otherwise ends the program (a bad setting: exit code 2; --help, --version).
void StartPlatform(int argc, char** argv);

// The dialog's title and initial pattern as the settings give them: "Open"
// ("Save" with --save, "Select" with --directory) and "*.*" unless --title,
// --pattern or a --start that names a file (its DOS name; with --save the
// DOS name the drive would give a new one) say otherwise. The program's run
// sequence asks for them.
PString DialogTitle();
PString DialogPattern();
DialogKind DialogMode();
// The globs of the current filter (the first --filter), one at a time in
// code page 437 (a character it lacks as "?"); false past the last, and
// at once without a filter.
bool DialogFilterGlob(int index, PString& glob);

// The dialog's result, for --print and --print0: the host path of the file
// it names (with --save also a new name's, with --directory a directory's),
// written to standard output after the return to text mode, or a
// note on standard error saying why nothing is; it sets the exit code of the
// normal end (0 printed, 1 nothing).
void ReportResult(const PString& dosName);

}  // namespace host
