// Start-up to the first frame of a whole fdialog process: starts the command
// given after "--", whose script saves a view (VIEW) at its first frame, and
// reports the milliseconds until that file is created, or renamed into place
// as screenshots are once complete (watched with inotify, so nothing polls), until the process ends, and its
// peak memory; also the processor time the process had used when the file was created. Usage:
// bench_firstframe VIEW -- COMMAND [ARGS...]
#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// Waits (at most timeoutMs) for name to be created in, or moved into, the
// watched directory.
bool WaitCreated(int fd, const std::string& name, int timeoutMs) {
    alignas(inotify_event) char buf[4096];
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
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

// Processor time of every thread of pid so far, milliseconds (the
// scheduler's own count, in nanoseconds, not sampled at clock ticks).
double CpuMs(pid_t pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(tasks.c_str());
    if (!d) return -1;
    double ns = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::FILE* f = std::fopen((tasks + "/" + e->d_name + "/schedstat").c_str(), "r");
        if (!f) continue;
        unsigned long long run = 0;
        if (std::fscanf(f, "%llu", &run) == 1) ns += static_cast<double>(run);
        std::fclose(f);
    }
    closedir(d);
    return ns / 1e6;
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
    if (fd < 0 || inotify_add_watch(fd, dir.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        std::perror("inotify");
        return 1;
    }
    // The command, then its first frame and its end.
    auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    bool seen = WaitCreated(fd, name, 30000);
    double first = MsSince(t0);
    double firstCpu = CpuMs(pid);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    double total = MsSince(t0);
    if (!seen) {
        std::fprintf(stderr, "bench_firstframe: %s was not created\n", view.c_str());
        return 1;
    }
    std::printf(
        "first_frame_ms %.1f total_ms %.1f maxrss_kib %ld user_ms %.1f sys_ms %.1f first_cpu_ms %.2f\n",
        first, total, ru.ru_maxrss, ru.ru_utime.tv_sec * 1e3 + ru.ru_utime.tv_usec / 1e3,
        ru.ru_stime.tv_sec * 1e3 + ru.ru_stime.tv_usec / 1e3, firstCpu);
    return 0;
}
