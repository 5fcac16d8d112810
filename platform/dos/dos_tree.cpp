// The drives and host directories behind the DOS services: drives, entry
// attributes and packed times, and the walk from DOS components to host
// directories that never leaves a drive (the name tables are in
// dos_table.cpp, the scans in dos_scan.cpp). POSIX only.
//
// [SECTION] state
// [SECTION] drives
// [SECTION] entries and attributes
// [SECTION] paths
#include "platform/dos/dos_tree.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#ifdef SYS_openat2
#include <linux/openat2.h>
#endif

#include <algorithm>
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
bool NoOpenat2 = false;       // tests: resolve by a walk of handles

#ifdef SYS_openat2
namespace {
int HaveOpenat2 = -1;  // the host's openat2: -1 not yet tried, 0 missing (ENOSYS), 1 there
}  // namespace
#endif

// [SECTION] drives

int CurDriveIndex() {
    if (Drives[CurrentDrive].Mounted) return CurrentDrive;
    for (int d = 0; d < DriveCount; ++d)
        if (Drives[d].Mounted) return CurrentDrive = d;
    return CurrentDrive;
}

namespace {

bool Inside(const std::string& root, const std::string& path) {
    size_t n = root.size();
    if (path.compare(0, n, root) != 0) return false;
    if (root == "/") return true;
    return path.size() == n || path[n] == '/';
}

// The real path of an open handle, "" when the host cannot tell.
std::string PathOfFd(int fd) {
    char buf[PATH_MAX];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = readlink(link.c_str(), buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf) || buf[0] != '/') return "";
    return std::string(buf, static_cast<size_t>(n));
}

