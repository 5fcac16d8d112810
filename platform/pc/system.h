// The console run-time: arguments, the processor class, and the program's
// end with its termination hook chain and run-time error numbers.
#pragma once

#include <cstdint>

#include "platform/pc/pstring.h"

namespace sys {

// The termination hook chain: a hook saves the previous ExitProc when it is
// installed and puts it back when it runs. At the end the run-time calls
// ExitProc until it stays null.
using ExitHook = void (*)();
extern ExitHook ExitProc;
extern int ExitCode;       // the code the program ends with
extern uint8_t ErrorCode;  // run-time error number, 0 for a normal end

// Ends the program normally with code (runs the hook chain).
[[noreturn]] void Halt(int code);
// Ends the program with run-time error number n (1..255): the hooks run,
// then the standard termination message names n; exit code 1.
[[noreturn]] void RunError(uint8_t n);

// Arguments 1..ParamCount as typed, with the platform's own settings removed;
// ParamStr(0) is the program's full path as a DOS path.
int ParamCount();
PString ParamStr(int i);

// Result of the flag-register test: 0 8086, 1 80286, 2 80386 or later.
uint8_t ProcessorClass();

}  // namespace sys
