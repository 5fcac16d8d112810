// The drives and the host directories behind them, for the DOS services:
// mounted drives with their current directories, one name table per host
// directory (host name <-> DOS name, kept for the whole run), directory
// scans, and the walk from DOS path components to host paths. Only
// platform/dos*.cpp include it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos_names.h"

namespace dos {

constexpr int DriveCount = 26;
constexpr size_t MaxDirChars = 64;  // directory part of a path after "X:"

struct DriveRec {
    bool Mounted = false;
    std::string MountPath;            // absolute host directory as mounted
    std::string Root;                 // its real path once resolvable, else MountPath
    std::string Label;                // volume label, 0..11 DOS characters
    bool ReadOnly = false;            // every change fails with access denied
    std::vector<std::string> CurDir;  // canonical DOS components below the root
    int32_t LabelTime = 0;            // packed time the drive was mounted
};

// One host entry under its DOS name. A dead record names nothing but keeps
// its DOS name reserved.
struct NameRec {
    std::string Host;
    std::string Dos;
    bool Dead = false;
};

enum class Kind : uint8_t { Missing, File, Dir, Other };

// What one host entry is, symlinks inside the drive followed.
struct EntryInfo {
    Kind K = Kind::Missing;
    bool IsLink = false;
    bool Followed = false;  // a symlink whose target lies inside the drive
    std::string Path;       // the host path to act on for reading or entering
    struct stat St {};
};

// One entry of a directory scan, in the form the searches return.
struct ScanEntry {
    char Name[12];  // DOS name, zero padded
    uint8_t NameLen;
    uint8_t Attr;
    FcbName Fcb;
    int32_t Time;
    int32_t Size;
};

// What the last scan found at one readdir position, to recognise the same
// entry there next time without touching the name table.
struct ScanPos {
    uint64_t Hash;  // of the host name
    uint64_t Ino;
    int32_t Rec;  // name record
    uint8_t NameLen;
    char Name[12];
    FcbName Fcb;
    bool HasTime;   // Time is the packed form of Mtime
    int64_t Mtime;  // host modification time, seconds
    int32_t Time;   // packed DOS time of Mtime
};

struct ScanRec {
    std::vector<ScanEntry> Entries;  // ascending DOS-name order
};

struct DirTable {
    std::vector<NameRec> Names;
    std::unordered_map<std::string, int32_t> ByHost;      // host name -> record
    std::unordered_map<std::string, int32_t> ByDos;       // DOS name -> record
    std::unordered_map<std::string, uint32_t> NextTilde;  // alias stem -> next n to try
    std::shared_ptr<ScanRec> LastScan;                    // the last scan, for reuse; refilled once unheld
    uint64_t ScanSerial = 0;                              // CallSerial when it was made
    int ScanUses = 0;                                     // find-first calls it served
    bool ScanAsRoot = false;                              // read as a drive's root (no dot entries)
    int64_t ScanMtimeSec = -1, ScanMtimeNsec = 0;         // directory mtime at the scan
    std::vector<ScanPos> LastOrder;                       // each readdir position of the last scan
    std::vector<uint32_t> LastSorted;                     // those positions (dots last) in DOS-name order
};

// [SECTION] state shared by the DOS pieces
extern DriveRec Drives[DriveCount];  // index 0 = A:
extern int CurrentDrive;             // 0..25
extern uint64_t CallSerial;          // counts every DOS call but find-first/next
extern bool RenameFallbackOnly;      // tests: behave as if the host had no no-replace rename

// [SECTION] drives
// The current drive, moved to the lowest mounted drive when it is gone.
int CurDriveIndex();
// True when the drive is mounted and its directory can be read; refreshes Root.
bool DriveReady(int d);
// Drops every table, scan, search and handle.
void ForgetTables();

// [SECTION] names and scans
std::string JoinHost(const std::string& dir, const std::string& name);
// The table of a host directory, made on first use.
DirTable& TableOf(const std::string& hostDir);
// Reads the directory's names and gives every new one its DOS name.
bool RefreshNames(DirTable& t, const std::string& hostDir);
// Gives each new host name (not yet in t) its DOS name, whatever order the
// names come in; the record of each, -1 when its aliases are used up.
std::vector<int32_t> AssignNames(DirTable& t, const std::vector<std::string>& hosts);
// The record carrying dosName, looking at the host again when it is unknown;
// -1 when no record carries it.
int32_t LookupDos(DirTable& t, const std::string& hostDir, const std::string& dosName);
// Whether a DOS name may be given to a new host entry hostName.
bool NameFreeFor(DirTable& t, const std::string& hostDir, const std::string& dosName);
// Records that hostName now carries dosName (after a create or rename).
void ClaimName(DirTable& t, const std::string& hostName, const std::string& dosName);
// The entry's kind, following a symlink only when its target lies in root.
EntryInfo ExamineEntry(const std::string& path, const std::string& root);
// A scan of hostDir, reused when allowed (see docs/dos.md); null when the
// directory cannot be read, with err set to a DOS code.
std::shared_ptr<const ScanRec> GetScan(const std::string& hostDir, bool isRoot, const std::string& root,
                                       uint16_t& err);
// Packed DOS date and time of a host time, clamped to 1980..2107.
int32_t PackTime(time_t t);
// The attribute byte of a host entry.
uint8_t AttrOf(const std::string& hostName, const EntryInfo& e, bool fsReadOnly);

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
uint16_t WalkDirs(int drive, const std::vector<std::string>& comps, size_t count, std::string& hostDir);
// The DOS length of a directory part "\A\B" (1 for the root).
size_t DosDirLength(const std::vector<std::string>& comps, size_t count);
// DOS error code of a host errno.
uint16_t ErrorOfErrno(int err, uint16_t notFound);

}  // namespace dos
