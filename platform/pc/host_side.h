// The host side of the emulated PC: what the host's start-up and display
// feed into the devices (keys, the mouse, the arguments, the terminal they
// took over) and read back (the pointer's picture, the exit code a caller
// sees). Only the platform's host room, the PC's own pieces and the tests
// include it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/pstring.h"

struct termios;

namespace bios {

// Puts a key into the buffer as the keyboard interrupt would; false when the
// buffer is full and the key was dropped.
bool PushKey(uint8_t ch, uint8_t scan);

}  // namespace bios

namespace vga {

// True when the segment was touched (through VideoByte, or by a mode switch)
// since the last call: only then may the picture differ. Clears the mark.
bool TakeSegmentTouched();

}  // namespace vga

namespace mousedrv {

// The mouse and its buttons, fed by the display back end.
void EnableDriver(bool present);            // --no-mouse: absent
void SetHostPosition(int x640, int y200);   // driver units, clamped
void SetHostButton(int button, bool down);  // 0 left, 1 right, 2 middle; at the pointer
// A button change where it happened (driver units, clamped), which the press
// and release records keep; the pointer stays where it is.
void SetHostButton(int button, bool down, int x640, int y200);
void AddHostWheel(int notches);  // positive towards the user, at the pointer
uint16_t HostX();
uint16_t HostY();
// The picture a person sees: screen (64,000 palette indices) with the
// pointer composed over it while visible. out holds 64,000 bytes.
void ComposePointer(const uint8_t* screen, uint8_t* out);
// What the composed pointer depends on: composing again gives the same
// picture as long as this stays equal (all zero while the pointer is hidden).
struct PointerLook {
    bool visible;
    int16_t left, top;  // the cell's top left corner on the 320 x 200 screen
    uint16_t screenMask[16], cursorMask[16];
    bool operator==(const PointerLook&) const = default;
};
PointerLook GetPointerLook();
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
// ExitFailure, and 2 and 3 stay. Without them every code stays.
constexpr int ExitChosen = 0;
constexpr int ExitNothingChosen = 1;
constexpr int ExitFailure = 255;
constexpr int ExitNoInput = 1;       // a key read waits and nothing can ever give one
constexpr int ExitScriptRunOut = 3;  // headless (or invisible): the script has no commands left
void AnswerAsPicker(bool on);
// The normal end's code under AnswerAsPicker (ExitNothingChosen until set).
void SetAnswerCode(int code);
// The code the process ends with for a run-time ExitCode; safe in a signal
// handler.
int MapExitCode(int code);

// Ends the run through the normal end (text mode, hooks, terminal) after a
// line on standard error: "fdialog: NOTE (exit code N)", N as the caller
// will see it.
[[noreturn]] void EndRun(int code, const char* note);
// Ends the run as a cancelled dialog does, from wherever it stands (the
// user closed the window): the normal end, nothing chosen, nothing said;
// the records the run still holds are not owed back.
[[noreturn]] void EndAsCancelled();
// The note of a key read that waits while nothing can ever give a key.
constexpr const char* NoInputNote = "a key is needed, but there is no input";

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
