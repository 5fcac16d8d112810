// Start-up to the first frame of a whole fdialog process: starts the command
// given after "--", whose script saves a view (VIEW) at its first frame, and
// reports the milliseconds until that file is created (watched with inotify,
// so nothing polls), until the process ends, and its peak memory.
// Usage: bench_firstframe VIEW -- COMMAND [ARGS...]
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Waits (at most timeoutMs) for name to be created in the watched directory.
bool WaitCreated(int fd, const std::string& name, int timeoutMs) {
    alignas(inotify_event) char buf[4096];
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (poll(&p, 1, left > 0 ? left : 0) <= 0) return false;
        ssize_t n = read(fd, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
            auto* e = reinterpret_cast<inotify_event*>(buf + at);
            if (e->len && name == e->name) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: bench_firstframe VIEW -- COMMAND [ARGS...]\n");
        return 2;
    }
    std::string view = argv[1];
    size_t slash = view.rfind('/');
    std::string dir = slash == std::string::npos ? "." : view.substr(0, slash);
    std::string name = slash == std::string::npos ? view : view.substr(slash + 1);
    unlink(view.c_str());
    int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, dir.c_str(), IN_CREATE) < 0) {
        std::perror("inotify");
        return 1;
    }
    // 1. Start the command.
    auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    // 2. Its first frame, then its end.
    bool seen = WaitCreated(fd, name, 30000);
    double first = MsSince(t0);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    double total = MsSince(t0);
    if (!seen) {
        std::fprintf(stderr, "bench_firstframe: %s was not created\n", view.c_str());
        return 1;
    }
    std::printf("first_frame_ms %.1f total_ms %.1f maxrss_kib %ld user_ms %.1f sys_ms %.1f\n", first, total,
                ru.ru_maxrss, ru.ru_utime.tv_sec * 1e3 + ru.ru_utime.tv_usec / 1e3,
                ru.ru_stime.tv_sec * 1e3 + ru.ru_stime.tv_usec / 1e3);
    return 0;
}
