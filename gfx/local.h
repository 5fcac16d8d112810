// What the graphics layer's own files share: the check for "cannot happen",
// the guard that no drawing runs over a visible pointer, and the pieces of
// the fatal reports (text mode, lines, "Program terminated.", exit code 1).
#pragma once

#include <cstdint>

#include "platform/pstring.h"
#include "platform/system.h"

// Stops the program with file, line and what failed; on in every build.
#define GFX_CHECK(cond, what) \
    ((cond) ? (void)0 : ::gfx::CheckFailed(__FILE__, __LINE__, #cond, what))

namespace gfx {

// The termination hook that ExitReport chains to (report.cpp).
extern sys::ExitHook PrevExitProc;

[[noreturn]] void CheckFailed(const char* file, int line, const char* expr, const char* what);

// Every primitive that touches the screen calls this first: the mouse
// driver draws its pointer on its own, so callers must hide it.
void CheckPointerHidden(const char* routine);

// A fatal report: BeginReport switches to text mode, ReportLine writes one
// line, EndReport writes "Program terminated." and ends with exit code 1.
void BeginReport();
void ReportLine(const PString& s);
[[noreturn]] void EndReport();

// The numbers of the reports: a decimal count, and count / 1024 with one
// decimal, rounded, a minus when negative.
PString IntText(int64_t v);
PString KiloText(int64_t bytes);
// "1120 bytes (1.1K)." as every byte count of the reports ends its line.
PString BytesText(int64_t bytes);

}  // namespace gfx
