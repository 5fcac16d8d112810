// Start-up of the emulated PC: the platform's own settings, taken from the
// command line before the system starts. Only the program's entry and its
// run sequence call it.
#pragma once

#include "platform/pc/pstring.h"

namespace host {

// Reads and removes the platform settings (--headless, --script FILE,
// --mount X:=DIR[,OPTION]..., --heap KIB, --no-mouse,
// --scale N, --aspect SHAPE, --title WORD, --pattern PAT, --start PATH,
// --print, --print0, -h, --help, --version), sets up the drives, heap,
// display and clock, and the current drive and directory. Returns normally when the system may start;
// otherwise ends the program (a bad setting: exit code 2; --help, --version).
void StartPlatform(int argc, char** argv);

// The dialog's title and initial pattern as the settings give them: "Open"
// and "*.*" unless --title, --pattern or a --start that names a file (its
// DOS name) say otherwise. The program's run sequence asks for them.
PString DialogTitle();
PString DialogPattern();

// The dialog's result, for --print and --print0: the host path of the file
// it names, written to standard output after the return to text mode, or a
// note on standard error saying why nothing is; it sets the exit code of the
// normal end (0 printed, 1 nothing).
void ReportResult(const PString& dosName);

}  // namespace host
