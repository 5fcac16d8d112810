// A pseudo-terminal for tests of what the program does on a terminal: the
// colours it sends, the terminal state it must put back. Closed with the
// object.
#pragma once

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace testpty {

struct Pty {
    int master = -1, slave = -1;
    termios original{};  // the slave's state when opened: cooked
    Pty() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) tcgetattr(slave, &original);
    }
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    bool Open() const { return slave >= 0 && (original.c_lflag & ICANON); }
    // What has been written to the slave so far (one read; empty on none).
    std::string Written() const {
        char buf[256];
        ssize_t n = read(master, buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }
    tcflag_t LocalFlagsNow() const {
        termios now{};
        return tcgetattr(slave, &now) == 0 ? now.c_lflag : 0;
    }
};

}  // namespace testpty
