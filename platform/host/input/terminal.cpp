// The terminal's keys in text mode: raw standard input, read with a time
// limit, its bytes translated by the display's terminal table into BIOS
// keys. The settings to restore go to the run-time first.
#include "platform/host/input/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string_view>

#include "platform/host/input/keys.h"
#include "platform/pc/host_side.h"

namespace display::terminal {

namespace {
bool Raw = false;  // standard input is in raw mode
}  // namespace

bool IsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

void EnterRaw() {
    if (Raw) return;
    termios t{};
    if (tcgetattr(STDIN_FILENO, &t) != 0) return;
    sys::RememberTerminal(STDIN_FILENO, t);
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0) Raw = true;
}

void LeaveRaw() {
    if (!Raw) return;
    sys::RestoreTerminal();
    Raw = false;
}

bool IsRaw() {
    return Raw;
}

void ReadKeys(int ms) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) return;
    char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) return;
    for (const BiosKey& k : KeysFromTerminal(std::string_view(buf, static_cast<size_t>(n))))
        bios::PushKey(k.ch, k.scan);
}

}  // namespace display::terminal