// Pins the drive to the directory its path leads to now. A drive pinned
// before takes only a directory of the same real path (its own directory
// made anew, or another disk in the same place), never one that a symlink
// leads to elsewhere.
bool PinDrive(DriveRec& r) {
    int fd = open(r.MountPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string real = PathOfFd(fd);
    if (real.empty()) {
        char buf[PATH_MAX];
        if (realpath(r.MountPath.c_str(), buf)) real = buf;
    }
    if (real.empty() || (r.WasPinned && real != r.Root)) {
        close(fd);
        return false;
    }
    if (r.RootFd >= 0) close(r.RootFd);
    r.RootFd = fd;
    r.AtPath = true;
    r.Root = real;
    r.WasPinned = true;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void UnpinDrive(DriveRec& r) {
    if (r.RootFd >= 0) close(r.RootFd);
    r.RootFd = -1;
}

// Every call acts on the pinned directory. It is ready while the drive's
// path still leads to it; a path that leads elsewhere (the directory, or
// one above it, renamed or replaced) makes the drive not ready until the
// path leads back to it. Only a pinned directory that is gone (removed;
// or, on a removable drive, no longer anywhere its path leads: the disk
// was taken out) is let go, and the drive then pins what its path leads
// to next, at the same real path.
bool DriveReady(int d) {
    if (d < 0 || d >= DriveCount || !Drives[d].Mounted) return false;
    DriveRec& r = Drives[d];
    r.AtPath = false;
    struct stat pinned, now;
    if (r.RootFd >= 0 && (fstat(r.RootFd, &pinned) != 0 || pinned.st_nlink == 0)) UnpinDrive(r);
    if (r.RootFd >= 0) {
        bool led = stat(r.MountPath.c_str(), &now) == 0;
        if (!led && r.Removable) UnpinDrive(r);
        if (!led || !SameFile(now, pinned)) return false;
    } else if (!PinDrive(r)) {
        return false;
    }
    r.AtPath = true;
    return faccessat(r.RootFd, ".", R_OK | X_OK, 0) == 0;
}

namespace {
// The deepest pinned drive that holds path, of those still where they were
// pinned: a drive moved away does not stand in for the directory now at its
// old path when a drive above it reaches that by name. -1 when none.
int DriveHolding(const std::string& path) {
    uint32_t passed = 0;  // drives found moved away
    while (true) {
        int best = -1, holders = 0;
        for (int d = 0; d < DriveCount; ++d) {
            const DriveRec& r = Drives[d];
            if (!r.Mounted || r.RootFd < 0 || !r.AtPath || (passed >> d & 1) || !Inside(r.Root, path))
                continue;
            ++holders;
            if (best < 0 || r.Root.size() > Drives[best].Root.size()) best = d;
        }
        // With a drive above it, the deepest one is asked whether it is
        // still there (a call on a drive asks that of its own drive first).
        if (holders < 2 || DriveReady(best)) return best;
        passed |= 1u << best;
    }
}
}  // namespace

int OpenBeneath(const std::string& path, int flags) {
    int best = DriveHolding(path);
    if (best < 0) {
        errno = EXDEV;
        return -1;
    }
    const std::string& root = Drives[best].Root;
    std::string rel = path.size() == root.size() ? "." : path.substr(root == "/" ? 1 : root.size() + 1);
    int rootFd = Drives[best].RootFd;
    flags |= O_CLOEXEC;
#ifdef SYS_openat2
    if (!NoOpenat2 && HaveOpenat2 != 0) {
        struct open_how how {};
        how.flags = static_cast<uint64_t>(flags);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        int fd = static_cast<int>(syscall(SYS_openat2, rootFd, rel.c_str(), &how, sizeof how));
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) {  // EPERM: a filter that forbids the call
            HaveOpenat2 = 1;
            return fd;
        }
        if (HaveOpenat2 == 1) return fd;
        HaveOpenat2 = 0;
    }
#endif
    // A walk by handles: each component opened beneath the last without
    // following a symlink (the paths of a drive name real directories).
    int at = rootFd;
    size_t from = 0;
    while (true) {
        size_t slash = rel.find('/', from);
        bool last = slash == std::string::npos;
        std::string part = rel.substr(from, last ? std::string::npos : slash - from);
        if (part == "..") {
            if (at != rootFd) close(at);
            errno = EXDEV;
            return -1;
        }
        int fd = last ? openat(at, part.c_str(), flags | O_NOFOLLOW)
                      : openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int err = errno;
        if (at != rootFd) close(at);
        if (fd < 0 || last) {
            errno = err;
            return fd;
        }
        at = fd;
        from = slash + 1;
    }
}

// [SECTION] entries and attributes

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

namespace {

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

bool FsReadOnly(const std::string& path) {
    int fd = OpenBeneath(path, O_PATH | O_NOFOLLOW);
    if (fd < 0) return false;
    struct statvfs vfs;
    bool ro = fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
    close(fd);
    return ro;
}

// The status of a host path beneath its drive, the last component not
// followed (lstat's answer); false when it cannot be opened.
bool StatBeneath(const std::string& path, struct stat& st) {
    int fd = OpenBeneath(path, O_PATH | O_NOFOLLOW);
    if (fd < 0) return false;
    bool ok = fstat(fd, &st) == 0;
    close(fd);
    return ok;
}

// Splits a relative path into its components.
std::vector<std::string> PartsOf(const std::string& rel) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= rel.size()) {
        size_t slash = std::min(rel.find('/', from), rel.size());
        if (slash > from) parts.push_back(rel.substr(from, slash - from));
        from = slash + 1;
    }
    return parts;
}

