// Directory scans and their cache: a scan reads a host directory's order
// and each entry's status once and gives the entries in DOS-name order;
// the readdir positions are kept per table, so that a directory read as
// before costs little beyond the host calls, and so that the names one
// reading of the table handed out serve the scan that follows. The first
// name reading of a directory also reads each entry's status while the
// host's lookups are warm, under an inotify watch; the scan that follows
// takes that status when the watch saw no change. POSIX, and inotify where
// the host has it.
//
// [SECTION] the status watch
// [SECTION] reading a directory's order
// [SECTION] name readings
// [SECTION] building a scan
// [SECTION] the cache
#include <dirent.h>
#include <fcntl.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#endif
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dos/dos_tree.h"
#include "platform/pc/frame.h"

namespace dos {

uint64_t DirectoryReads = 0;  // readdir passes over a directory so far (tests)
uint64_t StatusReads = 0;     // entries' status calls so far (tests)

namespace {

// Every 1,024 entries a reading handles (done counts them), it lets the
// frame rhythm run: a long read still shows the screen when a frame is due.
void PumpSometimes(size_t done) {
    if (done % 1024 == 0) frame::Pump();
}

// File systems keep a directory's modification time to a grain of a jiffy,
// or of one or two seconds (FAT), so a change within the grain of the last
// one may leave the time as it was; a time this much older than a reading
// lies outside any grain, so a change after the reading must give another.
constexpr int64_t MtimeGrainNsec = 3'000'000'000;

bool IsDotName(const char* n) {
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// What one scan needs to know for the status of every entry. Early: read
// by a name reading, for the scan that may follow.
struct StatusRec {
    int DirFd;
    const std::string* HostDir;
    const std::string* Root;
    bool FsReadOnly;
    Credentials Cred;
    bool Early;
};

}  // namespace

// [SECTION] the status watch

namespace {

// One watch at a time: over the directory whose first name reading read
// the status of its entries, until the scan that follows takes it (or
// another first reading begins). Any change to the directory or to an
// entry through it (attributes, times, contents, names) is an event. A
// watch costs time in proportion to the directory's entries the kernel has
// cached (and closing an instance milliseconds), so only the largest
// directories are watched, in one instance kept for the run; the status of
// the others is read by their scan (see WatchedDirBytes).
bool WatchEvery = false;  // tests
int WatchFd = -1;         // the inotify instance, once made
int WatchId = -1;         // the watch in it, -1 when none
std::string WatchedDir;

// Ends the watch: true when it ran unbroken and saw nothing.
bool EndWatch() {
    if (WatchId < 0) return false;
    char buf[256];
    bool quiet = true;
    while (read(WatchFd, buf, sizeof buf) > 0) quiet = false;  // its events
#ifdef __linux__
    inotify_rm_watch(WatchFd, WatchId);
#endif
    WatchId = -1;
    WatchedDir.clear();
    return quiet;
}

// Starts the watch over the directory open as dirFd; false when the host
// gives none.
bool StartWatch(int dirFd, const std::string& hostDir) {
    EndWatch();
#ifdef __linux__
    if (WatchFd < 0) WatchFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (WatchFd < 0) return false;
    char buf[256];  // what ending the last watch left (IN_IGNORED) is passed over
    while (read(WatchFd, buf, sizeof buf) > 0) continue;
    constexpr uint32_t Changes = IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                 IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    // The directory opened, not its path looked up again.
    const std::string self = "/proc/self/fd/" + std::to_string(dirFd);
    WatchId = inotify_add_watch(WatchFd, self.c_str(), Changes | IN_ONLYDIR);
    if (WatchId < 0) return false;
    WatchedDir = hostDir;
    return true;
#else
    (void)dirFd;
    (void)hostDir;
    return false;
#endif
}

// Whether the first reading of a directory so large (st) and on such a
// file system is worth a watch.
bool WorthAWatch(int dirFd, const struct stat& st) {
    if (WatchEvery) return true;
    if (st.st_size < WatchedDirBytes) return false;
#ifdef __linux__
    struct statfs fs;
    return fstatfs(dirFd, &fs) == 0 && (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC);
#else
    (void)dirFd;
    return false;
#endif
}

// Ends the watch over hostDir: true when it ran unbroken and saw nothing.
bool TakeWatch(const std::string& hostDir) {
    if (WatchId < 0 || WatchedDir != hostDir) return false;
    return EndWatch();
}

}  // namespace

void DropStatusWatch() {
    EndWatch();
}

void WatchEveryDirectory(bool on) {
    WatchEvery = on;
}

// [SECTION] reading a directory's order

namespace {

// Fills p from the status of its entry (the target's, for a symlink the
// drive follows); false when the entry is gone.
// Early, a symlink and a file with other links (a change through them
// passes no watch of this directory) are left to the scan: false.
bool ReadStatus(const StatusRec& s, const char* name, ScanPos& p) {
    struct stat st;
    ++StatusReads;
    if (fstatat(s.DirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    Kind k = KindOfMode(st.st_mode);
    if (s.Early && (S_ISLNK(st.st_mode) || (k == Kind::File && st.st_nlink > 1))) return false;
    if (k == Kind::Other && S_ISLNK(st.st_mode)) {
        EntryInfo link;  // only here: it is zero-filled when made
        FollowLink(JoinHost(*s.HostDir, name), *s.Root, link);
        k = link.K;
        if (link.Followed) st = link.St;
    }
    p.Attr = AttrWith(name, k, st, s.FsReadOnly, s.Cred);
    p.Time = PackTime(st.st_mtime);
    p.Size = k == Kind::File ? ClampSize(st.st_size) : 0;
    return true;
}

// Reads the host order of an open directory into t.LastOrder (in place,
// or from t.LastRecs when a scan has taken the last reading's status): a
// position that shows the same host name as last time keeps its record;
// another gets its record from the table, or, when the name
// is new, a new record (named by NameFresh). With status, each entry's
// status is read too and an entry gone meanwhile is left out; with an
// early status, one that cannot be read is kept, its status left to the
// scan. True when every position matched the last reading.
bool ReadOrder(DirTable& t, DIR* d, const StatusRec* status) {
    std::vector<ScanPos>& pos = t.LastOrder;
    const bool fromRecs = pos.empty() && !t.LastRecs.empty();
    size_t before = fromRecs ? t.LastRecs.size() : pos.size(), at = 0;
    if (fromRecs) pos.reserve(before);
    bool same = true, known = !t.Names.empty();
    ++DirectoryReads;
    size_t seen = 0;
    while (dirent* de = readdir(d)) {
        PumpSometimes(++seen);
        const char* name = de->d_name;
        if (IsDotName(name)) continue;
        size_t len = std::strlen(name);
        int32_t last = !same || at >= before ? -1 : fromRecs ? t.LastRecs[at] : pos[at].Rec;
        bool fromLast = last >= 0 && HostIs(t, last, {name, len});
        ScanPos p;
        if (fromLast) {
            p = fromRecs ? ScanPos{last, 0, 0, 0} : pos[at];
        } else {
            same = false;
            p = ScanPos{-1, 0, 0, 0};
            if (known) p.Rec = FindHost(t, std::string_view(name, len));
        }
        p.Attr &= ~StatedBit;
        if (status && status->Early) {
            if (ReadStatus(*status, name, p)) p.Attr |= StatedBit;
        } else if (status && !ReadStatus(*status, name, p)) {  // gone meanwhile
            same = false;
            continue;
        }
        if (!fromLast && p.Rec < 0) p.Rec = AddHost(t, std::string_view(name, len));
        if (at < pos.size())
            pos[at] = p;
        else
            pos.push_back(p);
        ++at;
    }
    pos.resize(at);
    std::vector<int32_t>().swap(t.LastRecs);
    return same && at == before;
}

// Gives the records a reading made (from first on) their DOS names; a
// position whose name got none (its aliases used up) names no record.
void NameFresh(DirTable& t, int32_t first) {
    if (static_cast<size_t>(first) == t.Names.size()) return;
    NameRecords(t, first);
    for (ScanPos& p : t.LastOrder)
        if (p.Rec >= first && IsUnnamed(t, p.Rec)) p.Rec = -1;
}

// Room for a directory of about the size its status gives, so that the
// arena, the records and the positions of a first reading are not moved as
// they grow: a directory's size is at least 20 bytes an entry (tmpfs counts
// that much, ext4 its blocks), a host name takes about as much in the
// arena. Room not used is never touched, so it costs no memory.
void ReserveFor(DirTable& t, const struct stat& dirSt) {
    if (!t.Names.empty() || dirSt.st_size <= 0) return;
    size_t guess = static_cast<size_t>(std::min<off_t>(dirSt.st_size, off_t{64} << 20));
    t.Arena.reserve(2 * guess);
    t.Names.reserve(guess / 16);
    t.LastOrder.reserve(guess / 16);
    ReserveSortSpace(guess / 16 + 2);  // the sorts of the names and of the scan on the same pages
}

}  // namespace

bool OrderMayBeKept(int64_t mtimeSec, int64_t mtimeNsec, const struct timespec& readStart) {
    int64_t age = (static_cast<int64_t>(readStart.tv_sec) - mtimeSec) * 1'000'000'000 +
                  (static_cast<int64_t>(readStart.tv_nsec) - mtimeNsec);
    return age > MtimeGrainNsec;
}

// [SECTION] name readings

bool RefreshNames(DirTable& t, const std::string& hostDir) {
    struct timespec start;
    clock_gettime(CLOCK_REALTIME, &start);
    int fd = OpenBeneath(hostDir, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st;
    bool haveSt = fstat(fd, &st) == 0;
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return false;
    }
    if (haveSt) ReserveFor(t, st);
    int32_t first = static_cast<int32_t>(t.Names.size());
    // A directory's first reading is mostly the one its first listing
    // follows (the font's look into the start directory): the status is
    // read now, while each entry's lookup is warm, under a watch.
    const std::string none;
    StatusRec early{fd, &hostDir, &none, false, {}, true};
    t.StatusWatched = first == 0 && haveSt && WorthAWatch(fd, st) && StartWatch(fd, hostDir);
    if (t.StatusWatched) {
        struct statvfs vfs;
        early.FsReadOnly = fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
        early.Cred = CurrentCredentials();
    }
    bool same = ReadOrder(t, d, t.StatusWatched ? &early : nullptr);
    closedir(d);
    NameFresh(t, first);
    if (!same) t.ScanInOrder = false;
    // The next scan may take the names and positions just read instead of
    // reading the directory again, while its mtime shows no change since.
    t.OrderFresh = haveSt && OrderMayBeKept(st.st_mtim.tv_sec, st.st_mtim.tv_nsec, start);
    t.OrderMtimeSec = haveSt ? st.st_mtim.tv_sec : 0;
    t.OrderMtimeNsec = haveSt ? st.st_mtim.tv_nsec : 0;
    return true;
}

// [SECTION] building a scan

namespace {

// The status of every position a name reading left, without reading the
// directory again; entries gone meanwhile are left out. True when none was.
// With early, the positions whose status that reading read keep it.
bool StatPositions(DirTable& t, const StatusRec& s, bool early) {
    std::vector<ScanPos>& pos = t.LastOrder;
    size_t kept = 0;
    for (size_t i = 0; i < pos.size(); ++i) {
        PumpSometimes(i + 1);
        // Each status call leaves the caches cold: what the next calls read
        // is fetched ahead (the positions, their records, a host name).
        if (i + 8 < pos.size()) __builtin_prefetch(&pos[i + 8]);
        if (i + 4 < pos.size() && pos[i + 4].Rec >= 0) __builtin_prefetch(&t.Names[pos[i + 4].Rec]);
        if (i + 2 < pos.size() && pos[i + 2].Rec >= 0)
            __builtin_prefetch(t.Arena.data() + (t.Names[pos[i + 2].Rec].HostAt & ~DeadBit));
        ScanPos p = pos[i];
        if (early && (p.Attr & StatedBit)) {
            pos[kept++] = p;
            continue;
        }
        if (p.Rec >= 0 && !ReadStatus(s, t.Arena.data() + (t.Names[p.Rec].HostAt & ~DeadBit), p)) continue;
        pos[kept++] = p;
    }
    bool all = kept == pos.size();
    pos.resize(kept);
    return all;
}

// A name as it sorts: the 12 bytes of its zero-padded canonical form as
// two big-endian numbers, which order names as memcmp would.
SortRec KeyOfName(const FcbName& f, uint32_t at) {
    char name[12];
    FcbToName(f, name);
    SortRec k{0, 0, at};
    std::memcpy(&k.Hi, name, 8);
    std::memcpy(&k.Lo, name + 8, 4);
    if constexpr (std::endian::native == std::endian::little) {
        k.Hi = __builtin_bswap64(k.Hi);
        k.Lo = __builtin_bswap32(k.Lo);
    }
    return k;
}

const FcbName DotFcb = ToFcb("."), DotDotFcb = ToFcb("..");

}  // namespace

const FcbName& DotFcbOf(uint32_t rec) {
    return rec == DotRec ? DotFcb : DotDotFcb;
}

namespace {

// Keys of the positions (and of the dot entries after them, when dots) in
// DOS-name order, in the room of KeySpace; their count. Val is the
// position, n and n + 1 for the dot entries. Positions without a name are
// left out.
size_t SortPositions(DirTable& t, bool dots, SortRec*& keys) {
    const std::vector<ScanPos>& pos = t.LastOrder;
    uint32_t n = static_cast<uint32_t>(pos.size());
    keys = KeySpace(n + 2);
    size_t count = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (pos[i].Rec >= 0) keys[count++] = KeyOfName(t.Names[pos[i].Rec].Dos, i);
    if (dots) {
        keys[count++] = KeyOfName(DotFcb, n);
        keys[count++] = KeyOfName(DotDotFcb, n + 1);
    }
    SortRecs(keys, keys + count);  // names are distinct: no two keys are equal
    ReleaseSortSpace();
    return count;
}

// Calls each(i) for every i below count in turn, giving the host back the
// pages of room (count elements) passed meanwhile, so that a room and what
// is made from it are not held whole at once.
template <typename T, typename F>
void TakeAndGiveBack(const T* room, size_t count, F each) {
    constexpr size_t Step = 16384;
    const void* kept = room;
    for (size_t i = 0; i < count; i += Step) {
        size_t end = std::min(count, i + Step);
        for (size_t j = i; j < end; ++j) each(j);
        kept = GiveBackPages(kept, room + end);
    }
}

// Once a scan holds the status, the positions keep only their records
// (4 bytes, not 13).
void KeepRecordsOnly(DirTable& t) {
    const std::vector<ScanPos>& pos = t.LastOrder;
    t.LastRecs.clear();
    t.LastRecs.reserve(pos.size());
    TakeAndGiveBack(pos.data(), pos.size(), [&](size_t i) { t.LastRecs.push_back(pos[i].Rec); });
    std::vector<ScanPos>().swap(t.LastOrder);
}

// The entries in DOS-name order, sorted afresh, or, when sameOrder (the
// positions are those the last scan was made from), in that scan's order;
// the last scan's record is filled again when no search holds it any more.
std::shared_ptr<ScanRec> FillScan(DirTable& t, const struct stat& dirSt, bool dots, bool sameOrder) {
    const ScanRec* last = t.LastScan.get();  // kept alive by t.LastScan, a search, or scan below
    std::shared_ptr<ScanRec> scan;
    if (t.LastScan && t.LastScan.use_count() == 1)
        scan = std::move(t.LastScan);
    else
        scan = std::make_shared<ScanRec>();
    scan->Table = &t;
    const std::vector<ScanPos>& pos = t.LastOrder;
    const size_t n = pos.size();
    const int32_t dirTime = dots ? PackTime(dirSt.st_mtime) : 0;
    auto put = [&](ScanEntry& e, size_t at) {
        if (at < n) {
            const ScanPos& p = pos[at];
            e.Rec = static_cast<uint32_t>(p.Rec);
            e.Attr = p.Attr & ~StatedBit;
            e.Time = p.Time;
            e.Size = p.Size;
        } else {
            e.Rec = at == n ? DotRec : DotDotRec;
            e.Attr = AttrDirectory;
            e.Time = dirTime;
            e.Size = 0;
        }
    };
    std::vector<ScanEntry>& out = scan->Entries;
    if (sameOrder) {
        std::unique_ptr<uint32_t[]> posOf(new uint32_t[t.Names.size()]);  // record -> its position
        for (size_t i = 0; i < n; ++i) posOf[pos[i].Rec] = static_cast<uint32_t>(i);  // every one named
        const std::vector<ScanEntry>& order = last->Entries;
        out.resize(order.size());  // when out is order, each entry is read before it is written
        for (size_t i = 0; i < out.size(); ++i) {
            uint32_t rec = order[i].Rec;
            put(out[i], rec < DotRec ? posOf[rec] : rec == DotRec ? n : n + 1);
        }
    } else {
        SortRec* keys;
        size_t count = SortPositions(t, dots, keys);
        out.resize(count);
        TakeAndGiveBack(keys, count, [&](size_t i) {
            if (i + 16 < count && keys[i + 16].Val < n) __builtin_prefetch(&pos[keys[i + 16].Val]);
            put(out[i], keys[i].Val);
        });
    }
    ReleaseKeySpace();
    t.ScanInOrder = true;
    KeepRecordsOnly(t);
    return scan;
}

// Reads the directory with one status call per entry, or, right after a
// name reading that found it as it still is, the status of the positions
// that reading left. A directory read in the same order as last time, with
// no new names, keeps the order of its last scan.
std::shared_ptr<ScanRec> BuildScan(DirTable& t, int fd, const struct stat& dirSt, const std::string& hostDir,
                                   bool isRoot, const std::string& root) {
    struct statvfs vfs;
    StatusRec s{
        fd,   &hostDir, &root, fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY), CurrentCredentials(),
        false};
    bool kept =
        t.OrderFresh && t.OrderMtimeSec == dirSt.st_mtim.tv_sec && t.OrderMtimeNsec == dirSt.st_mtim.tv_nsec;
    bool early = t.StatusWatched && TakeWatch(hostDir) && kept;
    t.OrderFresh = t.StatusWatched = false;
    bool same;
    if (kept) {
        same = StatPositions(t, s, early);
        close(fd);
    } else {
        DIR* d = fdopendir(fd);
        if (!d) {
            close(fd);
            return nullptr;
        }
        ReserveFor(t, dirSt);
        int32_t first = static_cast<int32_t>(t.Names.size());
        same = ReadOrder(t, d, &s);
        closedir(d);
        NameFresh(t, first);
    }
    size_t want = t.LastOrder.size() + (isRoot ? 0 : 2);
    bool sameOrder =
        same && t.ScanInOrder && t.LastScan && t.LastScan->Entries.size() == want && t.ScanAsRoot == isRoot;
    return FillScan(t, dirSt, !isRoot, sameOrder);
}

}  // namespace

// [SECTION] the cache

std::shared_ptr<const ScanRec> GetScan(const std::string& hostDir, bool isRoot, const std::string& root,
                                       uint16_t& err) {
    err = ErrNone;
    int fd = OpenBeneath(hostDir, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        err = ErrorOfErrno(errno, ErrPathNotFound);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        err = ErrPathNotFound;
        return nullptr;
    }
    DirTable& t = TableOf(hostDir);
    bool sameDir = t.ScanMtimeSec == st.st_mtim.tv_sec && t.ScanMtimeNsec == st.st_mtim.tv_nsec;
    if (t.LastScan && t.ScanSerial == CallSerial && t.ScanUses < 2 && sameDir && t.ScanAsRoot == isRoot) {
        close(fd);
        ++t.ScanUses;
        return t.LastScan;
    }
    auto scan = BuildScan(t, fd, st, hostDir, isRoot, root);
    if (!scan) {
        err = ErrAccessDenied;
        return nullptr;
    }
    t.LastScan = scan;
    t.ScanSerial = CallSerial;
    t.ScanUses = 1;
    t.ScanAsRoot = isRoot;
    t.ScanMtimeSec = st.st_mtim.tv_sec;
    t.ScanMtimeNsec = st.st_mtim.tv_nsec;
    return scan;
}

}  // namespace dos
