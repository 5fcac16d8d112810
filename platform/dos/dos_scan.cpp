// Directory scans and their cache: a scan reads a host directory's order
// and each entry's status once and gives the entries in DOS-name order;
// the readdir positions are kept per table, so that a directory read as
// before costs little beyond the host calls, and so that the names one
// reading of the table handed out serve the scan that follows. The status
// of the entries is read after their names (dos_status.cpp). POSIX.
//
// [SECTION] reading a directory's order
// [SECTION] name readings
// [SECTION] building a scan
// [SECTION] the cache
#include <dirent.h>
#include <fcntl.h>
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

}  // namespace

// [SECTION] reading a directory's order

namespace {

// Reads the host order of an open directory into t.LastOrder (in place,
// or from t.LastRecs when a scan has taken the last reading's status): a
// position that shows the same host name as last time keeps its record;
// another gets its record from the table, or, when the name
// is new, a new record (named by NameFresh). With status, each entry's
// status is read too, once every name is read (by several threads for a
// large directory), and an entry gone meanwhile is left out. True when
// every position matched the last reading.
bool ReadOrder(DirTable& t, DIR* d, const StatusRec* status) {
    std::vector<ScanPos>& pos = t.LastOrder;
    const bool fromRecs = pos.empty() && !t.LastRecs.empty();
    size_t before = fromRecs ? t.LastRecs.size() : pos.size(), at = 0;
    if (fromRecs) pos.reserve(before);
    bool same = true, known = !t.Names.empty();
    int32_t first = static_cast<int32_t>(t.Names.size());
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
            p = ScanPos{last, 0, 0, 0};  // its status is read anew by the scan that wants it
        } else {
            same = false;
            p = ScanPos{-1, 0, 0, 0};
            if (known) p.Rec = FindHost(t, std::string_view(name, len));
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
    if (status && !ReadStatuses(t, *status, first)) same = false;
    return same && pos.size() == before;
}

// Gives the records a reading made (from first on) their DOS names; a
// position whose name got none (its aliases used up) names no record.
void NameFresh(DirTable& t, int32_t first) {
    if (static_cast<size_t>(first) == t.Names.size()) return;
    NameRecords(t, first);
    for (ScanPos& p : t.LastOrder)
        if (p.Rec >= first && IsUnnamed(t, p.Rec)) p.Rec = -1;
}

// The directory's time at the reading that named its first records: a
// table is released only while the directory still has it.
void NoteFirstReading(DirTable& t, const struct stat& dirSt) {
    t.BornSec = dirSt.st_mtim.tv_sec;
    t.BornNsec = dirSt.st_mtim.tv_nsec;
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
    bool same = ReadOrder(t, d, nullptr);
    closedir(d);
    NameFresh(t, first);
    if (first == 0 && haveSt) NoteFirstReading(t, st);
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
    TakeAndGiveBack(pos.data(), pos.size(), [&](size_t i) { t.LastRecs.push_back(int32_t{pos[i].Rec}); });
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
            e.Attr = p.Attr;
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
    StatusRec s{fd, &hostDir, &root, fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY),
                CurrentCredentials()};
    bool kept =
        t.OrderFresh && t.OrderMtimeSec == dirSt.st_mtim.tv_sec && t.OrderMtimeNsec == dirSt.st_mtim.tv_nsec;
    t.OrderFresh = false;
    bool same;
    if (kept) {
        same = ReadStatuses(t, s, static_cast<int32_t>(t.Names.size()));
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
        if (first == 0) NoteFirstReading(t, dirSt);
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
