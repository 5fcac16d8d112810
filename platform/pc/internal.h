// What the platform's rooms share: the check macro, the clock and code page
// 437. The PC's own pieces, the DOS drives and the host include it; the
// host side of the devices is platform/pc/host_side.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A fault that cannot happen in a sound program: names file, line and
// expression on standard error, restores the terminal and ends with code 1.
// On in every build.
#define FD_CHECK(cond, why) ((cond) ? (void)0 : ::sys::CheckFailed(__FILE__, __LINE__, #cond, why))

namespace clk {

constexpr int FramesPerSecond = 70;
constexpr uint32_t MillisPerDay = 86400000;
constexpr uint32_t VirtualStartMillis = 12 * 3600 * 1000;  // the virtual clock starts at 12:00:00

// The one clock behind the tick counter and the DOS time of day: the host's
// local time, or a virtual clock that moves only with AdvanceFrame.
void UseVirtualClock(bool on);
bool IsVirtual();
// Milliseconds since midnight, 0..86,399,999.
uint32_t MillisOfDay();
// Virtual clock: one frame (1/70 s) passes.
void AdvanceFrame();
// Virtual clock: sets the time of day.
void SetTimeOfDay(uint32_t millis);

}  // namespace clk

namespace sys {

// Ends the program at once (exit code 1, or ExitFailure for a picker) after
// a broken internal rule: no hooks run, only the terminal is restored. Use
// FD_CHECK.
[[noreturn]] void CheckFailed(const char* file, int line, const char* expr, const char* why);

// The heap hands the run-time its count of blocks in use; a normal end with
// blocks still in use says so on standard error.
void WatchHeapBlocks(const int32_t* blocksInUse);

}  // namespace sys

namespace cp437 {

// Code page 437 to Unicode: 0..31 and 127 are their graphic characters
// (27 is U+2190 LEFTWARDS ARROW, 127 is U+2302 HOUSE), 0 is a space.
char32_t ToUnicode(uint8_t c);
// Unicode to code page 437: -1 when the character has no code. Control
// characters 1..31 map to themselves.
int FromUnicode(char32_t u);
// The key a character of typed text gives, 32..255; -1 when it gives none:
// no code, a code below 32 (Enter, Esc, Backspace, Tab ... come only from
// key presses), or a control character (U+0000..U+001F, U+007F). So U+266A,
// the glyph of 13, never types Enter. The one rule for the window's text,
// the terminal's characters and a script's key and type.
int TypedCode(char32_t u);
// Appends the UTF-8 form of one code page 437 byte.
void AppendUtf8(std::string& out, uint8_t c);
// Decodes UTF-8 into code page 437; characters without a code and bytes
// that are not UTF-8 become '?'. False when anything was replaced.
bool FromUtf8(std::string_view in, std::string& out);
// Text from outside made safe to quote in a message on a terminal: control
// characters (below 32, 127, and U+0080..U+009F) and bytes that are not
// UTF-8 become \xNN, one escape a byte; everything else is kept.
std::string EscapeControls(std::string_view in);

}  // namespace cp437
