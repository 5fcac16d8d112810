// The host terminal as a keyboard: once the window is hidden (text mode), a
// key read that waits puts standard input into raw mode and turns what is
// typed into BIOS keys. The run-time keeps the original settings and puts
// them back at every end. Only the display and the back ends include it.
#pragma once

namespace display::terminal {

// Standard input is a terminal (the script may still be read from it).
bool IsTerminal();
// Raw mode: no line editing, no echo; Ctrl-C still breaks. Nothing when it
// is raw already or the terminal refuses.
void EnterRaw();
void LeaveRaw();
bool IsRaw();
// Waits up to ms for typed bytes and puts the keys they give into the
// BIOS buffer.
void ReadKeys(int ms);

}  // namespace display::terminal
