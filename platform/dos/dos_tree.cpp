// The drives and host directories behind the DOS services: name tables that
// give every host entry one DOS name for the whole run, directory scans with
// their reuse rule, entry attributes, and the walk from DOS components to
// host directories that never leaves a drive. POSIX only.
//
// [SECTION] state
// [SECTION] drives
// [SECTION] entries and attributes
// [SECTION] name tables
// [SECTION] scans
// [SECTION] paths
#include "platform/dos/dos_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/dos/dos.h"

namespace dos {

// [SECTION] state
DriveRec Drives[DriveCount];  // index 0 = A:; unmounted entries are empty
int CurrentDrive = 2;         // 0..25; C: at start
uint64_t CallSerial = 1;      // counts every DOS call but find-first/next

namespace {
std::unordered_map<std::string, std::unique_ptr<DirTable>> Tables;  // host directory -> its table
std::vector<ScanPos> NextOrder;  // the positions of the scan being read; swapped into its table
std::vector<ScanEntry> RawBuf;   // the entries of that scan in readdir order; kept for the next

// Who we are, for the read-only bit: what access(W_OK) would decide.
struct Credentials {
    uid_t Uid;
    gid_t Gid;
    std::vector<gid_t> Groups;
};
}  // namespace

// [SECTION] drives

int CurDriveIndex() {
    if (Drives[CurrentDrive].Mounted) return CurrentDrive;
    for (int d = 0; d < DriveCount; ++d)
        if (Drives[d].Mounted) return CurrentDrive = d;
    return CurrentDrive;
}

bool DriveReady(int d) {
    if (d < 0 || d >= DriveCount || !Drives[d].Mounted) return false;
    char real[PATH_MAX];
    if (!realpath(Drives[d].MountPath.c_str(), real)) return false;
    struct stat st;
    if (stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (access(real, R_OK | X_OK) != 0) return false;
    Drives[d].Root = real;
    return true;
}

void ForgetTables() {
    Tables.clear();
}

// [SECTION] entries and attributes

namespace {

Credentials CurrentCredentials() {
    Credentials c{geteuid(), getegid(), {}};
    int n = getgroups(0, nullptr);
    if (n > 0) {
        c.Groups.resize(static_cast<size_t>(n));
        n = getgroups(n, c.Groups.data());
        c.Groups.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    return c;
}

// The permission check of access(W_OK), done on the status we already hold
// instead of one more call per entry.
bool MayWrite(const struct stat& st, const Credentials& c) {
    if (c.Uid == 0) return true;
    if (c.Uid == st.st_uid) return (st.st_mode & S_IWUSR) != 0;
    bool inGroup =
        c.Gid == st.st_gid || std::find(c.Groups.begin(), c.Groups.end(), st.st_gid) != c.Groups.end();
    if (inGroup) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

bool Inside(const std::string& root, const char* path) {
    size_t n = root.size();
    if (std::strncmp(path, root.c_str(), n) != 0) return false;
    if (root == "/") return true;
    return path[n] == 0 || path[n] == '/';
}

Kind KindOfMode(mode_t m) {
    return S_ISDIR(m) ? Kind::Dir : S_ISREG(m) ? Kind::File : Kind::Other;
}

// Completes e for a symlink at path: followed when its target resolves
// inside root, otherwise an entry of its own (04h).
void FollowLink(const std::string& path, const std::string& root, EntryInfo& e) {
    e.IsLink = true;
    e.K = Kind::Other;
    char real[PATH_MAX];
    struct stat st;
    if (!realpath(path.c_str(), real) || !Inside(root, real) || stat(real, &st) != 0) return;
    e.St = st;
    e.Path = real;
    e.Followed = true;
    e.K = KindOfMode(st.st_mode);
}

bool FsReadOnly(const std::string& path) {
    struct statvfs vfs;
    return statvfs(path.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
}

// The one rule for every kind of entry (files, directories, FIFOs, sockets,
// devices, links): read-only without the owner write bit, when we may not
// write it, or on a read-only file system. Delete refuses what it marks.
uint8_t AttrWith(const char* hostName, Kind k, const struct stat& st, bool fsReadOnly, const Credentials& c) {
    uint8_t a = k == Kind::Dir ? AttrDirectory : k == Kind::File ? AttrArchive : AttrSystem;
    if (hostName[0] == '.') a |= AttrHidden;
    if (!(st.st_mode & S_IWUSR) || !MayWrite(st, c) || fsReadOnly) a |= AttrReadOnly;
    return a;
}

int32_t ClampSize(off_t n) {
    return n > 2147483647 ? 2147483647 : n < 0 ? 0 : static_cast<int32_t>(n);
}

}  // namespace

EntryInfo ExamineEntry(const std::string& path, const std::string& root) {
    EntryInfo e;
    if (lstat(path.c_str(), &e.St) != 0) return e;
    e.Path = path;
    if (S_ISLNK(e.St.st_mode))
        FollowLink(path, root, e);
    else
        e.K = KindOfMode(e.St.st_mode);
    return e;
}

uint8_t AttrOf(const std::string& hostName, const EntryInfo& e, bool fsReadOnly) {
    return AttrWith(hostName.c_str(), e.K, e.St, fsReadOnly || FsReadOnly(e.Path), CurrentCredentials());
}

namespace {
// Broken-down local times of recent 15-minute spans: every zone's offset
// and change-over falls on a quarter hour, so the minutes and seconds
// within a span follow from its start.
constexpr time_t SpanSeconds = 900;
struct SpanRec {
    time_t Start = -1;
    struct tm Local {};
};
SpanRec SpanCache[64];  // direct-mapped by span number
}  // namespace

int32_t PackTime(time_t t) {
    // Far outside 1980..2107 (two days of margin for any zone) the answer
    // is the nearest limit; this also keeps the arithmetic below in range.
    constexpr time_t Margin = 2 * 86400;
    if (t < 315532800 - Margin) t = 315532800 - Margin;    // 1980-01-01 UTC
    if (t > 4354819200 + Margin) t = 4354819200 + Margin;  // 2108-01-01 UTC
    time_t start = t - ((t % SpanSeconds) + SpanSeconds) % SpanSeconds;
    SpanRec& span = SpanCache[static_cast<uint64_t>(start / SpanSeconds) % 64];
    if (span.Start != start) {
        span.Start = start;
        if (!localtime_r(&start, &span.Local)) {
            span.Local = tm{};
            span.Local.tm_year = start < 0 ? 0 : 300;  // beyond what the host can tell: clamp
        }
    }
    struct tm lt = span.Local;
    int within = static_cast<int>(t - start);
    lt.tm_sec += within % 60;
    lt.tm_min += within / 60 + lt.tm_sec / 60;
    lt.tm_sec %= 60;
    if (lt.tm_min > 59) localtime_r(&t, &lt);  // a zone with leap seconds
    int year = lt.tm_year + 1900;
    uint32_t date, time;
    if (year < 1980) {
        date = (1u << 5) | 1u;
        time = 0;
    } else if (year > 2107) {
        date = (127u << 9) | (12u << 5) | 31u;
        time = (23u << 11) | (59u << 5) | 29u;
    } else {
        date = (static_cast<uint32_t>(year - 1980) << 9) | (static_cast<uint32_t>(lt.tm_mon + 1) << 5) |
               static_cast<uint32_t>(lt.tm_mday);
        int sec = lt.tm_sec > 59 ? 59 : lt.tm_sec;
        time = (static_cast<uint32_t>(lt.tm_hour) << 11) | (static_cast<uint32_t>(lt.tm_min) << 5) |
               static_cast<uint32_t>(sec / 2);
    }
    return static_cast<int32_t>((date << 16) | time);
}

uint16_t ErrorOfErrno(int err, uint16_t notFound) {
    switch (err) {
        case ENOENT:
            return notFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return ErrPathNotFound;
        case EROFS:
            return ErrWriteProtected;
        case ENOSPC:
        case EDQUOT:
            return ErrDiskFull;
        case EXDEV:
            return ErrNotSameDevice;
        case EMFILE:
        case ENFILE:
            return ErrTooManyOpenFiles;
        default:
            return ErrAccessDenied;  // EACCES, EPERM, EEXIST, ENOTEMPTY, EBUSY, EIO, ...
    }
}

// [SECTION] name tables

std::string JoinHost(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

DirTable& TableOf(const std::string& hostDir) {
    auto& slot = Tables[hostDir];
    if (!slot) slot = std::make_unique<DirTable>();
    return *slot;
}

namespace {

int32_t Register(DirTable& t, const std::string& host, const std::string& dos) {
    int32_t i = static_cast<int32_t>(t.Names.size());
    t.Names.push_back({host, dos, false});
    t.ByHost[host] = i;
    t.ByDos[dos] = i;
    return i;
}

// The next free NAME~N.EXT for host; empty when the numbers are used up.
std::string NewAlias(DirTable& t, const std::string& host) {
    std::string base, ext;
    AliasStem(host, base, ext);
    uint32_t& next = t.NextTilde[base + "." + ext];
    if (next == 0) next = 1;
    for (;; ++next) {
        std::string name = MakeAliasName(base, ext, next);
        if (name.empty()) return name;
        if (!t.ByDos.count(name)) {
            ++next;
            return name;
        }
    }
}

bool IsDotName(const char* n) {
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

}  // namespace

// Gives each new host name its DOS name, in an order that does not depend
// on the host's directory order: names already in upper-case 8.3 form
// first, then other valid names, then aliases, each group in byte order.
// Returns the record of each name (-1 when no name could be made).
std::vector<int32_t> AssignNames(DirTable& t, const std::vector<std::string>& hosts) {
    size_t n = hosts.size();
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hosts[a] < hosts[b]; });
    std::vector<std::string> plain(n);
    std::vector<bool> valid(n);
    std::vector<int32_t> rec(n, -1);
    for (size_t i = 0; i < n; ++i) valid[i] = PlainDosName(hosts[i], plain[i]);
    if (t.Names.empty()) {  // a first read: room for all at once
        t.Names.reserve(n);
        t.ByHost.reserve(n);
        t.ByDos.reserve(n);
    }
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i : order) {
            if (rec[i] >= 0) continue;
            if (pass == 0 && !(valid[i] && plain[i] == hosts[i])) continue;
            if (pass == 1 && !valid[i]) continue;
            if (pass < 2) {
                if (!t.ByDos.count(plain[i])) rec[i] = Register(t, hosts[i], plain[i]);
                continue;
            }
            std::string alias = NewAlias(t, hosts[i]);
            if (!alias.empty()) rec[i] = Register(t, hosts[i], alias);
        }
    }
    return rec;
}

bool RefreshNames(DirTable& t, const std::string& hostDir) {
    DIR* d = opendir(hostDir.c_str());
    if (!d) return false;
    std::vector<std::string> fresh;
    while (dirent* de = readdir(d)) {
        if (IsDotName(de->d_name)) continue;
        std::string name(de->d_name);
        if (!t.ByHost.count(name)) fresh.push_back(std::move(name));
    }
    closedir(d);
    if (!fresh.empty()) AssignNames(t, fresh);
    return true;
}

int32_t LookupDos(DirTable& t, const std::string& hostDir, const std::string& dosName) {
    auto it = t.ByDos.find(dosName);
    if (it == t.ByDos.end()) {
        RefreshNames(t, hostDir);
        it = t.ByDos.find(dosName);
        if (it == t.ByDos.end()) return -1;
    }
    return t.Names[it->second].Dead ? -1 : it->second;
}

bool NameFreeFor(DirTable& t, const std::string& hostDir, const std::string& dosName) {
    RefreshNames(t, hostDir);
    auto it = t.ByDos.find(dosName);
    if (it == t.ByDos.end()) return true;
    const NameRec& r = t.Names[it->second];
    if (r.Dead) return false;
    struct stat st;
    if (lstat(JoinHost(hostDir, r.Host).c_str(), &st) == 0) return false;
    // A vanished entry's generated alias stays reserved; its plain name may
    // go to a new entry made through DOS.
    std::string plain;
    return PlainDosName(r.Host, plain) && plain == r.Dos;
}

void ClaimName(DirTable& t, const std::string& hostName, const std::string& dosName) {
    auto kill = [&](int32_t i) {
        NameRec& r = t.Names[i];
        r.Dead = true;
        auto h = t.ByHost.find(r.Host);
        if (h != t.ByHost.end() && h->second == i) t.ByHost.erase(h);
    };
    if (auto it = t.ByDos.find(dosName); it != t.ByDos.end()) kill(it->second);
    if (auto it = t.ByHost.find(hostName); it != t.ByHost.end()) kill(it->second);
    Register(t, hostName, dosName);
    t.LastOrder.clear();  // positions may name a record that is now dead
}

// [SECTION] scans

namespace {

void SetName(ScanEntry& e, const std::string& dos) {
    std::memset(e.Name, 0, sizeof e.Name);
    size_t n = std::min(dos.size(), sizeof e.Name);
    std::memcpy(e.Name, dos.data(), n);
    e.NameLen = static_cast<uint8_t>(n);
    e.Fcb = ToFcb(dos);
}

ScanEntry DotEntry(const char* name, const struct stat& st) {
    ScanEntry e{};
    SetName(e, name);
    e.Attr = AttrDirectory;
    e.Time = PackTime(st.st_mtime);
    return e;
}

// Fills out from the status of one entry (its target's, for a followed
// symlink). The packed time is taken from known when the modification time
// is the one it was packed from, and kept there otherwise.
void FillEntry(const char* name, Kind k, const struct stat& st, bool fsRo, const Credentials& c,
               ScanEntry& out, ScanPos& known) {
    out.Attr = AttrWith(name, k, st, fsRo, c);
    if (!known.HasTime || known.Mtime != st.st_mtime) {
        known.Mtime = st.st_mtime;
        known.Time = PackTime(st.st_mtime);
        known.HasTime = true;
    }
    out.Time = known.Time;
    out.Size = k == Kind::File ? ClampSize(st.st_size) : 0;
}

// One host entry of an open directory, read with one status call (a
// symlink costs a second).
bool ScanOne(int dirFd, const std::string& hostDir, const char* name, const std::string& root, bool fsRo,
             const Credentials& c, ScanEntry& out, ScanPos& known) {
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(st.st_mode)) {
        FillEntry(name, KindOfMode(st.st_mode), st, fsRo, c, out, known);
        return true;
    }
    EntryInfo e;
    e.St = st;
    FollowLink(JoinHost(hostDir, name), root, e);
    FillEntry(name, e.K, e.St, fsRo, c, out, known);
    return true;
}

// The positions of raw in DOS-name order, entries without a name left out.
// Names are compared byte by byte as two big-endian keys (the 12 bytes of a
// zero-padded name), which orders them as memcmp would.
std::vector<uint32_t> SortedPositions(const std::vector<ScanEntry>& raw) {
    struct Key {
        uint64_t Hi;
        uint32_t Lo;
        uint32_t At;
    };
    std::vector<Key> keys;
    keys.reserve(raw.size());
    for (uint32_t i = 0; i < raw.size(); ++i) {
        if (!raw[i].NameLen) continue;
        uint64_t hi;
        uint32_t lo;
        std::memcpy(&hi, raw[i].Name, 8);
        std::memcpy(&lo, raw[i].Name + 8, 4);
        if constexpr (std::endian::native == std::endian::little) {
            hi = __builtin_bswap64(hi);
            lo = __builtin_bswap32(lo);
        }
        keys.push_back({hi, lo, i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.Hi != b.Hi ? a.Hi < b.Hi : a.Lo != b.Lo ? a.Lo < b.Lo : a.At < b.At;
    });
    std::vector<uint32_t> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].At;
    return order;
}

// Reads the directory with one status call per entry. A directory read in
// the same order as last time, with no new names, takes its names from the
// last scan's positions and its order from the last sort, so that a repeated
// read costs little beyond the host calls.
uint64_t HashName(const char* s) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (; *s; ++s) h = (h ^ static_cast<uint8_t>(*s)) * 1099511628211ull;
    return h;
}

std::shared_ptr<ScanRec> BuildScan(DirTable& t, int fd, const struct stat& dirSt, const std::string& hostDir,
                                   bool isRoot, const std::string& root) {
    // 1. Open the listing; the status of the file system once.
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return nullptr;
    }
    struct statvfs vfs;
    bool fsRo = fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
    Credentials cred = CurrentCredentials();
    // 2. Each entry in readdir order, into buffers kept from the last scan
    // of any directory.
    std::vector<ScanEntry>& raw = RawBuf;
    std::vector<ScanPos>& pos = NextOrder;
    raw.clear();
    pos.clear();
    raw.reserve(t.LastOrder.size() + 2);
    pos.reserve(t.LastOrder.size());
    std::vector<std::string> fresh;
    std::vector<size_t> freshAt;
    bool sameOrder = true;
    while (dirent* de = readdir(d)) {
        if (IsDotName(de->d_name)) continue;
        size_t at = raw.size();
        uint64_t hash = HashName(de->d_name);
        bool same = sameOrder && at < t.LastOrder.size() && t.LastOrder[at].Hash == hash &&
                    t.LastOrder[at].Ino == de->d_ino;
        ScanPos p = same ? t.LastOrder[at] : ScanPos{hash, de->d_ino, -1, 0, {}, {}, false, 0, 0};
        ScanEntry e{};
        if (!ScanOne(dirfd(d), hostDir, de->d_name, root, fsRo, cred, e, p)) {  // gone meanwhile
            sameOrder = false;
            continue;
        }
        if (same) {
            e.NameLen = p.NameLen;
            std::memcpy(e.Name, p.Name, sizeof e.Name);
            e.Fcb = p.Fcb;
        } else {
            sameOrder = false;
            std::string name(de->d_name);
            auto it = t.ByHost.find(name);
            if (it != t.ByHost.end()) {
                p.Rec = it->second;
                SetName(e, t.Names[p.Rec].Dos);
            } else {
                freshAt.push_back(at);
                fresh.push_back(std::move(name));
            }
        }
        raw.push_back(e);
        pos.push_back(p);
    }
    closedir(d);
    // 3. DOS names for the new host names.
    if (!fresh.empty()) {
        std::vector<int32_t> got = AssignNames(t, fresh);
        for (size_t i = 0; i < fresh.size(); ++i) {
            pos[freshAt[i]].Rec = got[i];
            if (got[i] >= 0) SetName(raw[freshAt[i]], t.Names[got[i]].Dos);  // else left out: aliases used up
        }
    }
    // 4. The positions remembered for next time; sorted again unless the
    // directory read exactly as before.
    bool reuseOrder = sameOrder && pos.size() == t.LastOrder.size();
    for (size_t i = 0; i < pos.size() && !reuseOrder; ++i) {
        pos[i].NameLen = raw[i].NameLen;
        std::memcpy(pos[i].Name, raw[i].Name, sizeof raw[i].Name);
        pos[i].Fcb = raw[i].Fcb;
    }
    if (!isRoot) {
        raw.push_back(DotEntry(".", dirSt));
        raw.push_back(DotEntry("..", dirSt));
    }
    if (!reuseOrder || t.LastSorted.size() != raw.size()) t.LastSorted = SortedPositions(raw);
    t.LastOrder.swap(pos);  // the packed times are kept in either case
    // 5. The entries in DOS-name order; the last scan's record is filled
    // again when no search holds it any more.
    std::shared_ptr<ScanRec> scan;
    if (t.LastScan && t.LastScan.use_count() == 1)
        scan = std::move(t.LastScan);
    else
        scan = std::make_shared<ScanRec>();
    std::vector<ScanEntry>& out = scan->Entries;
    out.resize(t.LastSorted.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = raw[t.LastSorted[i]];
    return scan;
}

}  // namespace

std::shared_ptr<const ScanRec> GetScan(const std::string& hostDir, bool isRoot, const std::string& root,
                                       uint16_t& err) {
    err = ErrNone;
    int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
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

// [SECTION] paths

uint16_t ParseDosPath(const std::string& path, bool allowWildLast, DosPath& out) {
    std::string s = path;
    std::replace(s.begin(), s.end(), '/', '\\');
    out = DosPath{};
    size_t at = 0;
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) {
        out.Drive = std::toupper(static_cast<unsigned char>(s[0])) - 'A';
        at = 2;
    } else {
        out.Drive = CurDriveIndex();
    }
    if (!Drives[out.Drive].Mounted) return ErrInvalidDrive;
    if (!DriveReady(out.Drive)) return ErrNotReady;
    if (at < s.size() && s[at] == '\\') {
        ++at;
    } else {
        out.Comps = Drives[out.Drive].CurDir;
    }
    std::string rest = s.substr(at);
    if (!rest.empty() && rest.back() == '\\') {
        out.TrailingSlash = true;
        rest.pop_back();
    }
    if (rest.empty()) return ErrNone;
    size_t start = 0;
    while (true) {
        size_t end = rest.find('\\', start);
        bool last = end == std::string::npos;
        std::string part = rest.substr(start, last ? std::string::npos : end - start);
        if (part == ".") {
        } else if (part == "..") {
            if (out.Comps.empty()) return ErrPathNotFound;
            out.Comps.pop_back();
        } else {
            std::string canon;
            if (part.empty() || !CanonicalComponent(part, allowWildLast && last, canon))
                return last ? ErrFileNotFound : ErrPathNotFound;
            out.Comps.push_back(canon);
        }
        if (last) break;
        start = end + 1;
    }
    return ErrNone;
}

uint16_t WalkDirs(int drive, const std::vector<std::string>& comps, size_t count, std::string& hostDir) {
    const std::string& root = Drives[drive].Root;
    hostDir = root;
    for (size_t i = 0; i < count; ++i) {
        DirTable& t = TableOf(hostDir);
        int32_t rec = LookupDos(t, hostDir, comps[i]);
        if (rec < 0) return ErrPathNotFound;
        std::string path = JoinHost(hostDir, t.Names[rec].Host);
        EntryInfo e = ExamineEntry(path, root);
        if (e.K != Kind::Dir) return ErrPathNotFound;
        hostDir = e.Path;
    }
    return ErrNone;
}

size_t DosDirLength(const std::vector<std::string>& comps, size_t count) {
    size_t n = count == 0 ? 1 : 0;
    for (size_t i = 0; i < count; ++i) n += 1 + comps[i].size();
    return n;
}

}  // namespace dos
