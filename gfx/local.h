// What the graphics layer's own files share: the guard that no drawing runs
// over a visible pointer (on in every build), and the pieces of
// the fatal reports (text mode, lines, "Program terminated.", exit code 1).
#pragma once

#include <cstdint>

#include "platform/pc/pstring.h"
#include "platform/pc/system.h"

namespace gfx {

// The termination hook that ExitReport chains to (report.cpp).
extern sys::ExitHook PrevExitProc;

// Every primitive that touches the screen calls this first: the mouse
// driver draws its pointer on its own, so callers must hide it. A visible
// pointer stops the program with a message naming the routine.
void CheckPointerHidden(const char* routine);

// The S3 search of DetectS3 over any ROM image: " S3" or "S3 " within
// its first 512 bytes.
bool FindS3(const uint8_t* rom, uint32_t size);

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
