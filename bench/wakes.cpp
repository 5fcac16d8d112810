// The least an idle window can cost on this machine: a process that does
// nothing but sleep in poll on a quiet socket and wake N times a second, as
// the window's frame loop does (70 a second at every frame; about 18 at
// every BIOS tick, as a still window does). It runs until it is ended; the
// benchmark reads its processor time from outside, as it reads fdialog's.
// Usage: bench_wakes PER_SECOND
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    int perSecond = argc == 2 ? std::atoi(argv[1]) : 0;
    if (perSecond < 1 || perSecond > 10000) {
        std::fprintf(stderr, "usage: bench_wakes PER_SECOND\n");
        return 2;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 1;
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1000000000 / perSecond);
    auto due = Clock::now() + period;
    for (;;) {
        for (auto now = Clock::now(); now < due; now = Clock::now()) {
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(due - now).count();
            pollfd p{pair[0], POLLIN, 0};
            poll(&p, 1, static_cast<int>((left + 999) / 1000));
        }
        due += period;
    }
}
