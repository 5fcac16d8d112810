// The drives and the host directories behind them, for the DOS services:
// mounted drives with their current directories, one name table per host
// directory (host name <-> DOS name, kept for the whole run or made again
// exactly after a release), directory scans, and the walk from DOS path
// components to host paths. Only platform/dos*.cpp include it.
//
// [SECTION] drives
// [SECTION] entries and attributes
// [SECTION] name tables
// [SECTION] scans
// [SECTION] paths
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_names.h"

namespace dos {

constexpr int DriveCount = 26;
constexpr size_t MaxDirChars = 64;  // directory part of a path after "X:"

// [SECTION] drives

// A drive is pinned to its directory: RootFd, opened once, is the handle
// every host call of the drive resolves its names beneath, so that a rename
// of the directory (or of one above it) cannot send a call elsewhere. Root
// is the directory's real path when it was pinned: the name of its host
// paths, which are looked up beneath RootFd, never from "/".
struct DriveRec {
    bool Mounted = false;
    std::string MountPath;            // absolute host directory as mounted
    std::string Root;                 // its real path when pinned, else MountPath
    std::string Label;                // volume label, 0..11 DOS characters
    bool ReadOnly = false;            // every change fails with access denied
    int RootFd = -1;                  // O_PATH handle of the pinned directory, -1 while none
    bool WasPinned = false;           // Root is the real path of a directory pinned before
    bool Removable = false;           // its directory may come and go, as a disk does
    bool AtPath = false;              // its path led to the pinned directory at the last check
    std::vector<std::string> CurDir;  // canonical DOS components below the root
    int32_t LabelTime = 0;            // the label's packed time: its directory's at mount
    int64_t DeclaredSize = -1;        // bytes the disk size reports; -1 = the host file system's
    int64_t DeclaredFree = -1;        // bytes its free space reports likewise
    // The host directory each component of CurDir named when it was entered.
    std::vector<std::string> CurHosts;
};

extern DriveRec Drives[DriveCount];  // index 0 = A:
extern int CurrentDrive;             // 0..25
extern uint64_t CallSerial;          // counts every DOS call but find-first/next
extern bool RenameFallbackOnly;      // tests: behave as if the host had no no-replace rename

// The current drive, moved to the lowest mounted drive when it is gone.
int CurDriveIndex();
// True when the drive is mounted, its path still leads to its pinned
// directory and that can be read; pins it first when it is not yet (see
// docs/dos.md for when it is pinned again).
bool DriveReady(int d);
// Closes the drive's handle and forgets its directory.
void UnpinDrive(DriveRec& r);
// Opens a host path (at or below a pinned drive's Root) beneath the pinned
// directory of the deepest drive holding it, with openat's flags, which
// hold O_NOFOLLOW (the walk never follows a last component); no component
// ever leads out of that directory. -1 with errno set (EXDEV: no drive
// holds it).
int OpenBeneath(const std::string& path, int flags);
extern bool NoOpenat2;  // tests: resolve by a walk of handles, as on hosts without openat2

// [SECTION] entries and attributes

enum class Kind : uint8_t { Missing, File, Dir, Other };

// What one host entry is, symlinks inside the drive followed.
struct EntryInfo {
    Kind K = Kind::Missing;
    bool IsLink = false;
    bool Followed = false;  // a symlink whose target lies inside the drive
    std::string Path;       // the host path to act on for reading or entering
    struct stat St {};
};

// Who we are, for the read-only bit: what access(W_OK) would decide.
struct Credentials {
    uid_t Uid;
    gid_t Gid;
    std::vector<gid_t> Groups;
};

Credentials CurrentCredentials();
inline Kind KindOfMode(mode_t m) {
    return S_ISDIR(m) ? Kind::Dir : S_ISREG(m) ? Kind::File : Kind::Other;
}
// The entry's kind, following a symlink only when its target lies in root.
EntryInfo ExamineEntry(const std::string& path, const std::string& root);
// Completes e for a symlink at path: followed when its target resolves
// inside root, otherwise an entry of its own (04h).
void FollowLink(const std::string& path, const std::string& root, EntryInfo& e);
// The attribute byte of a host entry.
uint8_t AttrOf(const std::string& hostName, const EntryInfo& e, bool fsReadOnly);
// The same from a status already at hand.
uint8_t AttrWith(const char* hostName, Kind k, const struct stat& st, bool fsReadOnly, const Credentials& c);
// Packed DOS date and time of a host time, clamped to 1980..2107.
int32_t PackTime(time_t t);
// A size as DOS holds it: 0..2,147,483,647.
int32_t ClampSize(off_t n);

// [SECTION] name tables

// One host entry under its DOS name: the host name in its table's arena,
// the DOS name in FCB form. A dead record names nothing but keeps its DOS
// name reserved. Records are never removed, so a record number stays valid.
struct NameRec {
    uint32_t HostAt;  // offset of the host name in the arena; DeadBit marks a dead record
    FcbName Dos;
    uint8_t HostLen;  // bytes of the host name, 255 for 255 or more
};
constexpr uint32_t DeadBit = 0x80000000u;

// An open-addressing index of records (linear probing): each slot holds
// the upper half of the key's 64-bit hash and the record number plus one;
// 0 is a free slot. Empty until built.
struct IndexRec {
    std::vector<uint64_t> Slots;  // a power of two of them
    uint32_t Used = 0;
};

// The next number to try for one alias stem ("LONGFI" and "TXT").
struct TildeRec {
    uint64_t Key;   // the stem's six base characters and two of the extension, zero padded
    uint32_t Key2;  // the third extension character, with 100h marking a slot in use
    uint32_t Next;
};

// What the last scan (or name reading) found at one readdir position, to
// recognise the same entry there next time without a lookup (the name read
// is compared with the record's host name) and to hand its status on.
struct __attribute__((packed)) ScanPos {  // packed: 13 bytes a position, not 16
    int32_t Rec;                          // name record, -1 when the entry has no DOS name
    int32_t Time;                         // packed DOS time, of the last status read
    int32_t Size;                         // likewise
    uint8_t Attr;                         // likewise
};

// Record numbers a scan entry gives the dot entries, which have none.
constexpr uint32_t DotRec = 0xFFFFFFFEu, DotDotRec = 0xFFFFFFFFu;

// One entry of a directory scan: its name is its record's DOS name, which
// never changes once given, written out when a search returns the entry.
struct __attribute__((packed)) ScanEntry {  // packed: 13 bytes an entry, not 16
    ScanEntry() {}                          // not zero-filled: a large scan's entries are written once
    uint32_t Rec;                           // record in the scan's table, or DotRec / DotDotRec
    int32_t Time;
    int32_t Size;
    uint8_t Attr;
};

struct DirTable;
// Table: whose records the entries name. A table lives while any search
// holds one of its scans (each search keeps it, see FindFirst).
struct ScanRec {
    std::vector<ScanEntry> Entries;  // ascending DOS-name order
    const DirTable* Table = nullptr;
};

// The names of one host directory, and the cache of its last scan. The
// indexes and the scan cache are rebuilt on demand once the table has not
// been used for a while; the records and the arena stay unless the whole
// table is released (see TableCacheRecords), so memory follows the
// directories in use, not every one seen. A search keeps the table of its
// scan alive (see FindFirst).
struct DirTable : std::enable_shared_from_this<DirTable> {
    std::vector<NameRec> Names;    // every record ever made
    std::vector<char> Arena;       // the host names, each followed by a zero byte
    IndexRec ByHost;               // host name -> its live record; built when first needed
    IndexRec ByDos;                // DOS name without "~" -> the latest record carrying it; likewise
    IndexRec ByTilde;              // DOS name with "~" (every alias) -> the latest record carrying it
    uint64_t ScanWork = 0;         // records compared by lookups while an index was not built
    std::vector<TildeRec> Tildes;  // alias stem -> next n to try; a power of two of slots, or none
    uint32_t TildesUsed = 0;
    uint64_t LastUse = 0;  // CallSerial when last used

