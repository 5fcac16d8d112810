// What the graphics layer's own files share: the state only the layer
// reads, the byte-block helpers, the guard that no drawing runs over a
// visible pointer (on in every build), the machine checks, and the pieces of
// the fatal reports (text mode, lines, "Program terminated.", exit code 1).
// Only gfx/*.cpp and the layer's tests include it.
#pragma once

#include <cstdint>

#include "platform/pc/pstring.h"
#include "platform/pc/system.h"

namespace gfx {

// [SECTION] State the layer's files share

extern sys::ExitHook PrevExitProc;  // the termination hook ExitReport chains to; set by GraphicsInit
extern bool S3Detected;             // " S3" or "S3 " in the first 512 bytes of the video ROM at start-up
extern uint32_t RandSeed;           // state of the pseudo-random generator; any value is valid

// [SECTION] Byte blocks (screen.cpp)

// Host memory (heap blocks, buffers): ascending copy without overlap, and fill.
void MoveBytes(const void* src, void* dst, uint16_t count);
void FillBytes(void* dst, uint16_t count, uint8_t value);
// The same on the video segment, addressed by 16-bit offsets that wrap
// inside the segment.
void MoveToScreen(const void* src, uint16_t dstOfs, uint16_t count);
void MoveFromScreen(uint16_t srcOfs, void* dst, uint16_t count);
void FillScreen(uint16_t dstOfs, uint16_t count, uint8_t value);

// [SECTION] Checks

// Every primitive that touches the screen calls this first: the mouse
// driver draws its pointer on its own, so callers must hide it. A visible
// pointer stops the program with a message naming the routine.
void CheckPointerHidden(const char* routine);

// The machine checks of GraphicsInit: a VGA by the display-combination
// service, the S3 search over the video ROM, and that search over any ROM
// image (" S3" or "S3 " within its first 512 bytes).
bool VgaPresent();
bool DetectS3();
bool FindS3(const uint8_t* rom, uint32_t size);

// A copy of S with a..z made A..Z, every other byte unchanged: file names in
// the reports, the command-line options.
PString UpperCase(const PString& S);

// [SECTION] Fatal reports (report.cpp)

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

// The report for an allocation of Size bytes the program cannot do without.
[[noreturn]] void HeapOverflow(int32_t Size);
// The termination hook: text mode and the class of a run-time error.
void ExitReport();

}  // namespace gfx
