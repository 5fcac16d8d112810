// DOS file and drive services over the host file system. A drive is a host
// directory; DOS sees every host entry under one upper-case 8.3 name. Every
// call returns a DOS error code (0 on success) and never stops, prompts or
// blocks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/pstring.h"

namespace dos {

// Error codes.
enum : uint16_t {
    ErrNone = 0,
    ErrInvalidFunction = 1,
    ErrFileNotFound = 2,
    ErrPathNotFound = 3,
    ErrTooManyOpenFiles = 4,
    ErrAccessDenied = 5,
    ErrInvalidHandle = 6,
    ErrInvalidDrive = 15,
    ErrCurrentDirectory = 16,  // remove directory: it is a current directory
    ErrNotSameDevice = 17,
    ErrNoMoreFiles = 18,
    ErrWriteProtected = 19,
    ErrNotReady = 21,
    ErrDiskFull = 39,
    ErrFileExists = 80,
};

// Attribute bits.
enum : uint8_t {
    AttrReadOnly = 0x01,
    AttrHidden = 0x02,
    AttrSystem = 0x04,
    AttrVolumeId = 0x08,
    AttrDirectory = 0x10,
    AttrArchive = 0x20,
    AttrAnyFile = 0x3F,
};

using DirStr = PStr<67>;
using NameStr = PStr<8>;
using ExtStr = PStr<4>;
using PathStr = PStr<79>;

// The search record of find-first / find-next.
struct SearchRec {
    uint32_t Search = 0;  // the platform's search slot (0 = none)
    uint8_t Attr = 0;
    int32_t Time = 0;  // packed: date in the high word, time in the low word
    int32_t Size = 0;
    PStr<12> Name;  // upper case 8.3
};

uint16_t FindFirst(const PString& pattern, uint8_t attrMask, SearchRec& sr);
uint16_t FindNext(SearchRec& sr);
// The long name of the entry that the last FindFirst or FindNext put into
// sr, as the long-name services of later DOS versions give it: the host's
// name in code page 437 (a character it lacks as "?"), up to 255
// characters; the DOS name where there is no other. 18 when sr's search
// has ended.
uint16_t FindLongName(const SearchRec& sr, PString& longName);

uint8_t GetCurrentDrive();                            // 0 = A:
void SelectDrive(uint8_t drive);                      // 0 = A:; a missing drive changes nothing
int32_t DiskFree(uint8_t drive);                      // 0 = current, 1 = A:; -1 when not valid or not ready
int32_t DiskSize(uint8_t drive);                      // likewise
uint16_t GetCurrentDir(uint8_t drive, PString& dir);  // 0 = current, 1 = A:; "C:\WORK", "C:\"
uint16_t ChangeDir(const PString& path);              // a drive letter also selects that drive
uint16_t MakeDir(const PString& path);
uint16_t RemoveDir(const PString& path);
uint16_t DeleteFile(const PString& name);
uint16_t RenameFile(const PString& oldName, const PString& newName);
uint16_t GetFileAttr(const PString& name, uint8_t& attr);
// Whether a file of this name could be created, or replaced, now; nothing
// is made or changed. 0 yes; 3 the directory is missing or the name is not
// one DOS allows (wildcards, too long); 19 the drive, or the file system
// the directory lies on, is read-only; 5 the directory takes no new entry
// (no write permission), or the name is a directory's or a read-only
// file's; 80 the name is kept for an entry that vanished; 21 not ready.
uint16_t TestCreate(const PString& name);

// Files, read-only.
uint16_t OpenRead(const PString& name, uint16_t& handle);
uint16_t GetFileSize(uint16_t handle, int32_t& size);
uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);
uint16_t CloseFile(uint16_t handle);

// The full upper-case path of name against the current drive and directory,
// "." and ".." resolved.
PString FExpand(const PString& name);
// Splits at the last "\" or ":" and at the last "." after it.
void FSplit(const PString& path, DirStr& dir, NameStr& name, ExtStr& ext);

// DOS function 2Ch.
void GetTime(uint8_t& hour, uint8_t& minute, uint8_t& second, uint8_t& hundredths);

}  // namespace dos
