// What the pieces of the file dialog share beyond the public header: the
// listing's records and state, the places of the list view and the layout,
// the command loop's modes and pointers, the panel's formats, the
// sub-dialogs, the saved text state and the fixed texts that more than one
// piece uses. Each variable is declared here once, with its meaning, and
// defined in the piece that owns it. Only filedlg/*.cpp and the dialog's
// tests include this header.
#pragma once

#include <cstdint>

#include "filedlg/filedlg.h"
#include "gfx/gfx.h"
#include "gui/gui.h"
#include "mouse/mouse.h"

namespace filedlg {

using NameText = PStr<13>;  // a display name, always 13 characters

// One listed entry, a heap node of the doubly linked listing.
struct DirEntry {
    DirEntry* Next = nullptr;  // following entry; nil at the tail
    DirEntry* Prev = nullptr;  // preceding entry; nil at the head
    uint8_t Attr = 0;          // DOS attribute byte
    int32_t Time = 0;          // packed DOS date (high word) and time (low word)
    int32_t Size = 0;          // bytes
    NameText Name;             // "\NAME", "Name.ext" or "<Empty Dir>", space padded to 13
};

// Text colours and justification, saved on entry and put back on exit.
using gfx::RestoreTextState;
using gfx::SaveTextState;
using gfx::TextState;

// The listing's one row when a read stores no entry.
inline constexpr const char* EmptyDirName = "<Empty Dir>";

// The messages of the dialog's own loop, each shown over the dialog alone.
inline constexpr const char* DriveNotReady = "Drive not ready.";
inline constexpr const char* CannotChangeDrive = "Couldn't change current drive.";
inline constexpr const char* CannotChangeDir = "Couldn't change directory.";
// Why a name typed in a Save dialog is not taken, and its one question.
inline constexpr const char* IsADirectory = "That name is a directory.";
inline constexpr const char* NotAName = "Not a valid name or path.";
inline constexpr const char* DriveReadOnly = "Drive is read-only.";
inline constexpr const char* DirReadOnly = "Directory is read-only.";
inline constexpr const char* FileReadOnly = "File is read-only.";
inline constexpr const char* NameReserved = "That name is reserved.";
inline constexpr const char* NotAFile = "That entry is no file.";
inline constexpr const char* ReplaceQuestion = "File exists. Replace?";
inline constexpr const char* LoopMessages[10] = {
    DriveNotReady, CannotChangeDrive, CannotChangeDir, IsADirectory, NotAName,
    DriveReadOnly, DirReadOnly,       FileReadOnly,    NameReserved, NotAFile};

// [SECTION] Directory listing (listing.cpp)

extern DirEntry* ListHead;   // first entry; nil when the listing is empty
extern DirEntry* ListTail;   // last entry; meaningful while ListHead is not nil
extern uint16_t FilesFound;  // entries matched by the last read, stored or not; stops at 65,535
extern uint16_t
    FilesShown;  // entries stored by the last read (placeholder not counted), never above FilesFound
extern uint8_t AllocFailed;   // 255 when the last insertion found no memory, else 0
extern PStr<11> VolumeLabel;  // label of the current drive, always 11 characters after a read
// Reads so far, wrapping: a node is one entry only within one read, and the
// two presses of one double click lie a few reads apart at most.
extern uint16_t ReadCount;
// Heap bytes every read leaves free in one block, so that the largest
// sub-dialog with its message box still opens over a full listing; 0 (no
// reserve) outside a dialog.
extern uint32_t ReadReserve;

extern const mouse::MouseShape BusyMouseShape;  // hourglass shown while a directory is read

void ReadDirectory(const PString& pattern);
int8_t CompareEntries(const NameText& a, const NameText& b);
void InsertSorted(const DirEntry& e);
void InsertFirst(const DirEntry& e);
void FreeList();
PString CapitalizeName(const PString& name);

// [SECTION] List view (listview.cpp)

extern gui::ScrollBarRec* ListScroll;  // the "filelist" bar, set when the dialog is built; nil outside it
extern DirEntry* TopNode;  // the Position-th entry after every RedrawList; nil only for an empty listing
extern DirEntry* RowNode;  // entry of the row DrawRow drew last; nil for an empty row

void RedrawList();
NameText DrawRow(int16_t row, uint8_t highlight);
void RefreshListing();
// The path line's text: dir shortened from the left to fit width characters
// (whole names below the root go, "\.." marks the cut), padded to width.
PString ShortenPath(const PString& dir, int16_t width);

// [SECTION] Layout and controls (layout.cpp)

// Layout, computed when the dialog is built; constant while it runs.
extern int16_t CellW, CellH;  // the font's cell size, pixels
extern gfx::FontRec DlgFont;  // the dialog's copy of its font; empty while no dialog is open
extern int16_t ListX1, ListY1, ListX2, ListY2;  // the list frame, inclusive
extern int16_t ListRows;                        // rows inside the frame
extern int16_t PathWidth;                       // characters of the path line
extern int16_t FilesX, FilesY;                  // "Files:" label
extern int16_t InfoX, InfoY;                    // left edge and "Volume Label:" line of the drive half
extern int16_t FileInfoY;                       // "File Information" line of the entry half
extern bool DriveExists[26];                    // index 0 = A:, filled at every call

extern PStr<6> ButtonLabels[6];   // captions of the command buttons; entry 1 is the title
extern uint8_t ButtonHotKeys[6];  // 1-based hot-key position in each caption; entry 1 set at every call
// The accept button's id: its own, so that no caption (a title "Rename"
// or "A:") can make it another control.
inline constexpr const char* AcceptId = "accept";

// The dialog window's x range for a font of cell size w x h (y is 8..191).
void DialogWindowX(int16_t w, int16_t h, int16_t& x1, int16_t& x2);

// [SECTION] Commands and navigation (commands.cpp)

extern PString Pattern;  // pattern of the listing; no directory part once changed
extern PString CurDir;   // current directory as DOS gives it, e.g. C:\WORK
// The three modes, at most one of them on.
extern bool RenameMode;                    // the next release on a file opens the rename dialog
extern bool DeleteMode;                    // the next release on a file opens the delete dialog
extern bool RmDirMode;                     // the next release on a directory opens the remove dialog
extern mouse::MouseShape SavedMouseShape;  // the pointer in force when the dialog opened
extern const mouse::MouseShape RenameMouseShape, DeleteMouseShape, RmDirMouseShape;

// Runs the event loop until the user accepts or cancels; returns the result.
// In a Save dialog a plain name (no wildcard) in the pattern starts the
// prompt only: the listing shows every file.
ResultText RunDialogLoop(const PString& pattern);

// [SECTION] Filter (filter.cpp)

// The globs AddFilterGlob gave, in one heap block of FilterBytes bytes:
// each a length byte and its characters. Nil when there are none.
extern uint8_t* FilterGlobs;
extern uint16_t FilterBytes;
extern bool FilterOn;  // the filter decides the listing: from the call's start until *.*

// A glob of len bytes against a long name: * any run, ? one character,
// [abc] [a-z] [!a] one of a set (a "[" that is not closed stands for
// itself); letters match in either case.
bool MatchGlob(const uint8_t* glob, int len, const PString& name);
// Whether any glob of the filter matches.
bool FilterMatches(const PString& longName);
void FreeFilter();

// [SECTION] Information panel (panel.cpp)

extern const char* const MonthNames[12];

// Right-aligned decimal in a field of width characters (longer when it does not fit).
PString FormatNumber(int32_t value, int width);
PStr<12> FormatDate(int32_t packed);  // "Mar  7, 1999"
PStr<6> FormatTime(int32_t packed);   // " 9:05a"
void DrawGrouped(int16_t x, int16_t y, const PStr<10>& s);
// Counts under "Files:" and the drive half (label, size, free, memory).
// Expects the pointer hidden; draws nothing while no dialog is open.
void DrawDirectoryInfo();
// The entry half for e: name, size, date, time and attribute letters.
void DrawEntryInfo(const DirEntry& e);
// A 13-character mark in yellow over the entry size line ("   DELETED   ").
void DrawEntryMark(const NameText& mark);

// [SECTION] File operation dialogs (subdialogs.cpp)

// The most heap that a sub-dialog with its failure message, or a message
// of the dialog's own loop, takes at once, for the dialog's font.
uint32_t SubDialogHeapBytes();

void RenameFileDialog(const PString& name);
void DeleteFileDialog(const PString& name);
void MakeDirDialog(const PString& name);
void RemoveDirDialog(const PString& name);

}  // namespace filedlg
