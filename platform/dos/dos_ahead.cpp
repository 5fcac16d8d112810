// Reading the start directory ahead. The first directory the program reads
// is its current one (the font locator looks there first, then the dialog
// lists it), and the start-up before that (the window system's, tens of
// milliseconds) does not touch the disk: so the host starts a thread that
// reads that directory's raw entries meanwhile, and the first reading of it
// takes them instead of reading again. Only the raw entries are read ahead;
// naming and every table stay on the program's thread.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#ifndef __EMSCRIPTEN__  // the page has no threads: it reads nothing ahead
#include <thread>
#endif

#include "platform/dos/dos_tree.h"

namespace dos {

uint64_t ReadsAheadTaken = 0;

#ifndef __EMSCRIPTEN__

namespace {

// What the thread reads: the records of getdents64, as the kernel gives
// them, and the directory's status at the start.
struct AheadRec {
    std::string HostDir;
    std::vector<char> Buf;
    size_t Len = 0;
    struct stat St {};
    struct timespec Start {};
    bool Ok = false;
};

// Both live on the heap and are never freed while the thread may run: a
// program that ends meanwhile must not destroy what the thread writes.
// Ahead is set while a reading ahead is not taken; Reader while its thread
// has not been waited for.
std::thread* Reader = nullptr;
AheadRec* Ahead = nullptr;

// An entry read ahead serves only a reading soon after: later, the program
// reads the directory itself.
constexpr int64_t FreshForNs = 2'000'000'000;

void ReadAll(AheadRec* a) {
    int fd = open(a->HostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    clock_gettime(CLOCK_REALTIME, &a->Start);
    if (fstat(fd, &a->St) == 0) {
        a->Buf.resize(
            static_cast<size_t>(std::min<off_t>(std::max<off_t>(a->St.st_size, 0), off_t{64} << 20)) +
            (64 << 10));
        for (;;) {
            if (a->Buf.size() - a->Len < (32 << 10)) a->Buf.resize(a->Buf.size() * 2);
            long n = syscall(SYS_getdents64, fd, a->Buf.data() + a->Len, a->Buf.size() - a->Len);
            if (n < 0) break;
            if (n == 0) {
                a->Ok = true;
                break;
            }
            a->Len += static_cast<size_t>(n);
        }
    }
    close(fd);
}

// The thread's end, when it has not been waited for yet.
void JoinReader() {
    if (!Reader) return;
    Reader->join();
    delete Reader;
    Reader = nullptr;
}

// A fork waits for the reading ahead to end first: a child must not start
// with a thread gone that held a lock (the allocator's, say), and both then
// hold what was read.
void JoinBeforeFork() {
    JoinReader();
}

int64_t NsSince(const struct timespec& t) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<int64_t>(now.tv_sec) - t.tv_sec) * 1'000'000'000 + (now.tv_nsec - t.tv_nsec);
}

}  // namespace

void StartReadAhead(const std::string& hostDir) {
    static bool registered = false;
    if (!registered) {
        pthread_atfork(JoinBeforeFork, nullptr, nullptr);
        registered = true;
    }
    if (Ahead) return;  // one at a time
    Ahead = new AheadRec;
    Ahead->HostDir = hostDir;
    Reader = new std::thread(ReadAll, Ahead);
}

bool TakeReadAhead(const std::string& hostDir, std::vector<char>& buf, size_t& len, struct stat& st,
                   struct timespec& start) {
    if (!Ahead || Ahead->HostDir != hostDir) return false;  // none, or kept for its own directory
    JoinReader();
    AheadRec* a = Ahead;
    Ahead = nullptr;
    bool use = a->Ok && NsSince(a->Start) < FreshForNs;
    if (use) {
        buf.swap(a->Buf);
        len = a->Len;
        st = a->St;
        start = a->Start;
        ++ReadsAheadTaken;
    }
    delete a;
    return use;
}

void DropReadAhead() {
    JoinReader();
    delete Ahead;
    Ahead = nullptr;
}

#else

void StartReadAhead(const std::string&) {}
bool TakeReadAhead(const std::string&, std::vector<char>&, size_t&, struct stat&, struct timespec&) {
    return false;
}
void DropReadAhead() {}

#endif

bool EntrySource::Next(const char*& name, uint64_t& ino) {
    if (Dir) {
        dirent* de = readdir(Dir);
        if (!de) return false;
        name = de->d_name;
        ino = de->d_ino;
        return true;
    }
    // A getdents64 record: inode (8 bytes), offset (8), length (2), type
    // (1), then the name and its NUL.
    if (At + 19 >= Len) return false;
    const char* rec = Buf + At;
    uint16_t reclen;
    std::memcpy(&ino, rec, 8);
    std::memcpy(&reclen, rec + 16, 2);
    if (reclen < 20 || At + reclen > Len) return false;
    name = rec + 19;
    At += reclen;
    return true;
}

}  // namespace dos
