// The bare host work of listing a directory, in a process of its own so that
// it starts as cold as a fresh fdialog: opendir, readdir to the end, one
// fstatat (not following links) per entry. Prints the wall time of that
// work, its processor time and the number of entries.
// Usage: bench_barelist DIR
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>

namespace {

double CpuUs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 + ru.ru_utime.tv_usec + ru.ru_stime.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_barelist DIR\n");
        return 2;
    }
    double cpu0 = CpuUs();
    auto t0 = std::chrono::steady_clock::now();
    DIR* d = opendir(argv[1]);
    if (!d) {
        std::perror(argv[1]);
        return 1;
    }
    long entries = 0;
    struct stat st;
    while (dirent* e = readdir(d))
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) ++entries;
    closedir(d);
    double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    std::printf("bare_us %.0f cpu_us %.0f entries %ld\n", wall, CpuUs() - cpu0, entries);
    return 0;
}
