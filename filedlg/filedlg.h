// The file selection dialog: the "Open" window over the graphics screen, its
// sorted directory listing, the list box with its scroll bar and path line,
// the command loop, the information panel and the four file-operation
// sub-dialogs. Built on the GUI toolkit, the graphics and mouse layers and
// the DOS services; it knows nothing of the program around it.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "gui/gui.h"
#include "mouse/mouse.h"
#include "platform/pc/pstring.h"

namespace filedlg {

using NameText = PStr<13>;  // a display name, always 13 characters
using ResultText = PStr<79>;

// One listed entry, a heap node of the doubly linked listing.
struct DirEntry {
    DirEntry* Next = nullptr;  // following entry; nil at the tail
    DirEntry* Prev = nullptr;  // preceding entry; nil at the head
    uint8_t Attr = 0;          // DOS attribute byte
    int32_t Time = 0;          // packed DOS date (high word) and time (low word)
    int32_t Size = 0;          // bytes
    NameText Name;             // "\NAME", "Name.ext" or "<Empty Dir>", space padded to 13
};

// [SECTION] Directory listing

extern DirEntry* ListHead;    // first entry; nil when the listing is empty
extern DirEntry* ListTail;    // last entry; meaningful while ListHead is not nil
extern uint16_t FilesFound;   // entries matched by the last read, stored or not; stops at 65,535
extern uint16_t FilesShown;   // entries stored by the last read (placeholder not counted)
extern uint8_t AllocFailed;   // 255 when the last insertion found no memory, else 0
extern PStr<11> VolumeLabel;  // label of the current drive, always 11 characters
extern uint16_t ReadCount;    // reads so far, wrapping: a node is one entry only within one read
// Heap bytes every read leaves free in one block, so that the largest
// sub-dialog with its message box still opens over a full listing; 0 (no
// reserve) outside a dialog.
extern uint32_t ReadReserve;

extern const mouse::MouseShape BusyMouseShape;  // hourglass shown while a directory is read

void FileDialogInit();
void ReadDirectory(const PString& pattern);
int8_t CompareEntries(const NameText& a, const NameText& b);
void InsertSorted(const DirEntry& e);
void InsertFirst(const DirEntry& e);
void FreeList();
PString CapitalizeName(const PString& name);

// [SECTION] List view

extern gui::ScrollBarRec* ListScroll;  // the "filelist" bar, set when the dialog is built
extern DirEntry* TopNode;              // entry shown in row 1; nil only for an empty listing
extern DirEntry* RowNode;              // entry of the row DrawRow drew last; nil for an empty row

// Layout, computed when the dialog is built; constant while it runs.
extern int16_t CellW, CellH;                    // the font's cell size, pixels
extern gfx::FontRec DlgFont;                    // the dialog's copy of its font
extern int16_t ListX1, ListY1, ListX2, ListY2;  // the list frame, inclusive
extern int16_t ListRows;                        // rows inside the frame
extern int16_t PathWidth;                       // characters of the path line

void RedrawList();
NameText DrawRow(int16_t row, uint8_t highlight);
void RefreshListing();
// The path line's text: dir shortened from the left to fit width characters
// (whole names below the root go, "\.." marks the cut), padded to width.
PString ShortenPath(const PString& dir, int16_t width);

// [SECTION] Layout and controls

extern PStr<6> ButtonLabels[6];         // captions of the command buttons; entry 1 is the title
extern const uint8_t ButtonHotKeys[6];  // 1-based hot-key position in each caption
extern int16_t FilesX, FilesY;          // "Files:" label
extern int16_t InfoX, InfoY;            // left edge and first line of the drive half
extern int16_t FileInfoY;               // first line of the entry half
extern bool DriveExists[26];            // index 0 = A:

// The dialog window's x range for a font of cell size w x h (y is 8..191).
void DialogWindowX(int16_t w, int16_t h, int16_t& x1, int16_t& x2);

ResultText FileDialog(const PString& title, const PString& pattern, const gfx::FontRec& font);

// [SECTION] Commands and navigation

extern PString Pattern;                         // pattern of the listing; no directory part once changed
extern PString CurDir;                          // current directory as DOS gives it, e.g. C:\WORK
extern bool RenameMode, DeleteMode, RmDirMode;  // at most one is true
extern mouse::MouseShape SavedMouseShape;       // the pointer in force when the dialog opened
extern const mouse::MouseShape RenameMouseShape, DeleteMouseShape, RmDirMouseShape;

// Runs the event loop until the user accepts or cancels; returns the result.
ResultText RunDialogLoop(const PStr<6>& title, const PString& pattern);

// [SECTION] Information panel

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

// [SECTION] File operation dialogs

// The most heap that a sub-dialog with its failure message, or a message
// of the dialog's own loop, takes at once, for the dialog's font.
uint32_t SubDialogHeapBytes();

void RenameFileDialog(const PString& name);
void DeleteFileDialog(const PString& name);
void MakeDirDialog(const PString& name);
void RemoveDirDialog(const PString& name);

}  // namespace filedlg
