// ReadDirectory against the bare host work on the same directory in the same
// run: one readdir pass and one fstatat (not following links) per entry.
// Trees of 1k to 10k entries, made in sorted, reverse and random order, live
// in a temporary directory under $FDIALOG_BENCH_DIR (default /tmp; a tmpfs
// such as /dev/shm returns names in reverse order of creation, ext4 in hash
// order), removed at the end.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "filedlg/internal.h"
#include "mouse/mouse.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_drives.h"
#include "platform/pc/heap.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"

namespace {

namespace fs = std::filesystem;

// [SECTION] Trees

// Mixed: random order, and every other file is named "f_NNNNN.txt" instead
// of "faNNNNN.txt". DOS sorts FA.. before F_.. (A is below _) but the listing
// sorts F_.. before Fa.. (_ is below a), so half the files miss the
// listing's append path and are placed by a scan from the head.
enum class Order { Sorted, Reverse, Random, Mixed };
constexpr const char* OrderNames[] = {"sorted", "reverse", "random", "mixed"};

std::string Scratch;  // the temporary directory of this run; removed at exit

// Makes (once) a directory of count entries, created in the given order:
// files "fNNNNN.txt", every hundredth a subdirectory "dNNNNN". Returns its path.
std::string TreeOf(int count, Order order) {
    std::string dir = Scratch + "/" + OrderNames[static_cast<int>(order)] + std::to_string(count);
    if (fs::exists(dir)) return dir;
    fs::create_directory(dir);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char n[32];
        if (i % 100 == 99)
            std::snprintf(n, sizeof n, "d%05d", i);
        else if (order == Order::Mixed)
            std::snprintf(n, sizeof n, i % 2 ? "f_%05d.txt" : "fa%05d.txt", i);
        else
            std::snprintf(n, sizeof n, "f%05d.txt", i);
        names.push_back(n);
    }
    if (order == Order::Reverse) std::reverse(names.begin(), names.end());
    if (order == Order::Random || order == Order::Mixed)
        std::shuffle(names.begin(), names.end(), std::mt19937(1234));
    for (const std::string& n : names) {
        std::string p = dir + "/" + n;
        if (n[0] == 'd') {
            mkdir(p.c_str(), 0755);
        } else {
            int fd = open(p.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) {
                if (write(fd, n.data(), n.size()) < 0) std::perror("write");
                close(fd);
            }
        }
    }
    return dir;
}

// A fresh emulated PC whose drive D: is dir, current, with a heap of the
// largest size.
void MountTree(const std::string& dir) {
    heap::InitHeap(heap::MaxKib);
    heap::SetNilOnFailure(true);
    mousedrv::EnableDriver(true);
    mouse::MouseInit();
    mouse::MouseReset();
    filedlg::FileDialogInit();
    dos::ResetDrives();
    dos::MountDrive('D', dir, "BENCH", false);
    dos::SelectDrive(3);
}

// [SECTION] Benchmarks

// Processor time of this thread, microseconds, in user space and in the kernel.
void ThreadTimes(double& user, double& sys) {
    rusage ru;
    getrusage(RUSAGE_THREAD, &ru);
    user = ru.ru_utime.tv_sec * 1e6 + ru.ru_utime.tv_usec;
    sys = ru.ru_stime.tv_sec * 1e6 + ru.ru_stime.tv_usec;
}

// Splits the run's processor time per iteration into user and kernel time.
struct TimeSplit {
    benchmark::State& state;
    double user0 = 0, sys0 = 0;
    explicit TimeSplit(benchmark::State& s) : state(s) { ThreadTimes(user0, sys0); }
    ~TimeSplit() {
        double user = 0, sys = 0;
        ThreadTimes(user, sys);
        double n = static_cast<double>(state.iterations());
        state.counters["user_us"] = (user - user0) / n;
        state.counters["sys_us"] = (sys - sys0) / n;
    }
};

// The bare host work: the directory read once, each entry's status once.
void BM_BareHost(benchmark::State& state, Order order) {
    std::string dir = TreeOf(static_cast<int>(state.range(0)), order);
    TimeSplit split(state);
    for (auto _ : state) {
        DIR* d = opendir(dir.c_str());
        int n = 0;
        struct stat st;
        while (dirent* e = readdir(d)) {
            if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) ++n;
        }
        closedir(d);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The listing of a directory the DOS layer has seen before (the dialog's
// case: every command reads the directory again).
void BM_ReadDirectory(benchmark::State& state, Order order) {
    std::string dir = TreeOf(static_cast<int>(state.range(0)), order);
    MountTree(dir);
    filedlg::ReadDirectory("*.*");
    TimeSplit split(state);
    for (auto _ : state) filedlg::ReadDirectory("*.*");
    if (filedlg::FilesShown != state.range(0)) state.SkipWithError("not every entry was listed");
    filedlg::FreeList();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The first listing of a directory: every DOS name handed out afresh.
void BM_ReadDirectoryFirst(benchmark::State& state, Order order) {
    std::string dir = TreeOf(static_cast<int>(state.range(0)), order);
    for (auto _ : state) {
        state.PauseTiming();
        MountTree(dir);
        state.ResumeTiming();
        filedlg::ReadDirectory("*.*");
    }
    if (filedlg::FilesShown != state.range(0)) state.SkipWithError("not every entry was listed");
    filedlg::FreeList();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 2000, 4000, 8000, 10000}) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_BareHost, sorted, Order::Sorted)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ReadDirectory, sorted, Order::Sorted)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ReadDirectoryFirst, sorted, Order::Sorted)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_BareHost, reverse, Order::Reverse)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ReadDirectory, reverse, Order::Reverse)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ReadDirectoryFirst, reverse, Order::Reverse)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_BareHost, random, Order::Random)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ReadDirectory, random, Order::Random)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ReadDirectoryFirst, random, Order::Random)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_BareHost, mixed, Order::Mixed)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ReadDirectory, mixed, Order::Mixed)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ReadDirectoryFirst, mixed, Order::Mixed)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    const char* base = std::getenv("FDIALOG_BENCH_DIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/fdialog-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        std::perror(tmpl.c_str());
        return 1;
    }
    Scratch = tmpl;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dos::ResetDrives();
    fs::remove_all(Scratch);
    return 0;
}
