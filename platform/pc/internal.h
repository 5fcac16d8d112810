// What the platform's own pieces offer each other: the clock, the host side
// of the mouse driver, the check macro, the terminal hand-over and break
// points of the run-time, code page 437, and the settings record. Only the
// platform layer (and its tests) includes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/pstring.h"

struct termios;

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

namespace mousedrv {

// Host side of the driver, fed by the display back end.
void EnableDriver(bool present);            // --no-mouse: absent
void SetHostPosition(int x640, int y200);   // driver units, clamped
void SetHostButton(int button, bool down);  // 0 left, 1 right, 2 middle
uint16_t HostX();
uint16_t HostY();
// The picture a person sees: screen (64,000 palette indices) with the
// pointer composed over it while visible. out holds 64,000 bytes.
void ComposePointer(const uint8_t* screen, uint8_t* out);
// Driver state as the last services set it, for tests.
struct DriverState {
    bool present;
    int showCount;        // 0 = visible, negative = hidden
    uint16_t hotX, hotY;  // service 9: BX, CX
    uint16_t screenMask[16], cursorMask[16];
};
DriverState GetDriverState();

}  // namespace mousedrv

namespace sys {

// Ends the program at once (exit code 1, or ExitFailure for a picker) after
// a broken internal rule: no hooks run, only the terminal is restored. Use
// FD_CHECK.
[[noreturn]] void CheckFailed(const char* file, int line, const char* expr, const char* why);

// The display puts the host terminal into raw mode for text-mode keys; it
// hands over the settings to restore first. Every way the program ends
// (Halt, RunError, a signal, a failed check) puts them back; so does
// RestoreTerminal, which the display calls when it leaves raw mode itself.
void RememberTerminal(int fd, const termios& original);
void RestoreTerminal();
bool TerminalIsRaw();

// Ctrl-C, SIGTERM and SIGHUP only mark a break; it is acted on here, at the
// next safe point (every frame, every key test). Loops that wait call it.
void CheckBreak();

// Exit codes as a calling script reads them. With --print or --print0 the
// program answers as desktop pickers do: its normal end gives AnswerCode (0
// a file was chosen and printed, 1 nothing was), a failure (a fatal report,
// a run-time error, a failed check, no input left: code 1 otherwise) gives
// ExitFailure, and 2, 3 and 4 stay. Without them every code stays.
constexpr int ExitChosen = 0;
constexpr int ExitNothingChosen = 1;
constexpr int ExitFailure = 255;
void AnswerAsPicker(bool on);
// The normal end's code under AnswerAsPicker (ExitNothingChosen until set).
void SetAnswerCode(int code);
// The code the process ends with for a run-time ExitCode; safe in a signal
// handler.
int MapExitCode(int code);

// Start-up: the arguments the system sees (platform settings removed), and
// argument 0 as a DOS path. Installs the fatal-signal handlers.
void SetArguments(const PString& programPath, const std::vector<std::string>& args);
void InstallSignalHandlers();

}  // namespace sys

namespace con {

// With --print or --print0 standard output carries the answer alone: the
// text screen is written to standard error instead.
void UseStandardError(bool on);

}  // namespace con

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

namespace host {

// The platform settings as read from the command line.
struct MountSetting {
    char letter = 'C';  // A..Z
    std::string dir;    // host directory; "none" removes the drive
    std::string label;  // upper case DOS characters, at most 11
    bool readOnly = false;
    bool removable = false;  // the directory may be absent: the drive is then not ready
};
struct Settings {
    bool headless = false;
    std::string scriptPath;  // "" = none, "-" = standard input
    std::vector<MountSetting> mounts;
    uint32_t heapKib = 640;  // MinHeapKib..heap::MaxKib
    bool noMouse = false;
    int scale = 3;  // 1..MaxScale
    bool print = false;
    bool print0 = false;  // --print0: the answer ends in NUL, any path
    bool help = false;            // --help, -h
    bool version = false;         // --version
    std::string title = "Open";   // code page 437; starts with its hot key, a letter or digit
    std::string pattern = "*.*";  // code page 437, a canonical DOS name or wildcard pattern
    bool havePattern = false;     // --pattern was given
    std::string startPath;        // --start, as given; "" = none
};
// The least heap the dialog works with: it opens with all 26 drives, lists
// a directory, and its largest sub-dialog and that one's failure message
// open over it. tests/app/heapsize_test.cpp runs the program at this size
// and one KiB below.
constexpr uint32_t MinHeapKib = 50;
constexpr int MaxScale = 10;

// Takes the settings out of argv[1..argc-1]; rest gets what the system
// sees, in order. False with err set on a bad setting.
bool ParseSettings(int argc, const char* const* argv, Settings& s, std::vector<std::string>& rest,
                   std::string& err);
// The text of --help, and the line --version prints.
std::string HelpText();
std::string VersionText();
// Input quoted for a message: between double quotes, control characters escaped.
std::string Quoted(std::string_view input);

}  // namespace host
