// Start-up of the emulated PC: the platform's own settings, taken from the
// command line before the system starts. Only the program's entry calls it.
#pragma once

#include "platform/pstring.h"

namespace host {

// Reads and removes the platform settings (--headless, --script FILE,
// --mount X:=DIR[,label=NAME][,ro], --heap KIB, --no-mouse, --scale N,
// --print, --print0, --help), sets up the drives, heap, display and clock. Returns
// normally when the system may start; otherwise ends the program (a bad
// setting, --help).
void StartPlatform(int argc, char** argv);

// The dialog's result, for --print and --print0: the host path of the file
// it names, written to standard output after the return to text mode, or a
// note on standard error saying why nothing is; it sets the exit code of the
// normal end (0 printed, 1 nothing).
void ReportResult(const PString& dosName);

}  // namespace host
