// The dialog's model of the current directory: a sorted, doubly linked list
// of DirEntry nodes on the bounded heap, rebuilt by ReadDirectory from the
// DOS directory searches. Directories first ("\NAME"), then the files that
// match the pattern (and the filter's globs, when one is in force) in
// capitalised form, none when a directory is chosen; "<Empty Dir>" when
// nothing is found.
#include <cstring>

#include "filedlg/filedlg.h"
#include "filedlg/internal.h"
#include "platform/dos/dos.h"
#include "platform/pc/heap.h"

namespace filedlg {

// [SECTION] State (the shared variables described in filedlg/internal.h)

DirEntry* ListHead = nullptr;
DirEntry* ListTail = nullptr;
uint16_t FilesFound = 0;
uint16_t FilesShown = 0;
uint8_t AllocFailed = 0;
PStr<11> VolumeLabel;
uint16_t ReadCount = 0;
uint32_t ReadReserve = 0;

namespace {
DirEntry* LastPlaced = nullptr;  // node the last InsertSorted placed; nil after FreeList and InsertFirst
bool NoRoom = false;             // during a read: the reserve could not be kept, so no node may be made
}  // namespace

// Hourglass, hot spot in its middle.
const mouse::MouseShape BusyMouseShape = {
    {0x0000, 0x0000, 0x0000, 0x0000, 0x8001, 0xC003, 0xE007, 0xF00F, 0xE007, 0xC003, 0x8001, 0x0000, 0x0000,
     0x0000, 0x0000, 0xFFFF},
    {0x0000, 0x7FFE, 0x6006, 0x300C, 0x1818, 0x0C30, 0x0660, 0x03C0, 0x0660, 0x0C30, 0x1998, 0x33CC, 0x67E6,
     0x7FFE, 0x0000, 0x0000},
    7,
    7,
};

// The heap's upper bound keeps the stored count within the scroll bar's
// signed 16-bit range.
static_assert(heap::MaxKib * 1024 / sizeof(DirEntry) <= 32767, "FilesShown must fit MaxPos");

namespace {

constexpr uint8_t MaskEverything = dos::AttrAnyFile;  // read-only, hidden, system, label, directory, archive
constexpr uint8_t MaskFiles = dos::AttrReadOnly | dos::AttrHidden | dos::AttrSystem | dos::AttrArchive;
constexpr uint8_t MaskLabel = dos::AttrVolumeId;

void PlaceNode(DirEntry* node);

// A new listing node, zeroed and unlinked; nil (and AllocFailed set) when
// the heap has no room or the read's reserve could not be kept.
DirEntry* AllocNode() {
    DirEntry* node = NoRoom ? nullptr : heap::NewRec<DirEntry>();
    if (!node) AllocFailed = 255;
    return node;
}

// Links node into the list between prev and next (either nil at an end of
// the list, both nil for an empty one), which are neighbours now.
void LinkBetween(DirEntry* prev, DirEntry* node, DirEntry* next) {
    node->Prev = prev;
    node->Next = next;
    if (prev)
        prev->Next = node;
    else
        ListHead = node;
    if (next)
        next->Prev = node;
    else
        ListTail = node;
}

// Space padding to the 13 characters of a display name.
NameText PadName(const PString& s) {
    NameText n = s;
    n.SetLength(NameText::Capacity, ' ');
    return n;
}

// A search result as a listing node, its display name written straight
// into the node: "\NAME" for a directory, the capitalised name for a file
// (as CapitalizeName), space padded. Nil without memory.
DirEntry* NodeFrom(const dos::SearchRec& sr, bool isDir) {
    DirEntry* node = AllocNode();
    if (!node) return nullptr;
    node->Attr = sr.Attr;
    node->Time = sr.Time;
    node->Size = sr.Size;
    NameText& n = node->Name;
    if (isDir) {
        n.Append('\\');
        n.Append(sr.Name);
    } else {
        n = sr.Name;
        for (int i = 1; i < n.Len; ++i)
            if (n.Ch[i] >= 'A' && n.Ch[i] <= 'Z') n.Ch[i] = static_cast<uint8_t>(n.Ch[i] + 0x20);
    }
    n.SetLength(NameText::Capacity, ' ');
    return node;
}

// Counts one matched entry after its insertion was tried.
void CountEntry() {
    if (FilesFound < 0xFFFF) ++FilesFound;
    if (AllocFailed == 0) ++FilesShown;
}

DirEntry* NewNode(const DirEntry& e) {
    DirEntry* node = AllocNode();
    if (!node) return nullptr;
    *node = e;
    node->Next = node->Prev = nullptr;
    return node;
}

void ReadDirectories() {
    dos::SearchRec sr;
    for (uint16_t rc = dos::FindFirst("*.*", MaskEverything, sr); rc == 0; rc = dos::FindNext(sr)) {
        if (!(sr.Attr & dos::AttrDirectory) || (sr.Name.Len == 1 && sr.Name.Ch[0] == '.')) continue;
        if (DirEntry* node = NodeFrom(sr, true)) PlaceNode(node);
        CountEntry();
    }
}

// With a filter in force, a file is listed only when its long name matches.
bool PassesFilter(const dos::SearchRec& sr) {
    if (!FilterOn) return true;
    PString longName;
    return dos::FindLongName(sr, longName) == 0 && FilterMatches(longName);
}

void ReadFiles(const PString& pattern) {
    dos::SearchRec sr;
    for (uint16_t rc = dos::FindFirst(pattern, MaskFiles, sr); rc == 0; rc = dos::FindNext(sr)) {
        if (!PassesFilter(sr)) continue;
        if (DirEntry* node = NodeFrom(sr, false)) PlaceNode(node);
        CountEntry();
    }
}

// A label that DOS reports as MYDISKLA.BEL reads MYDISKLABEL.
void ReadVolumeLabel() {
    VolumeLabel.Clear();
    dos::SearchRec sr;
    if (dos::FindFirst("\\*.*", MaskLabel, sr) == 0) {
        PString name = sr.Name;
        int p = name.Find('.');
        if (p > 0) name.Delete(p, 1);
        VolumeLabel = name;  // keeps the first 11 characters
    }
    VolumeLabel.SetLength(11, ' ');
}

}  // namespace

// [SECTION] Routines

void FileDialogInit() {
    ListHead = nullptr;
    ListTail = nullptr;
    LastPlaced = nullptr;
    ReadReserve = 0;
    DlgKind = DialogKind::Open;
    FilterGlobs = nullptr;
    FilterBytes = 0;
    FilterOn = false;
}

void ReadDirectory(const PString& pattern) {
    // Hourglass while reading.
    mouse::MouseShape saved = mouse::CurrentMouseShape;
    mouse::SetMouseShape(BusyMouseShape);
    // Start afresh. The reserve is held while the nodes are made, so the
    // listing stops where the largest sub-dialog and its message box would
    // no longer fit; without room even for the reserve no node is made.
    FreeList();
    ++ReadCount;
    FilesShown = 0;
    FilesFound = 0;
    void* reserve = ReadReserve ? heap::GetMem(ReadReserve) : nullptr;
    NoRoom = ReadReserve && !reserve;
    // Directories, files, volume label.
    ReadDirectories();
    if (DlgKind != DialogKind::Directory) ReadFiles(pattern);
    ReadVolumeLabel();
    // Placeholder when nothing was stored.
    if (!ListHead) {
        DirEntry e;
        e.Name = PadName(EmptyDirName);
        InsertFirst(e);
    }
    if (reserve) heap::FreeMem(reserve, ReadReserve);
    NoRoom = false;
    // The pointer as it was.
    mouse::SetMouseShape(saved);
    // Counts and drive figures of the panel.
    mouse::MouseHide();
    DrawDirectoryInfo();
    mouse::MouseShow();
}

int8_t CompareEntries(const NameText& a, const NameText& b) {
    bool dirA = a.Len > 0 && a.Ch[0] == '\\';
    bool dirB = b.Len > 0 && b.Ch[0] == '\\';
    if (dirA && !dirB) return -1;
    if (!dirA && dirB) return 1;
    int n = a.Len < b.Len ? a.Len : b.Len;
    for (int i = 0; i < n; ++i)
        if (a.Ch[i] != b.Ch[i]) return a.Ch[i] < b.Ch[i] ? -1 : 1;
    if (a.Len == b.Len) return 0;
    return a.Len < b.Len ? -1 : 1;
}

void InsertSorted(const DirEntry& e) {
    if (DirEntry* node = NewNode(e)) PlaceNode(node);
}

namespace {

// Links a new node into the list at its sorted place, after any equal names.
void PlaceNode(DirEntry* node) {
    const DirEntry& e = *node;
    if (!ListHead) {
        LinkBetween(nullptr, node, nullptr);
    } else if (CompareEntries(e.Name, ListTail->Name) >= 0) {
        LinkBetween(ListTail, node, nullptr);  // append: the common case for ordered input
    } else if (CompareEntries(e.Name, ListHead->Name) < 0) {
        LinkBetween(nullptr, node, ListHead);
    } else if (LastPlaced && LastPlaced->Next && CompareEntries(e.Name, LastPlaced->Name) >= 0 &&
               CompareEntries(e.Name, LastPlaced->Next->Name) < 0) {
        // Right after the node placed last, where the scan would stop: a run
        // of names that the listing orders otherwise than DOS (F_.. before
        // Fa..) goes on here without a scan, so large directories stay linear.
        LinkBetween(LastPlaced, node, LastPlaced->Next);
    } else {
        // Stops before the end: e sorts below the tail.
        DirEntry* p = ListHead->Next;
        while (CompareEntries(e.Name, p->Name) >= 0) p = p->Next;
        LinkBetween(p->Prev, node, p);
    }
    LastPlaced = node;
    AllocFailed = 0;
}

}  // namespace

void InsertFirst(const DirEntry& e) {
    DirEntry* node = NewNode(e);
    if (!node) return;
    LinkBetween(nullptr, node, ListHead);
    LastPlaced = nullptr;
    AllocFailed = 0;
}

void FreeList() {
    while (ListHead) {
        DirEntry* node = ListHead;
        ListHead = node->Next;
        if (ListHead) ListHead->Prev = nullptr;
        heap::DisposeRec(node);
    }
    ListTail = nullptr;
    LastPlaced = nullptr;
}

PString CapitalizeName(const PString& name) {
    PString s = name;
    for (int i = 2; i <= s.Length(); ++i)
        if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<uint8_t>(s[i] + 0x20);
    return s;
}

}  // namespace filedlg
