// The DOS file and drive services over the host file system. Every call
// takes its DOS path apart in DOS terms first, maps it to the host through
// the drive's name tables (dos_tree.cpp), then makes the host call; each
// failure path returns one DOS error code. Nothing here blocks or prompts.
//
// [SECTION] state
// [SECTION] set-up
// [SECTION] drives and directories
// [SECTION] searches
// [SECTION] changes
// [SECTION] files
// [SECTION] names and paths
#include "platform/dos/dos.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/dos/dos_tree.h"
#include "platform/dos/host_drives.h"
#include "platform/pc/frame.h"
#include "platform/pc/internal.h"

namespace dos {

// [SECTION] state
bool RenameFallbackOnly = false;  // tests: behave as if the host had no no-replace rename

namespace {

constexpr int MaxSearches = 16;      // searches in progress at once; the oldest is dropped
constexpr int MaxHandles = 15;       // open files
constexpr uint16_t FirstHandle = 5;  // 0..4 are the standard devices

struct SearchSlot {
    uint32_t Id = 0;                        // 0 = free
    std::shared_ptr<const ScanRec> Scan;    // the entries being walked
    std::shared_ptr<const DirTable> Table;  // their names: kept while the search is
    size_t Pos = 0;                         // next entry to look at
    FcbName Tmpl{};                         // search template
    uint64_t KeepLo = 0, WantLo = 0;  // characters 1-8 of the template: 0FFh where fixed, and their codes
    uint32_t KeepHi = 0, WantHi = 0;  // characters 9-11 likewise
    uint8_t Mask = 0;                 // attribute mask
    uint64_t LastUse = 0;             // SearchClock at the last call
};

SearchSlot Searches[MaxSearches];  // find-first / find-next in progress
int LastSlot = 0;                  // the slot find-next found last
uint32_t NextSearchId = 1;         // never 0
uint64_t SearchClock = 0;          // counts search calls, for dropping the oldest
int HandleFd[MaxHandles] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // host fd or -1

// Every call but find-first/next ends the reuse of the last scan.
void NoteCall() {
    ++CallSerial;
    BoundTables();
}

// A name that is not there, where a directory was meant.
uint16_t AsPathError(uint16_t e) {
    return e == ErrFileNotFound ? static_cast<uint16_t>(ErrPathNotFound) : e;
}

int DriveOfNumber(uint8_t drive) {
    return drive == 0 ? CurDriveIndex() : drive - 1;
}

bool ValidDrive(int d) {
    return d >= 0 && d < DriveCount && Drives[d].Mounted;
}

void CloseAll() {
    for (int& fd : HandleFd) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    for (SearchSlot& s : Searches) s = SearchSlot{};
}

std::string Dir2Dos(int drive, const std::vector<std::string>& comps, size_t count) {
    std::string r(1, static_cast<char>('A' + drive));
    r += ":\\";
    for (size_t i = 0; i < count; ++i) {
        if (i) r += '\\';
        r += comps[i];
    }
    return r;
}

// The label as DOS stores it: a dot after the eighth character.
std::string LabelName(const std::string& label) {
    return label.size() > 8 ? label.substr(0, 8) + "." + label.substr(8) : label;
}

std::string CleanLabel(const std::string& label) {
    std::string r;
    for (char ch : UpperAscii(label)) {
        if (r.size() >= 11) break;
        if (IsDosNameChar(static_cast<uint8_t>(ch)) || ch == ' ') r.push_back(ch);
    }
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

// dir made absolute against the current directory; "" when that cannot be
// resolved (never "/" in its place: the drive is then simply not ready).
std::string AbsoluteHost(const std::string& dir) {
    std::string r = dir;
    if (r.empty() || r[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return "";
        r = r.empty() ? std::string(cwd) : JoinHost(cwd, r);
    }
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
}

// A handle on one host directory of a drive, opened beneath the drive's
// pinned directory. Every change is made relative to it, so a directory
// renamed or swapped for a symlink after our checks cannot lead the change
// out of the drive.
struct DirHandle {
    int Fd = -1;
    explicit DirHandle(const std::string& hostDir) {
        Fd = OpenBeneath(hostDir, O_PATH | O_DIRECTORY | O_NOFOLLOW);
    }
    ~DirHandle() {
        if (Fd >= 0) close(Fd);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
};

// The parent directory of a parsed path's last component on the host.
struct Target {
    DosPath P;
    std::string ParentHost;  // host directory holding the last component
    int32_t Rec = -1;        // its name record, -1 when nothing carries the name
    std::string HostName;    // host name of the record
    EntryInfo Info;          // the entry itself (Missing when absent)
};

// Parses path and finds its last component. 0, or the DOS code; a missing
// last component is not an error here (Rec = -1).
uint16_t FindTarget(const PString& path, bool allowWild, Target& t) {
    if (path.Empty()) return ErrPathNotFound;
    if (uint16_t e = ParseDosPath(path.Str(), allowWild, t.P)) return e;
    if (t.P.Comps.empty()) return ErrNone;
    if (uint16_t e = WalkDirs(t.P.Drive, t.P.Comps, t.P.Comps.size() - 1, t.ParentHost)) return e;
    const std::string& last = t.P.Comps.back();
    if (HasWildcards(last)) return ErrNone;
    DirTable& tab = TableOf(t.ParentHost);
    t.Rec = LookupDos(tab, t.ParentHost, last);
    if (t.Rec < 0) return ErrNone;
    t.HostName = HostOf(tab, t.Rec);
    t.Info = ExamineEntry(JoinHost(t.ParentHost, t.HostName), Drives[t.P.Drive].Root);
    if (t.Info.K == Kind::Missing) t.Rec = -1;
    return ErrNone;
}

// The host path of a drive's current directory, "" when it is gone.
std::string CurDirHost(int d) {
    std::string host;
    if (!DriveReady(d) || WalkDirs(d, Drives[d].CurDir, Drives[d].CurDir.size(), host)) return "";
    return host;  // a walk gives real paths
}

}  // namespace

// [SECTION] set-up

void MountDrive(char letter, const std::string& hostDir, const std::string& label, bool readOnly,
                bool removable) {
    int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (d < 0 || d >= DriveCount) return;
    DriveRec& r = Drives[d];
    UnpinDrive(r);
    r = DriveRec{};
    r.Removable = removable;
    r.Mounted = true;
    r.MountPath = AbsoluteHost(hostDir);
    r.Root = r.MountPath;
    r.Label = CleanLabel(label);
    r.ReadOnly = readOnly;
    // The label is dated like the drive's directory (0 when it cannot be
    // read), not with the day of the mount: the same tree gives the same
    // listing on every day.
    struct stat st {};
    r.LabelTime = stat(r.MountPath.c_str(), &st) == 0 ? PackTime(st.st_mtime) : 0;
    DriveReady(d);
}

void UnmountDrive(char letter) {
    int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (d < 0 || d >= DriveCount) return;
    UnpinDrive(Drives[d]);
    Drives[d] = DriveRec{};
}

void DeclareDiskFigures(char letter, int64_t sizeBytes, int64_t freeBytes) {
    int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (d < 0 || d >= DriveCount || !Drives[d].Mounted) return;
    Drives[d].DeclaredSize = sizeBytes;
    Drives[d].DeclaredFree = freeBytes;
}

void ResetDrives() {
    for (DriveRec& r : Drives) {
        UnpinDrive(r);
        r = DriveRec{};
    }
    CurrentDrive = 2;
    CloseAll();
    ForgetTables();
    NoteCall();
}

void MountDefaultDrives(const std::string& startDir) {
    MountDrive('C', startDir, "", false);
    MountDrive('Z', "/", "", true);
    CurrentDrive = 2;
}

// [SECTION] drives and directories

uint8_t GetCurrentDrive() {
    NoteCall();
    return static_cast<uint8_t>(CurDriveIndex());
}

void SelectDrive(uint8_t drive) {
    NoteCall();
    if (ValidDrive(drive)) CurrentDrive = drive;
}

namespace {
int32_t DiskFigure(uint8_t drive, bool freeSpace) {
    NoteCall();
    int d = DriveOfNumber(drive);
    if (!ValidDrive(d) || !DriveReady(d)) return -1;
    constexpr int64_t DosLimit = 2147483647;  // the DOS 2 GB limit
    if (int64_t declared = freeSpace ? Drives[d].DeclaredFree : Drives[d].DeclaredSize; declared >= 0)
        return static_cast<int32_t>(std::min(declared, DosLimit));
    struct statvfs vfs;
    if (fstatvfs(Drives[d].RootFd, &vfs) != 0) return -1;
    unsigned long long blocks = freeSpace ? vfs.f_bavail : vfs.f_blocks;
    unsigned long long unit = vfs.f_frsize ? vfs.f_frsize : 1;
    if (blocks > 2147483647ull / unit) return 2147483647;  // the DOS 2 GB limit, without overflow
    return static_cast<int32_t>(blocks * unit);
}
}  // namespace

int32_t DiskFree(uint8_t drive) {
    return DiskFigure(drive, true);
}
int32_t DiskSize(uint8_t drive) {
    return DiskFigure(drive, false);
}

uint16_t GetCurrentDir(uint8_t drive, PString& dir) {
    NoteCall();
    int d = DriveOfNumber(drive);
    if (!ValidDrive(d)) return ErrInvalidDrive;
    DriveRec& r = Drives[d];
    // A current directory removed behind our back falls back to the
    // deepest part of it that still exists.
    if (DriveReady(d)) {
        std::string host;
        while (!r.CurDir.empty() && WalkDirs(d, r.CurDir, r.CurDir.size(), host)) r.CurDir.pop_back();
        if (r.CurHosts.size() > r.CurDir.size()) r.CurHosts.resize(r.CurDir.size());
    }
    dir = PString(Dir2Dos(d, r.CurDir, r.CurDir.size()));
    return ErrNone;
}

uint16_t ChangeDir(const PString& path) {
    NoteCall();
    if (path.Empty()) return ErrPathNotFound;
    DosPath p;
    uint16_t e = ParseDosPath(path.Str(), false, p);
    if (e) return AsPathError(e);
    if (DosDirLength(p.Comps, p.Comps.size()) > MaxDirChars) return ErrPathNotFound;
    std::string host;
    std::vector<std::string> passed;
    if ((e = WalkDirs(p.Drive, p.Comps, p.Comps.size(), host, &passed))) return e;
    DirHandle dir(host);
    if (dir.Fd < 0 || faccessat(dir.Fd, ".", R_OK | X_OK, 0) != 0) return ErrAccessDenied;
    Drives[p.Drive].CurDir = p.Comps;
    Drives[p.Drive].CurHosts = std::move(passed);  // their tables are kept (see BoundTables)
    if (path.Length() >= 2 && path[2] == ':') CurrentDrive = p.Drive;  // the drive letter selects it
    return ErrNone;
}

// [SECTION] searches

namespace {

// The template as masks, so that an entry is matched with two compares
// (what MatchTemplate decides: "?" matches anything, other characters
// themselves).
void SetTemplate(SearchSlot& s, const FcbName& tmpl) {
    s.Tmpl = tmpl;
    uint8_t keep[12] = {}, want[12] = {};
    for (int i = 0; i < 11; ++i) {
        keep[i] = tmpl.Ch[i] == '?' ? 0 : 0xFF;
        want[i] = static_cast<uint8_t>(tmpl.Ch[i]) & keep[i];
    }
    std::memcpy(&s.KeepLo, keep, 8);
    std::memcpy(&s.WantLo, want, 8);
    std::memcpy(&s.KeepHi, keep + 8, 4);
    std::memcpy(&s.WantHi, want + 8, 4);
}

bool Wanted(const ScanEntry& e, const SearchSlot& s) {
    uint8_t extra = e.Attr & (AttrHidden | AttrSystem | AttrDirectory);
    if ((extra & ~s.Mask) != 0) return false;
    if (!s.KeepLo && !s.KeepHi) return true;  // "*.*" and the like: every name
    const FcbName& f = FcbOfEntry(*s.Table, e);
    uint64_t lo;
    uint32_t hi = 0;
    std::memcpy(&lo, f.Ch, 8);
    std::memcpy(&hi, f.Ch + 8, 3);
    return (lo & s.KeepLo) == s.WantLo && (hi & s.KeepHi) == s.WantHi;
}

void FillRec(const DirTable& t, const ScanEntry& e, SearchRec& sr) {
    static_assert(decltype(sr.Name)::Capacity == 12, "names written out whole");
    sr.Attr = e.Attr;
    sr.Time = e.Time;
    sr.Size = e.Size;
    char name[12];  // zero padded
    sr.Name.Len = static_cast<uint8_t>(FcbToName(FcbOfEntry(t, e), name));
    std::memcpy(sr.Name.Ch, name, sizeof name);
}

// Moves s to its next wanted entry and fills sr; false at the end.
// The records of a large directory's entries lie all over its table in
// DOS-name order: the one a few entries on is fetched ahead.
inline bool Advance(SearchSlot& s, SearchRec& sr) {
    const ScanEntry* v = s.Scan->Entries.data();
    size_t n = s.Scan->Entries.size(), pos = s.Pos;
    const NameRec* recs = s.Table->Names.data();
    while (pos < n) {
        if (pos + 4 < n && v[pos + 4].Rec < DotRec) __builtin_prefetch(&recs[v[pos + 4].Rec]);
        const ScanEntry& e = v[pos++];
        if (Wanted(e, s)) {
            s.Pos = pos;
            FillRec(*s.Table, e, sr);
            return true;
        }
    }
    s.Pos = pos;
    return false;
}

SearchSlot& FreeSlot() {
    SearchSlot* best = &Searches[0];
    for (SearchSlot& s : Searches) {
        if (s.Id == 0) return s;
        if (s.LastUse < best->LastUse) best = &s;
    }
    return *best;
}

uint32_t NewSearchId() {
    uint32_t id = NextSearchId++;
    if (NextSearchId == 0) NextSearchId = 1;
    return id;
}

// The volume label as a search result, when this search asks for it.
bool LabelEntry(int drive, const FcbName& tmpl, SearchRec& sr) {
    const std::string& label = Drives[drive].Label;
    if (label.empty()) return false;
    FcbName fcb;
    for (int i = 0; i < 11; ++i) fcb.Ch[i] = i < static_cast<int>(label.size()) ? label[i] : ' ';
    if (!MatchTemplate(tmpl, fcb)) return false;
    std::string name = LabelName(label);
    sr.Attr = AttrVolumeId;
    sr.Time = Drives[drive].LabelTime;
    sr.Size = 0;
    std::memset(sr.Name.Ch, 0, 12);
    std::memcpy(sr.Name.Ch, name.data(), name.size());  // at most 12: 11 characters and the dot
    sr.Name.Len = static_cast<uint8_t>(name.size());
    return true;
}

}  // namespace

uint16_t FindFirst(const PString& pattern, uint8_t attrMask, SearchRec& sr) {
    // A search may read a large directory: the screen, with the pointer the
    // caller set for the wait, is shown meanwhile, as a monitor would.
    frame::Pump();
    BoundTables();
    ++SearchClock;
    sr.Search = 0;
    // Wildcards live in the last part only: split it off as typed.
    std::string text = pattern.Str();
    std::replace(text.begin(), text.end(), '/', '\\');
    size_t cut = text.find_last_of("\\:");
    std::string dirPart = cut == std::string::npos ? "" : text.substr(0, cut + 1);
    std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
    if (last.empty()) return ErrNoMoreFiles;
    DosPath p;
    if (uint16_t e = ParseDosPath(dirPart, false, p)) return AsPathError(e);
    size_t dirCount = p.Comps.size();
    FcbName tmpl;
    if (!MakeSearchTemplate(last, tmpl)) return ErrFileNotFound;
    if (DosDirLength(p.Comps, dirCount) > MaxDirChars) return ErrPathNotFound;
    std::string host;
    if (uint16_t e = WalkDirs(p.Drive, p.Comps, dirCount, host)) return e;
    bool isRoot = dirCount == 0;
    bool hasLabel = isRoot && (attrMask & AttrVolumeId) && LabelEntry(p.Drive, tmpl, sr);
    if (attrMask == AttrVolumeId) return hasLabel ? ErrNone : ErrNoMoreFiles;
    uint16_t err;
    auto scan = GetScan(host, isRoot, Drives[p.Drive].Root, err);
    if (!scan) return err;
    SearchSlot s;
    s.Scan = scan;
    s.Table = scan->Table->shared_from_this();
    SetTemplate(s, tmpl);
    s.Mask = attrMask;
    s.LastUse = SearchClock;
    if (!hasLabel && !Advance(s, sr)) return ErrNoMoreFiles;
    s.Id = NewSearchId();
    sr.Search = s.Id;
    FreeSlot() = std::move(s);
    return ErrNone;
}

uint16_t FindNext(SearchRec& sr) {
    frame::Pump();
    ++SearchClock;
    for (int k = 0; k < MaxSearches; ++k) {
        int i = (LastSlot + k) % MaxSearches;  // a listing asks for the same search again and again
        SearchSlot& s = Searches[i];
        if (s.Id == 0 || s.Id != sr.Search) continue;
        LastSlot = i;
        s.LastUse = SearchClock;
        if (Advance(s, sr)) return ErrNone;
        s = SearchSlot{};
        break;
    }
    sr.Search = 0;
    return ErrNoMoreFiles;
}

uint16_t FindLongName(const SearchRec& sr, PString& longName) {
    for (const SearchSlot& s : Searches) {
        if (s.Id == 0 || s.Id != sr.Search) continue;
        longName = sr.Name;  // the label, the dot entries and an entry removed since
        if ((sr.Attr & AttrVolumeId) || s.Pos == 0) return ErrNone;
        const ScanEntry& e = s.Scan->Entries[s.Pos - 1];  // the entry just returned
        if (e.Rec >= DotRec || IsDead(*s.Table, static_cast<int32_t>(e.Rec))) return ErrNone;
        std::string cp;
        cp437::FromUtf8(HostOf(*s.Table, static_cast<int32_t>(e.Rec)), cp);
        longName = PString(cp);
        return ErrNone;
    }
    return ErrNoMoreFiles;
}

// [SECTION] changes

namespace {

// A rename that never replaces: the host's no-replace rename, or for files
// on hosts without it a new link and the removal of the old one.
uint16_t RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to, bool isDir) {
#ifdef __EMSCRIPTEN__
    // The browser's in-memory disk has neither call, and belongs to this
    // program alone: nothing can make the new name between the look and the
    // rename, so directories are renamed too.
    (void)isDir;
    struct stat st;
    if (fstatat(toDir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return ErrAccessDenied;
    if (renameat(fromDir, from.c_str(), toDir, to.c_str()) != 0) return ErrorOfErrno(errno, ErrFileNotFound);
    return ErrNone;
#else
    if (!RenameFallbackOnly) {
        if (syscall(SYS_renameat2, fromDir, from.c_str(), toDir, to.c_str(), 1u /* RENAME_NOREPLACE */) == 0)
            return ErrNone;
        if (errno != EINVAL && errno != ENOSYS) return ErrorOfErrno(errno, ErrFileNotFound);
    }
    if (isDir) return ErrAccessDenied;
    if (linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) != 0) return ErrorOfErrno(errno, ErrFileNotFound);
    if (unlinkat(fromDir, from.c_str(), 0) != 0) {
        int err = errno;
        unlinkat(toDir, to.c_str(), 0);
        return ErrorOfErrno(err, ErrFileNotFound);
    }
    return ErrNone;
#endif
}

// True when hostPath is the root or the current directory of any drive.
bool IsDriveDirectory(const std::string& real) {
    for (int d = 0; d < DriveCount; ++d) {
        if (!Drives[d].Mounted || !DriveReady(d)) continue;
        if (Drives[d].Root == real || CurDirHost(d) == real) return true;
    }
    return false;
}

// True when real lies at or below a drive's root or current directory.
bool HoldsDriveDirectory(const std::string& real) {
    for (int d = 0; d < DriveCount; ++d) {
        if (!Drives[d].Mounted || !DriveReady(d)) continue;
        for (const std::string& p : {Drives[d].Root, CurDirHost(d)})
            if (!p.empty() && (p == real || p.compare(0, real.size() + 1, real + "/") == 0)) return true;
    }
    return false;
}

}  // namespace

uint16_t MakeDir(const PString& path) {
    NoteCall();
    Target t;
    uint16_t e = FindTarget(path, false, t);
    if (e) return AsPathError(e);
    if (t.P.Comps.empty()) return ErrAccessDenied;
    if (Drives[t.P.Drive].ReadOnly) return ErrAccessDenied;
    if (t.Rec >= 0) return ErrAccessDenied;
    if (DosDirLength(t.P.Comps, t.P.Comps.size()) > MaxDirChars) return ErrPathNotFound;
    const std::string& dosName = t.P.Comps.back();
    DirTable& tab = TableOf(t.ParentHost);
    if (!NameFreeFor(tab, t.ParentHost, dosName)) return ErrAccessDenied;
    std::string hostName = HostNameOfDos(dosName);
    DirHandle dir(t.ParentHost);
    if (dir.Fd < 0) return ErrPathNotFound;
    if (mkdirat(dir.Fd, hostName.c_str(), 0777) != 0) return ErrorOfErrno(errno, ErrPathNotFound);
    ClaimName(tab, hostName, dosName);
    return ErrNone;
}

uint16_t RemoveDir(const PString& path) {
    NoteCall();
    Target t;
    uint16_t e = FindTarget(path, false, t);
    if (e) return AsPathError(e);
    if (t.P.Comps.empty()) return ErrCurrentDirectory;
    if (Drives[t.P.Drive].ReadOnly) return ErrAccessDenied;
    if (t.Rec < 0 || t.Info.K != Kind::Dir) return ErrPathNotFound;
    if (t.Info.IsLink) return ErrAccessDenied;  // never through a link to its target
    std::string host = JoinHost(t.ParentHost, t.HostName);
    if (IsDriveDirectory(host)) return ErrCurrentDirectory;  // a walk gives real paths
    DirHandle dir(t.ParentHost);
    if (dir.Fd < 0) return ErrPathNotFound;
    if (unlinkat(dir.Fd, t.HostName.c_str(), AT_REMOVEDIR) != 0) return ErrorOfErrno(errno, ErrPathNotFound);
    KeepNames(t.ParentHost);
    return ErrNone;
}

uint16_t DeleteFile(const PString& name) {
    NoteCall();
    Target t;
    if (uint16_t e = FindTarget(name, true, t)) return e;
    if (t.P.Comps.empty() || t.P.TrailingSlash) return ErrFileNotFound;
    if (HasWildcards(t.P.Comps.back())) return ErrFileNotFound;
    if (Drives[t.P.Drive].ReadOnly) return ErrAccessDenied;
    if (t.Rec < 0) return ErrFileNotFound;
    if (t.Info.K == Kind::Dir) return ErrAccessDenied;
    if (AttrOf(t.HostName, t.Info, false) & AttrReadOnly) return ErrAccessDenied;
    DirHandle dir(t.ParentHost);
    if (dir.Fd < 0) return ErrPathNotFound;
    if (unlinkat(dir.Fd, t.HostName.c_str(), 0) != 0) return ErrorOfErrno(errno, ErrFileNotFound);
    KeepNames(t.ParentHost);
    return ErrNone;
}

uint16_t RenameFile(const PString& oldName, const PString& newName) {
    NoteCall();
    Target from, to;
    if (uint16_t e = FindTarget(oldName, true, from)) return e;
    if (from.P.Comps.empty() || from.P.TrailingSlash || HasWildcards(from.P.Comps.back()))
        return ErrFileNotFound;
    if (from.Rec < 0) return ErrFileNotFound;
    uint16_t e = FindTarget(newName, true, to);
    if (e) return AsPathError(e);
    if (to.P.Drive != from.P.Drive) return ErrNotSameDevice;
    if (Drives[from.P.Drive].ReadOnly) return ErrAccessDenied;
    if (to.P.Comps.empty() || to.P.TrailingSlash || HasWildcards(to.P.Comps.back())) return ErrPathNotFound;
    if (to.Rec >= 0) return ErrAccessDenied;  // the new name exists
    std::string fromHost = JoinHost(from.ParentHost, from.HostName);
    bool realDir = from.Info.K == Kind::Dir && !from.Info.IsLink;
    if (realDir && (to.ParentHost != from.ParentHost || HoldsDriveDirectory(fromHost)))
        return ErrAccessDenied;  // directories are renamed in place, and never under a drive's feet
    const std::string& dosName = to.P.Comps.back();
    DirTable& tab = TableOf(to.ParentHost);
    if (!NameFreeFor(tab, to.ParentHost, dosName)) return ErrAccessDenied;
    std::string hostName = HostNameOfDos(dosName);
    DirHandle fromDir(from.ParentHost), toDir(to.ParentHost);
    if (fromDir.Fd < 0 || toDir.Fd < 0) return ErrPathNotFound;
    if ((e = RenameNoReplace(fromDir.Fd, from.HostName, toDir.Fd, hostName, realDir))) return e;
    ClaimName(tab, hostName, dosName);
    KeepNames(from.ParentHost);
    return ErrNone;
}

uint16_t GetFileAttr(const PString& name, uint8_t& attr) {
    NoteCall();
    Target t;
    if (uint16_t e = FindTarget(name, true, t)) return e;
    if (t.P.Comps.empty() || t.P.TrailingSlash) return ErrPathNotFound;
    if (HasWildcards(t.P.Comps.back()) || t.Rec < 0) return ErrFileNotFound;
    attr = AttrOf(t.HostName, t.Info, false);
    return ErrNone;
}

uint16_t TestCreate(const PString& name) {
    NoteCall();
    Target t;
    if (uint16_t e = FindTarget(name, true, t)) return AsPathError(e);
    if (t.P.Comps.empty() || t.P.TrailingSlash || HasWildcards(t.P.Comps.back())) return ErrPathNotFound;
    if (DosDirLength(t.P.Comps, t.P.Comps.size() - 1) > MaxDirChars) return ErrPathNotFound;
    if (Drives[t.P.Drive].ReadOnly) return ErrWriteProtected;
    if (t.Rec >= 0) {
        if (t.Info.K != Kind::File) return ErrAccessDenied;
        if (AttrOf(t.HostName, t.Info, false) & AttrReadOnly) return ErrAccessDenied;
    } else if (!NameFreeFor(TableOf(t.ParentHost), t.ParentHost, t.P.Comps.back())) {
        return ErrFileExists;
    }
    struct statvfs vfs;
    if (statvfs(t.ParentHost.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return ErrWriteProtected;
    // The directory's read-only bit as DOS shows it (the owner's write bit,
    // also for root), and what the host itself would allow.
    EntryInfo dir = ExamineEntry(t.ParentHost, Drives[t.P.Drive].Root);
    if ((AttrOf(".", dir, false) & AttrReadOnly) || access(t.ParentHost.c_str(), W_OK | X_OK) != 0)
        return ErrAccessDenied;
    return ErrNone;
}

// [SECTION] files

uint16_t OpenRead(const PString& name, uint16_t& handle) {
    NoteCall();
    Target t;
    if (uint16_t e = FindTarget(name, true, t)) return e;
    if (t.P.Comps.empty() || t.P.TrailingSlash) return ErrPathNotFound;
    if (HasWildcards(t.P.Comps.back()) || t.Rec < 0) return ErrFileNotFound;
    if (t.Info.K != Kind::File) return ErrAccessDenied;
    int slot = -1;
    for (int i = 0; i < MaxHandles && slot < 0; ++i)
        if (HandleFd[i] < 0) slot = i;
    if (slot < 0) return ErrTooManyOpenFiles;
    // The file, or a followed link's target, beneath the drive.
    int fd = OpenBeneath(t.Info.Path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return ErrorOfErrno(errno == EXDEV ? ENOTDIR : errno, ErrFileNotFound);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ErrAccessDenied;
    }
    HandleFd[slot] = fd;
    handle = static_cast<uint16_t>(FirstHandle + slot);
    return ErrNone;
}

namespace {
int FdOf(uint16_t handle) {
    int i = handle - FirstHandle;
    return (i >= 0 && i < MaxHandles) ? HandleFd[i] : -1;
}
}  // namespace

uint16_t GetFileSize(uint16_t handle, int32_t& size) {
    NoteCall();
    int fd = FdOf(handle);
    struct stat st;
    if (fd < 0) return ErrInvalidHandle;
    if (fstat(fd, &st) != 0) return ErrAccessDenied;
    size = st.st_size > 2147483647 ? 2147483647 : static_cast<int32_t>(st.st_size);
    return ErrNone;
}

uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
    NoteCall();
    done = 0;
    int fd = FdOf(handle);
    if (fd < 0) return ErrInvalidHandle;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < count) {
        ssize_t n = read(fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ErrorOfErrno(errno, ErrAccessDenied);
        if (n == 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return ErrNone;
}

uint16_t CloseFile(uint16_t handle) {
    NoteCall();
    int i = handle - FirstHandle;
    if (i < 0 || i >= MaxHandles || HandleFd[i] < 0) return ErrInvalidHandle;
    int rc = close(HandleFd[i]);
    HandleFd[i] = -1;
    return rc == 0 ? ErrNone : ErrAccessDenied;
}

// [SECTION] names and paths

PString FExpand(const PString& name) {
    std::string s = UpperAscii(name.Str());
    std::replace(s.begin(), s.end(), '/', '\\');
    int d = CurDriveIndex();
    if (s.size() >= 2 && s[1] == ':' && s[0] >= 'A' && s[0] <= 'Z') {
        d = s[0] - 'A';
        s = s.substr(2);
    }
    std::vector<std::string> comps;
    if (s.empty() || s[0] != '\\') comps = Drives[d].CurDir;
    bool trailing = !s.empty() && s.back() == '\\';
    bool endsInDots = false;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('\\', start);
        if (end == std::string::npos) end = s.size();
        std::string part = s.substr(start, end - start);
        endsInDots = part == "." || part == "..";
        if (part == "..") {
            if (!comps.empty()) comps.pop_back();
        } else if (!part.empty() && part != ".") {
            comps.push_back(part);
        }
        start = end + 1;
    }
    std::string r = Dir2Dos(d, comps, comps.size());
    if (trailing && !comps.empty() && !endsInDots) r += '\\';
    return PString(r);
}

void FSplit(const PString& path, DirStr& dir, NameStr& name, ExtStr& ext) {
    int cut = 0;  // characters of the directory part
    for (int i = path.Length(); i >= 1; --i) {
        if (path[i] == '\\' || path[i] == ':') {
            cut = i;
            break;
        }
    }
    int dot = 0;  // position of the extension's dot, 0 for none
    for (int i = path.Length(); i > cut; --i) {
        if (path[i] == '.') {
            dot = i;
            break;
        }
    }
    dir = path.Copy(1, cut);
    int nameEnd = dot ? dot - 1 : path.Length();
    name = path.Copy(cut + 1, nameEnd - cut);
    ext = dot ? path.Copy(dot, path.Length() - dot + 1) : PString();
}

void GetTime(uint8_t& hour, uint8_t& minute, uint8_t& second, uint8_t& hundredths) {
    uint32_t ms = clk::MillisOfDay();
    hour = static_cast<uint8_t>(ms / 3600000);
    minute = static_cast<uint8_t>(ms / 60000 % 60);
    second = static_cast<uint8_t>(ms / 1000 % 60);
    hundredths = static_cast<uint8_t>(ms % 1000 / 10);
}

std::string HostPathOf(const PString& name) {
    NoteCall();
    Target t;
    if (FindTarget(name, false, t)) return "";
    if (t.P.Comps.empty()) return Drives[t.P.Drive].Root;
    if (t.Rec < 0) return "";
    return JoinHost(t.ParentHost, t.HostName);
}

uint16_t HostFileOf(const PString& name, HostFileRec& file) {
    NoteCall();
    file = HostFileRec{};
    Target t;
    if (uint16_t e = FindTarget(name, false, t)) return e;
    if (t.P.Comps.empty() || t.P.TrailingSlash) {
        file.IsDir = true;
        return ErrPathNotFound;
    }
    if (t.Rec < 0) return ErrFileNotFound;
    if (t.Info.K != Kind::File) {
        file.LinkRefused = t.Info.IsLink && !t.Info.Followed;
        file.IsDir = t.Info.K == Kind::Dir;
        return ErrAccessDenied;
    }
    file.Path = JoinHost(t.ParentHost, t.HostName);
    file.Dev = t.Info.St.st_dev;
    file.Ino = t.Info.St.st_ino;
    return ErrNone;
}

bool StillLeadsThere(const HostFileRec& file) {
    if (file.Path.empty()) return false;
    // A new name is checked by its directory, which must still be the one
    // the drive found.
    std::string at = file.Path;
    if (file.New) at = at.substr(0, std::max<size_t>(at.rfind('/'), 1));
    struct stat st;
    if (stat(at.c_str(), &st) != 0) return false;
    const bool kind = file.New || file.IsDir ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
    return kind && st.st_dev == file.Dev && st.st_ino == file.Ino;
}

uint16_t HostDirOf(const PString& name, HostFileRec& dir) {
    NoteCall();
    dir = HostFileRec{};
    Target t;
    if (uint16_t e = FindTarget(name, false, t)) return AsPathError(e);
    if (t.P.Comps.empty()) {
        struct stat st;
        if (!DriveReady(t.P.Drive) || fstat(Drives[t.P.Drive].RootFd, &st) != 0) return ErrNotReady;
        dir.Path = Drives[t.P.Drive].Root;
        dir.IsDir = true;
        dir.Dev = st.st_dev;
        dir.Ino = st.st_ino;
        return ErrNone;
    }
    if (t.Rec < 0) return ErrPathNotFound;
    if (t.Info.K != Kind::Dir) return ErrAccessDenied;
    dir.Path = JoinHost(t.ParentHost, t.HostName);
    dir.IsDir = true;
    dir.Dev = t.Info.St.st_dev;
    dir.Ino = t.Info.St.st_ino;
    return ErrNone;
}

uint16_t HostPathForNew(const PString& name, HostFileRec& file) {
    NoteCall();
    file = HostFileRec{};
    Target t;
    if (uint16_t e = FindTarget(name, false, t)) return AsPathError(e);
    if (t.P.Comps.empty() || t.P.TrailingSlash) return ErrPathNotFound;
    if (t.Rec >= 0) return ErrFileExists;
    // The directory it would be made in, by its handle beneath the drive.
    int fd = OpenBeneath(t.ParentHost, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    bool known = fd >= 0 && fstat(fd, &st) == 0;
    if (fd >= 0) close(fd);
    if (!known) return ErrPathNotFound;
    file.Path = JoinHost(t.ParentHost, HostNameOfDos(t.P.Comps.back()));
    file.New = true;
    file.Dev = st.st_dev;
    file.Ino = st.st_ino;
    return ErrNone;
}

PString NewEntryDosName(const PString& dosDir, const std::string& hostName) {
    NoteCall();
    DosPath p;
    std::string host;
    if (hostName.empty() || hostName.find('/') != std::string::npos ||
        hostName.find('\0') != std::string::npos)
        return PString();
    if (ParseDosPath(dosDir.Str(), false, p) || WalkDirs(p.Drive, p.Comps, p.Comps.size(), host))
        return PString();
    DirTable& t = TableOf(host);
    RefreshNames(t, host);
    FcbName f;
    bool exact;
    char name[12];
    if (PlainDosFcb(hostName, f, exact) && FindDos(t, f) < 0)
        return PString(std::string(name, FcbToName(f, name)));
    StemRec stem;
    AliasStemOf(hostName, stem);
    for (uint32_t n = 1; MakeAliasFcb(stem, n, f); ++n)
        if (FindDos(t, f) < 0) return PString(std::string(name, FcbToName(f, name)));
    return PString();
}

namespace {

// The DOS path of a real host path through drive d: "" when the drive is
// not ready, does not hold it, or a component has no DOS name.
std::string DosPathOnDrive(int d, const std::string& real) {
    if (!DriveReady(d)) return "";
    const std::string& root = Drives[d].Root;
    bool inside = real == root || root == "/" || real.compare(0, root.size() + 1, root + "/") == 0;
    if (!inside) return "";
    std::string rel = real == root ? "" : real.substr(root == "/" ? 1 : root.size() + 1);
    std::string dir = root, dosPath = std::string(1, static_cast<char>('A' + d)) + ":";
    for (size_t at = 0; !rel.empty() && at <= rel.size();) {
        size_t end = std::min(rel.find('/', at), rel.size());
        std::string part = rel.substr(at, end - at);
        DirTable& t = TableOf(dir);
        int32_t rec = FindHost(t, part);
        if (rec < 0 && RefreshNames(t, dir)) rec = FindHost(t, part);
        if (rec < 0) return "";
        dosPath += "\\" + DosOf(t, rec);
        dir = JoinHost(dir, part);
        at = end + 1;
    }
    if (rel.empty()) dosPath += "\\";
    return dosPath;
}

std::string RealHostPath(const std::string& hostPath) {
    char buf[PATH_MAX];
    return realpath(hostPath.c_str(), buf) ? std::string(buf) : std::string();
}

}  // namespace

PString DosPathOfHost(const std::string& hostPath) {
    NoteCall();
    std::string real = RealHostPath(hostPath), best;
    if (real.empty()) return PString();
    for (int d = 0; d < DriveCount; ++d) {
        std::string dosPath = DosPathOnDrive(d, real);
        if (!dosPath.empty() && (best.empty() || dosPath.size() < best.size())) best = dosPath;
    }
    return PString(best);
}

PString NearestDosPath(const std::string& hostPath) {
    NoteCall();
    std::string real = RealHostPath(hostPath), best;
    if (real.empty()) return PString();
    size_t bestRoot = 0;
    for (int d = 0; d < DriveCount; ++d) {
        std::string dosPath = DosPathOnDrive(d, real);
        if (dosPath.empty()) continue;
        size_t root = Drives[d].Root == "/" ? 0 : Drives[d].Root.size();
        if (best.empty() || root > bestRoot) {
            best = dosPath;
            bestRoot = root;
        }
    }
    return PString(best);
}

}  // namespace dos
