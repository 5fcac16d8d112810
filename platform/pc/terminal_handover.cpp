// The terminal hand-over: the settings of the host terminal that the
// display put into raw mode, kept so that every end of the program can put
// them back, from a signal handler too (async-signal-safe calls only).
#include <termios.h>

#include <csignal>

#include "platform/pc/host_side.h"

namespace sys {

namespace {
int TermFd = -1;                    // terminal in raw mode, -1 = none
termios TermOriginal{};             // its settings before raw mode
volatile sig_atomic_t TermRaw = 0;  // 1 while TermOriginal must be put back
}  // namespace

void RememberTerminal(int fd, const termios& original) {
    TermRaw = 0;
    TermFd = fd;
    TermOriginal = original;
    TermRaw = 1;
}

void RestoreTerminal() {
    if (!TermRaw) return;
    tcsetattr(TermFd, TCSANOW, &TermOriginal);
    TermRaw = 0;
}

bool TerminalIsRaw() {
    return TermRaw != 0;
}

}  // namespace sys
