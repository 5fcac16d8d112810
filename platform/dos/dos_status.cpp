// The status of a directory's entries, read for a scan: one status call an
// entry, by several threads at once for a large directory, so that the
// kernel's cold lookups of its entries overlap. The workers only call the
// host, pack times (PackTime's memo is per thread) and write each entry's
// own position (no hashing, no table change); what needs the rest of the
// program (a symlink followed through the drive, the frame rhythm) stays
// on the calling thread. POSIX, and std::thread where the
// host has threads: a few helpers, made once and kept for the run.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <vector>
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#define FDIALOG_STATUS_THREADS 1
#endif

#include "platform/dos/dos_tree.h"
#include "platform/pc/frame.h"

namespace dos {

namespace {

// Marks a worker leaves in a position's attribute byte, which otherwise
// holds only DOS bits (01h..20h): the entry was gone, or is a symlink
// (its own status beside the mark) that the calling thread follows.
constexpr uint8_t MarkGone = 0x80, MarkLink = 0x40;

// Threads for a pass of at least ThreadsFrom entries: the CPUs this process
// may run on, at most four. A first listing of 100,000 entries on
// tmpfs took 157, 127, 94, 84 and 78 ms with 1 to 5 threads, for about the
// same processor time: past four the gain is small, and the display keeps
// a core. Below some 2,000 entries a pass is too short to gain (1,000: the
// same time with four threads as with one).
constexpr size_t DefaultThreadsFrom = 2048;
int ForcedThreads = 0;  // tests: 0 = as the host allows
size_t ThreadsFrom = DefaultThreadsFrom;

constexpr size_t ChunkEntries = 256;  // positions a thread takes at a time
constexpr size_t PumpEvery = 1024;    // entries done between the frame rhythm's pumps

int ThreadsFor(size_t n) {
#ifdef FDIALOG_STATUS_THREADS
    if (n < ThreadsFrom) return 1;
    if (ForcedThreads > 0) return ForcedThreads;
    constexpr int MostThreads = 4;
    cpu_set_t set;
    int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cpus, 1, MostThreads);
#else
    (void)n;
    return 1;
#endif
}

const char* HostName(const DirTable& t, int32_t rec) {
    return t.Arena.data() + (t.Names[rec].HostAt & ~DeadBit);
}

// Fills p from st, the status of its entry (not followed). PackTime keeps
// its memo per thread, so any thread may pack.
void TakeStatus(const StatusRec& s, const char* name, Kind k, const struct stat& st, ScanPos& p) {
    p.Attr = AttrWith(name, k, st, s.FsReadOnly, s.Cred);
    p.Time = PackTime(st.st_mtime);
    p.Size = k == Kind::File ? ClampSize(st.st_size) : 0;
}

// Reads the status of name, not followed, into p; a symlink is read as
// an entry left unfollowed and marked MarkLink. False when it is gone.
bool StatOne(const StatusRec& s, const char* name, ScanPos& p) {
    struct stat st;
    if (fstatat(s.DirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        TakeStatus(s, name, Kind::Other, st, p);
        p.Attr |= MarkLink;
    } else {
        TakeStatus(s, name, KindOfMode(st.st_mode), st, p);
    }
    return true;
}

// Follows the symlink StatOne marked in p: the target's status where the
// drive follows it, else the link's own as StatOne read it.
void FollowStatus(const StatusRec& s, const char* name, ScanPos& p) {
    EntryInfo link;  // only here: it is zero-filled when made
    FollowLink(JoinHost(*s.HostDir, name), *s.Root, link);
    if (link.Followed)
        TakeStatus(s, name, link.K, link.St, p);
    else
        p.Attr &= static_cast<uint8_t>(~MarkLink);
}

// One pass: the positions to read, and the counters the threads share.
struct PassRec {
    const DirTable* T;
    const StatusRec* S;
    ScanPos* Pos;
    size_t N;
    std::atomic<size_t> NextChunk{0};
    std::atomic<size_t> Done{0};     // positions handled, for the frame rhythm
    std::atomic<uint64_t> Calls{0};  // status calls, added to StatusReads at the end
};

bool Wanted(const ScanPos& p) {
    return p.Rec >= 0;
}

// Reads the status of positions [from, to); each result goes only into its
// own position. The host names are fetched ahead, as each status call
// leaves the caches cold.
uint64_t StatChunk(const PassRec& r, size_t from, size_t to) {
    uint64_t calls = 0;
    for (size_t i = from; i < to; ++i) {
        if (i + 4 < to && r.Pos[i + 4].Rec >= 0) __builtin_prefetch(&r.T->Names[r.Pos[i + 4].Rec]);
        if (i + 2 < to && r.Pos[i + 2].Rec >= 0) __builtin_prefetch(HostName(*r.T, r.Pos[i + 2].Rec));
        ScanPos& p = r.Pos[i];
        if (!Wanted(p)) continue;
        if (!StatOne(*r.S, HostName(*r.T, p.Rec), p)) p.Attr = MarkGone;
        ++calls;
    }
    return calls;
}

// Lets the frame rhythm run once for every PumpEvery entries done by all
// threads since the last time (pumped counts the times so far).
void PumpDone(const PassRec& r, size_t& pumped) {
    for (size_t done = r.Done.load(std::memory_order_relaxed); pumped < done / PumpEvery; ++pumped)
        frame::Pump();
}

// Takes chunks until none is left; the calling thread (pumped not null)
// pumps after each.
void WorkThrough(PassRec& r, size_t* pumped) {
    size_t chunks = (r.N + ChunkEntries - 1) / ChunkEntries;
    uint64_t calls = 0;
    for (size_t c; (c = r.NextChunk.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
        size_t from = c * ChunkEntries, to = std::min(r.N, from + ChunkEntries);
        calls += StatChunk(r, from, to);
        r.Done.fetch_add(to - from, std::memory_order_relaxed);
        if (pumped) PumpDone(r, *pumped);
    }
    r.Calls.fetch_add(calls, std::memory_order_relaxed);
}

// Moves the records from first on that positions still name down over
// those of entries found gone, host names and all, so that the records are
// those a reading that never met the gone entries would have made (their
// DOS names are not given yet). New records follow the positions' order.
void DropGoneRecords(DirTable& t, std::vector<ScanPos>& pos, int32_t first) {
    char* arena = t.Arena.data();
    uint32_t arenaAt = t.Names[first].HostAt & ~DeadBit;
    int32_t next = first;
    for (ScanPos& p : pos) {
        if (p.Rec < first) continue;
        NameRec r = t.Names[p.Rec];
        uint32_t from = r.HostAt & ~DeadBit;
        size_t bytes = std::strlen(arena + from) + 1;
        std::memmove(arena + arenaAt, arena + from, bytes);
        r.HostAt = arenaAt | DeadBit;
        t.Names[next] = r;
        p.Rec = next++;
        arenaAt += static_cast<uint32_t>(bytes);
    }
    t.Names.resize(static_cast<size_t>(next));
    t.Arena.resize(arenaAt);
}

#ifdef FDIALOG_STATUS_THREADS
// The helper threads, made when a pass first wants them and kept for the
// run (detached: they wait, using nothing, between passes). A pass is
// handed to the first Helpers of them by a new round.
struct PoolRec {
    std::mutex M;
    std::condition_variable Wake, Finished;
    std::vector<std::thread> Threads;
    PassRec* Pass = nullptr;
    uint64_t Round = 0;
    int Helpers = 0;  // of this round
    int Busy = 0;     // helpers of this round not yet through
};
PoolRec* Pool = nullptr;  // made on first use, never freed

// A child made by fork has none of the helpers (and maybe a lock one of
// them held): it starts a pool of its own when it wants one.
void ForgetPoolInChild() {
    Pool = nullptr;
}

void Serve(PoolRec* pool, int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(pool->M);
    while (true) {
        pool->Wake.wait(lock, [&] { return pool->Round != seen; });
        seen = pool->Round;
        if (index >= pool->Helpers) continue;
        PassRec* r = pool->Pass;
        lock.unlock();
        WorkThrough(*r, nullptr);
        lock.lock();
        if (--pool->Busy == 0) pool->Finished.notify_one();
    }
}

// Works through r with up to helpers threads of the pool beside this one.
void WorkTogether(PassRec& r, int helpers) {
    static bool watchingForks = pthread_atfork(nullptr, nullptr, ForgetPoolInChild) == 0;
    (void)watchingForks;
    if (!Pool) Pool = new PoolRec;
    PoolRec& pool = *Pool;
    std::unique_lock<std::mutex> lock(pool.M);
    // Signals from outside (a break, the alarm of a fault's grace) are left
    // to the program's own thread: the helpers are made with them blocked.
    sigset_t outside, before;
    sigemptyset(&outside);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGCHLD, SIGWINCH, SIGUSR1, SIGUSR2})
        sigaddset(&outside, sig);
    pthread_sigmask(SIG_BLOCK, &outside, &before);
    while (static_cast<int>(pool.Threads.size()) < helpers) {
        try {
            pool.Threads.emplace_back(Serve, Pool, static_cast<int>(pool.Threads.size()));
            pool.Threads.back().detach();
        } catch (const std::system_error&) {
            break;  // no more threads now: fewer do the work
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pool.Pass = &r;
    pool.Helpers = pool.Busy = std::min(helpers, static_cast<int>(pool.Threads.size()));
    ++pool.Round;
    lock.unlock();
    pool.Wake.notify_all();
    size_t pumped = 0;
    WorkThrough(r, &pumped);
    // The helpers' last chunks: the frame rhythm runs on meanwhile.
    lock.lock();
    while (!pool.Finished.wait_for(lock, std::chrono::milliseconds(2), [&] { return pool.Busy == 0; })) {
        lock.unlock();
        PumpDone(r, pumped);
        lock.lock();
    }
    pool.Pass = nullptr;
    lock.unlock();
    PumpDone(r, pumped);
}
#endif

}  // namespace

bool ReadStatus(const StatusRec& s, const char* name, ScanPos& p) {
    ++StatusReads;
    if (!StatOne(s, name, p)) return false;
    if (p.Attr & MarkLink) FollowStatus(s, name, p);
    return true;
}

bool ReadStatuses(DirTable& t, const StatusRec& s, int32_t first) {
    std::vector<ScanPos>& pos = t.LastOrder;
    PassRec r;
    r.T = &t;
    r.S = &s;
    r.Pos = pos.data();
    r.N = pos.size();
    [[maybe_unused]] int threads = ThreadsFor(r.N);  // 1 without the helper threads
    size_t pumped = 0;
#ifdef FDIALOG_STATUS_THREADS
    if (threads > 1)
        WorkTogether(r, threads - 1);
    else
#endif
        WorkThrough(r, &pumped);
    StatusReads += r.Calls.load();
    // In order, on this thread: symlinks followed (their own status read
    // by the pass), the entries gone left out.
    size_t kept = 0;
    bool goneNew = false;
    for (size_t i = 0; i < pos.size(); ++i) {
        ScanPos p = pos[i];
        if (Wanted(p)) {
            if (p.Attr == MarkGone) {
                goneNew |= p.Rec >= first;
                continue;
            }
            if (p.Attr & MarkLink) FollowStatus(s, HostName(t, p.Rec), p);
        }
        pos[kept++] = p;
    }
    bool all = kept == pos.size();
    pos.resize(kept);
    if (goneNew) DropGoneRecords(t, pos, first);
    return all;
}

void SetStatusThreads(int threads, size_t from) {
    ForcedThreads = threads;
    ThreadsFrom = from ? from : DefaultThreadsFrom;
}

}  // namespace dos