// Resolves the symlink at path (a host path of the drive at root) beneath
// the drive's pinned directory, link by link: into real the path of what
// it leads to, false when it leads out of the drive (by ".." or an
// absolute target elsewhere), dangles or loops.
bool ResolveLink(const std::string& path, const std::string& root, std::string& real) {
    std::string rel = path.size() > root.size() ? path.substr(root == "/" ? 1 : root.size() + 1) : "";
    std::vector<std::string> dirs = PartsOf(rel);  // where the walk stands
    if (dirs.empty()) return false;
    std::vector<std::string> todo{dirs.back()};  // what is left to walk, in reverse
    dirs.pop_back();
    int hops = 0;
    auto here = [&](const std::string& next) {
        std::string p = root;
        for (const std::string& d : dirs) p = JoinHost(p, d);
        return next.empty() ? p : JoinHost(p, next);
    };
    while (!todo.empty()) {
        std::string part = todo.back();
        todo.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            if (dirs.empty()) return false;
            dirs.pop_back();
            continue;
        }
        int dir = OpenBeneath(here(""), O_PATH | O_DIRECTORY | O_NOFOLLOW);
        struct stat st;
        if (dir < 0 || fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (dir >= 0) close(dir);
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            char buf[PATH_MAX];
            ssize_t n = readlinkat(dir, part.c_str(), buf, sizeof buf);
            close(dir);
            if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf) || ++hops > 40) return false;
            std::string target(buf, static_cast<size_t>(n));
            if (target[0] == '/') {
                // An absolute target names the drive by its real path (or
                // by a path whose real path is in the drive).
                char r[PATH_MAX];
                if (!Inside(root, target) && realpath(target.c_str(), r)) target = r;
                if (!Inside(root, target)) return false;
                dirs.clear();
                target = target.size() > root.size() ? target.substr(root == "/" ? 1 : root.size() + 1) : "";
            }
            std::vector<std::string> more = PartsOf(target);
            for (auto it = more.rbegin(); it != more.rend(); ++it) todo.push_back(*it);
            continue;
        }
        close(dir);
        if (!todo.empty() && !S_ISDIR(st.st_mode)) return false;
        dirs.push_back(part);
    }
    real = here("");
    return true;
}

}  // namespace

void FollowLink(const std::string& path, const std::string& root, EntryInfo& e) {
    e.IsLink = true;
    e.K = Kind::Other;
    std::string real;
    struct stat st;
    if (!ResolveLink(path, root, real) || !StatBeneath(real, st)) return;
    e.St = st;
    e.Path = real;
    e.Followed = true;
    e.K = KindOfMode(st.st_mode);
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

EntryInfo ExamineEntry(const std::string& path, const std::string& root) {
    EntryInfo e;
    if (!StatBeneath(path, e.St)) return e;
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
thread_local SpanRec
    SpanCache[64];  // direct-mapped by span number; one per thread, as the status is read on several
// Host times packed lately: the files of one directory often share a few
// seconds. Direct-mapped by the time's low bits.
struct PackedRec {
    bool Used = false;
    time_t Host = 0;
    int32_t Dos = 0;
};
thread_local PackedRec PackedCache[16];
int32_t PackTimeOf(time_t t);
}  // namespace

int32_t PackTime(time_t t) {
    PackedRec& p = PackedCache[static_cast<uint64_t>(t) % 16];
    if (!p.Used || p.Host != t) p = PackedRec{true, t, PackTimeOf(t)};
    return p.Dos;
}

namespace {
int32_t PackTimeOf(time_t t) {
    // Far outside 1980..2107 (two days of margin for any zone) the answer
    // is the nearest limit; this also keeps the arithmetic below in range.
    constexpr time_t Margin = 2 * 86400;
    if (t < 315532800 - Margin) t = 315532800 - Margin;           // 1980-01-01 UTC
    if constexpr (sizeof(time_t) > 4) {                           // a 32-bit time_t never reaches 2108
        constexpr int64_t Latest = int64_t{4354819200} + Margin;  // 2108-01-01 UTC
        if (t > static_cast<time_t>(Latest)) t = static_cast<time_t>(Latest);
    }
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
}  // namespace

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

std::string JoinHost(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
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

uint16_t WalkDirs(int drive, const std::vector<std::string>& comps, size_t count, std::string& hostDir,
                  std::vector<std::string>* passed) {
    const std::string& root = Drives[drive].Root;
    hostDir = root;
    if (passed) passed->clear();
    for (size_t i = 0; i < count; ++i) {
        DirTable& t = TableOf(hostDir);
        int32_t rec = LookupDos(t, hostDir, comps[i]);
        if (rec < 0) return ErrPathNotFound;
        std::string path = JoinHost(hostDir, std::string(HostOf(t, rec)));
        EntryInfo e = ExamineEntry(path, root);
        if (e.K != Kind::Dir) return ErrPathNotFound;
        hostDir = e.Path;
        if (passed) passed->push_back(hostDir);
    }
    return ErrNone;
}

size_t DosDirLength(const std::vector<std::string>& comps, size_t count) {
    size_t n = count == 0 ? 1 : 0;
    for (size_t i = 0; i < count; ++i) n += 1 + comps[i].size();
    return n;
}

}  // namespace dos