    // Whether it may be released, and what a release left of it.
    uint64_t LastTurn = 0;               // when it last became the table in use: the oldest go first
    uint32_t Counted = 0;                // records counted in the run's total of held records
    bool Remakeable = true;              // every record made by its first naming, none claimed or removed
    int64_t BornSec = -1, BornNsec = 0;  // directory mtime at the reading of that naming
    bool Remade = false;                 // made again after a release, whose stub it keeps:
    uint32_t WasCount = 0;               // the count of its names then,
    uint64_t WasSum = 0, WasXor = 0;     // and their fingerprint (see FingerprintOf)

    std::shared_ptr<ScanRec> LastScan;              // the last scan, for reuse; refilled once unheld
    uint64_t ScanSerial = 0;                        // CallSerial when it was made
    int ScanUses = 0;                               // find-first calls it served
    bool ScanAsRoot = false;                        // read as a drive's root (no dot entries)
    int64_t ScanMtimeSec = -1, ScanMtimeNsec = 0;   // directory mtime at the scan
    std::vector<ScanPos> LastOrder;                 // each readdir position of the last reading
    std::vector<int32_t> LastRecs;                  // or only their records, once a scan took their status
    bool ScanInOrder = false;                       // LastScan lists the positions of the last reading
    bool OrderFresh = false;                        // LastOrder read by a name reading the next scan may use
    int64_t OrderMtimeSec = 0, OrderMtimeNsec = 0;  // directory mtime when it was read
};

// A 12-byte key (Hi, then Lo) and what it stands for.
struct SortRec {
    uint64_t Hi;
    uint32_t Lo;
    uint32_t Val;
};
// Sorts by (Hi, Lo); equal keys come in no set order. A radix sort in
// place, in time linear in the count for the names of large directories,
// whose second room (SortTemp) holds the keys of one run: 1,024 or a 64th
// of the count, whichever is more (a run of one Hi may be longer).
void SortRecs(SortRec* b, SortRec* e);
// Gives back the room SortRecs keeps between sorts when it is large.
void ReleaseSortSpace();
// Room for n keys to sort, kept until ReleaseKeySpace, so that the sorts of
// one reading (its names, then its scan) touch the same pages; not filled.
SortRec* KeySpace(size_t n);
// Makes the rooms of KeySpace and of SortRecs hold n keys at once (they are
// not touched, so room not used costs nothing).
void ReserveSortSpace(size_t n);
// Gives back the room of KeySpace when it is large.
void ReleaseKeySpace();
// Gives the host back the pages wholly inside [from, to) of a room whose
// contents are no longer read (they read as zero after); the start of the
// pages not given back, to pass as from next time.
const void* GiveBackPages(const void* from, const void* to);

std::string JoinHost(const std::string& dir, const std::string& name);
// The table of a host directory, made on first use.
DirTable& TableOf(const std::string& hostDir);
// Drops every table, scan, search and handle.
void ForgetTables();
// Drops the indexes and scan caches of a table but keeps its names, as
// happens by itself to tables unused for a while; CompactTables does it to
// every table (tests: the names must come out the same after).
void CompactTable(DirTable& t);
void CompactTables();
// Tables are compacted once unused for this many DOS calls.
constexpr uint64_t TableKeepCalls = 256;
// A table that can be made again exactly (Remakeable, no search holds a
// scan of it, no drive's root, current directory or a directory above one,
// the directory's time unchanged) may be released: dropped whole, leaving a
// stub of the count of its names and a fingerprint of them. At the start of
// each DOS call (find-next aside), when the records held by tables other
// than the one in use exceed this many, the oldest such tables but the one
// in use are released while the releasable ones left hold more (see
// docs/dos.md).
constexpr size_t TableCacheRecords = 2048;
// What a table counts as beside its records: the table itself and its key
// cost about as much as this many, so that many small directories are
// bounded too.
constexpr size_t TableWeight = 8;
// Called at the start of each DOS call but find-next, when no table is in
// anyone's hands.
void BoundTables();
// Tests: the records other tables may hold before the oldest are released
// (TableCacheRecords unless set; SIZE_MAX never releases).
void SetTableCache(size_t records);
// Tests: releases every table that may be released, as the bound does to the
// oldest; the names must come out the same after.
void ReleaseTables();
// Tests: the records all tables hold, each table counted as TableWeight more.
size_t TableRecordsHeld();
extern uint64_t TablesReleased;     // tables released so far (tests)
extern uint64_t TablesRemadeOther;  // tables made again whose names were not those of their stub (tests)
// After an entry of hostDir was removed or moved away through DOS: its
// alias stays reserved, which a first reading would not know, so the table
// is never released.
void KeepNames(const std::string& hostDir);

// The 64-bit hash of a host name the tables use (seeded once per run).
uint64_t HashHost(const char* name, size_t len);
// The count of a table's host names and an order-free fingerprint of them:
// the sum of one seeded hash of each and the xor of another.
void FingerprintOf(const DirTable& t, uint32_t& count, uint64_t& sum, uint64_t& x);
// The host name of a record.
std::string_view HostOf(const DirTable& t, int32_t rec);
bool IsDead(const DirTable& t, int32_t rec);
// The DOS name of a record ("README.TXT").
std::string DosOf(const DirTable& t, int32_t rec);
// The DOS name of a scan entry in FCB form.
const FcbName& DotFcbOf(uint32_t rec);  // DotRec or DotDotRec
inline const FcbName& FcbOfEntry(const DirTable& t, const ScanEntry& e) {
    return e.Rec < DotRec ? t.Names[e.Rec].Dos : DotFcbOf(e.Rec);
}
// Whether rec is live and carries the host name name.
bool HostIs(const DirTable& t, int32_t rec, std::string_view name);
// The live record of a host name, -1 when there is none.
int32_t FindHost(DirTable& t, std::string_view hostName);
int32_t FindHost(DirTable& t, std::string_view hostName, uint64_t hash);  // hash: HashHost of it
// The latest record carrying a DOS name (dead or alive), -1 when none does.
int32_t FindDos(DirTable& t, const FcbName& dosName);
// A record for a host name new to t, stored in the arena: unnamed (dead,
// in no index) until NameRecords names it.
int32_t AddHost(DirTable& t, std::string_view hostName);
// Gives every record from first on (all made by AddHost since the last
// naming) its DOS name, whatever order they were made in; a record whose
// aliases are used up stays unnamed.
void NameRecords(DirTable& t, int32_t first);
// True for a record that has no DOS name.
bool IsUnnamed(const DirTable& t, int32_t rec);
// Gives each new host name (none in t yet) its DOS name, whatever order the
// names come in; the record of each, -1 when its aliases are used up.
std::vector<int32_t> AssignNames(DirTable& t, const std::vector<std::string>& hosts);
// Reads the directory's names and gives every new one its DOS name.
bool RefreshNames(DirTable& t, const std::string& hostDir);
// The record carrying dosName, looking at the host again when it is unknown;
// -1 when no record carries it.
int32_t LookupDos(DirTable& t, const std::string& hostDir, const std::string& dosName);
// Whether a DOS name may be given to a new host entry hostName.
bool NameFreeFor(DirTable& t, const std::string& hostDir, const std::string& dosName);
// Records that hostName now carries dosName (after a create or rename).
void ClaimName(DirTable& t, const std::string& hostName, const std::string& dosName);

// [SECTION] scans

extern uint64_t DirectoryReads;  // readdir passes over a directory so far (tests)
extern uint64_t StatusReads;     // entries' status calls so far (tests)

// What the status of a directory's entries is read with.
struct StatusRec {
    int DirFd;
    const std::string* HostDir;
    const std::string* Root;
    bool FsReadOnly;
    Credentials Cred;
};
// Fills p from the status of the entry name (the target's, for a symlink
// the drive follows); false when the entry is gone. Times are packed
// through PackTime's memo, kept per thread.
bool ReadStatus(const StatusRec& s, const char* name, ScanPos& p);
// The status of every position of t.LastOrder that names a record, read
// as ReadStatus does, by several
// threads for a large directory; the positions of entries gone meanwhile
// are left out, and the records from first on (made by the reading of
// these positions, in their order, not yet named) of those entries too.
// True when none was gone.
bool ReadStatuses(DirTable& t, const StatusRec& s, int32_t first);
// Tests: the threads of a status pass (0: as many as the host gives, up to
// a few) and the entries from which more than one is used (0: the usual).
void SetStatusThreads(int threads, size_t from);

// A scan of hostDir, reused when allowed (see docs/dos.md); null when the
// directory cannot be read, with err set to a DOS code.
std::shared_ptr<const ScanRec> GetScan(const std::string& hostDir, bool isRoot, const std::string& root,
                                       uint16_t& err);
// Whether positions read at readStart (host time) with the directory's
// mtime at mtimeSec.mtimeNsec may stand for a later reading while that
// mtime stays: only when the mtime is old enough that any later change
// must give another one.
bool OrderMayBeKept(int64_t mtimeSec, int64_t mtimeNsec, const struct timespec& readStart);

// [SECTION] paths

// A DOS path taken apart: drive, then absolute components resolved in DOS
// terms against the drive's current directory.
struct DosPath {
    int Drive = 0;
    std::vector<std::string> Comps;  // canonical components; the last may hold wildcards
    bool TrailingSlash = false;
};
// 0, or 15 (no such drive), 21 (not ready), 3 (a bad component or ".."
// above the root). allowWildLast lets the last component carry "?" and "*".
uint16_t ParseDosPath(const std::string& path, bool allowWildLast, DosPath& out);
// Maps components [0, count) to the host directory they name; 3 when one is
// missing, not a directory or unreadable.
// passed, when given, gets the host directory each component named.
uint16_t WalkDirs(int drive, const std::vector<std::string>& comps, size_t count, std::string& hostDir,
                  std::vector<std::string>* passed = nullptr);
// The DOS length of a directory part "\A\B" (1 for the root).
size_t DosDirLength(const std::vector<std::string>& comps, size_t count);
// DOS error code of a host errno.
uint16_t ErrorOfErrno(int err, uint16_t notFound);

}  // namespace dos
