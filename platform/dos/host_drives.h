// The host's side of the DOS services: the drives the platform mounts at
// start-up (and tests), and the paths between DOS names and host files that
// the start-up and the answer for a calling script need. The system above
// the platform never sees host paths; only the host room and tests include
// this header.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/pc/pstring.h"

namespace dos {

// Adds or replaces drive letter (A..Z) as host directory hostDir, pinned to
// the directory hostDir leads to now. label is the volume label ("" for
// none), already checked. A missing or unreadable directory gives a drive
// that is not ready (the settings refuse a missing one unless the mount
// says removable); it is pinned once it can be. A removable drive lets go
// of its directory when its path leads nowhere (the disk taken out).
void MountDrive(char letter, const std::string& hostDir, const std::string& label, bool readOnly,
                bool removable = false);
void UnmountDrive(char letter);
// The disk size and free space a mounted drive reports while it is ready,
// in bytes, in place of its host file system's (-1: the host's); DOS shows
// at most 2,147,483,647. They stay as declared whatever is written to the
// drive, so that the dialog's panel shows the same figures on every host.
void DeclareDiskFigures(char letter, int64_t sizeBytes, int64_t freeBytes);
// Removes every drive, forgets every alias and search, and makes C: current.
void ResetDrives();
// The default drives: C: = the start directory (read-write), Z: = "/" (read-only).
void MountDefaultDrives(const std::string& startDir);

// The host path that a DOS name denotes (expanded against the current drive
// and directory), or "" when it names nothing that exists.
std::string HostPathOf(const PString& name);

// What the answer to a calling script needs of the file a DOS name denotes.
struct HostFileRec {
    std::string Path;          // the host path to print: the file, or the link the drive follows
    bool LinkRefused = false;  // a symlink the drive does not follow
    bool IsDir = false;        // a directory, or a symlink the drive follows to one
    bool New = false;          // a name that does not exist yet: Dev and Ino are its directory's
    dev_t Dev = 0;             // the file the drive found by that name
    ino_t Ino = 0;
};

// The host file a DOS name denotes, under the drive's own rule for
// symlinks: a regular file, or a symlink the drive follows to one. 0 with
// the record filled; 2 or 3 when nothing exists by that name; 5 when it is
// no regular file (a directory, a device, or a symlink the drive does not
// follow: one that leads out of the drive, dangles or loops).
uint16_t HostFileOf(const PString& name, HostFileRec& file);
// True when the host path of a record found by HostFileOf or HostDirOf
// still leads to the file or directory the drive found (device and inode),
// or, for a record of HostPathForNew, when the path's directory is still
// the one the drive found; checked at the call.
bool StillLeadsThere(const HostFileRec& file);

// The host path of the directory a DOS name denotes (a drive's root for
// "C:\\"), or a symlink the drive follows to one: 0 with the record
// filled; 3 when nothing exists by that name; 5 when it is no directory.
uint16_t HostDirOf(const PString& name, HostFileRec& dir);
// The host path a new entry of this DOS name would get, by the rule of make
// directory and rename (lower-case letters): 0 with the record filled (New,
// its directory's device and inode); 3 when its directory is missing; 80
// when the name exists.
uint16_t HostPathForNew(const PString& name, HostFileRec& file);
// The DOS name the drive would give a new host entry hostName in the
// directory dosDir, without making it: its plain 8.3 form when that is
// free, else the first free NAME~N alias; "" when dosDir names no readable
// directory or hostName is no single name.
PString NewEntryDosName(const PString& dosDir, const std::string& hostName);

// The program's own path as a DOS path, through the drive that gives it the
// shortest path; "" when it lies on no drive.
PString DosPathOfHost(const std::string& hostPath);
// A host path as a DOS path through the drive whose directory holds it most
// closely (the deepest drive directory; the lower letter when two drives
// have the same one): C:, the start directory, before Z:, the host's root.
// "" when it lies on no ready drive or a component has no DOS name.
PString NearestDosPath(const std::string& hostPath);

}  // namespace dos
