// The information panel: the counts under "Files:", the drive half (volume
// label, disk size and free space), the entry half (name, size, date, time,
// attribute letters of the entry last highlighted) and the free memory.
// Values are drawn opaque in fixed widths over the previous ones.
#include "filedlg/filedlg.h"
#include "filedlg/internal.h"
#include "platform/dos/dos.h"
#include "platform/pc/heap.h"

namespace filedlg {

// [SECTION] State

const char* const MonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};

namespace {

// Thirteen characters, like DirSize and the marks of DrawEntryMark. DrawGrouped covers ten cells
// plus four 3-pixel gaps, so the widths agree when a cell is 4 pixels wide.
constexpr const char* NoSize = "  ---------  ";  // a drive that reports -1
constexpr const char* DirSize = "  Directory  ";

// Attribute letters beside the time, in the order they are shown.
struct AttrLetter {
    uint8_t bit;
    char letter;
};
// The index here picks the column in DrawEntryInfo: 'R' lands in cell 8 of the time line, 'A' in
// cell 11.
constexpr AttrLetter AttrLetters[4] = {
    {dos::AttrReadOnly, 'R'}, {dos::AttrHidden, 'H'}, {dos::AttrSystem, 'S'}, {dos::AttrArchive, 'A'}};

// The -1 must be caught before formatting, or it would be drawn as a right-aligned "-1".
void DrawSize(int16_t x, int16_t y, int32_t bytes) {
    if (bytes == -1)
        gfx::DrawText(x, y, NoSize, DlgFont);
    else
        DrawGrouped(x, y, FormatNumber(bytes, 10));
}

}  // namespace

// [SECTION] Formats

PString FormatNumber(int32_t value, int width) {
    // Room for the longest int32_t: ten digits and a minus sign.
    char digits[12];
    int n = 0;
    // Widened to 64 bits because -2147483648 has no positive counterpart in 32.
    int64_t v = value;
    bool negative = v < 0;
    if (negative) v = -v;
    // Digits come out lowest first. Testing at the end lets zero still yield one '0'.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (negative) digits[n++] = '-';
    PString s;
    // The width is a minimum: 42 in width 5 gets three spaces in front, while a longer number is
    // kept whole. The digits are then taken from the back of the buffer, which puts them in
    // reading order.
    for (int i = n; i < width; ++i) s.Append(' ');
    while (n > 0) s.Append(static_cast<uint8_t>(digits[--n]));
    return s;
}

// The high word holds the date: year since 1980 in 7 bits, month in 4, day in 5. 0x5A21 splits
// into 45, 1 and 1 and gives "Jan  1, 2025", which fills the 12 characters exactly. A zero date
// gives "--- --, 1980".
PStr<12> FormatDate(int32_t packed) {
    uint16_t date = static_cast<uint16_t>(static_cast<uint32_t>(packed) >> 16);
    int year = (date >> 9) + 1980;
    int month = (date >> 5) & 0x0F;
    int day = date & 0x1F;
    PStr<12> line;
    if (month >= 1 && month <= 12)
        line = PStr<3>(MonthNames[month - 1]);
    else
        line = "---";
    line.Append(' ');
    PString dayText = FormatNumber(day, 2);
    line.Append(dayText == " 0" ? PString("--") : dayText);
    line.Append(", ");
    line.Append(FormatNumber(year, 4));
    return line;
}

// The low word holds the time: hour in 5 bits, minute in 6, and the lowest 5 bits are not shown.
// 0x6B60 is 13:27 and gives " 1:27p".
PStr<6> FormatTime(int32_t packed) {
    uint16_t time = static_cast<uint16_t>(packed & 0xFFFF);
    int hour = time >> 11;
    int minute = (time >> 5) & 0x3F;
    // Taken before the hour is folded to 12-hour form. Midnight goes from 0 to 24 to 12 and keeps
    // its 'a'; noon stays 12 with 'p'.
    bool pm = hour >= 12;
    if (hour == 0) hour = 24;
    if (hour > 12) hour -= 12;
    PStr<6> line = FormatNumber(hour, 2);
    line.Append(':');
    if (minute < 10) line.Append('0');
    line.Append(FormatNumber(minute, 0));
    line.Append(pm ? 'p' : 'a');
    return line;
}

// [SECTION] Drawing

// Four groups (characters 1, 2-4, 5-7, 8-10), each behind a 3-pixel gap.
void DrawGrouped(int16_t x, int16_t y, const PStr<10>& s) {
    // The groups suit a number right-aligned in ten characters: "   1234567" splits into " ", "
    // 1", "234" and "567", so the gaps fall at the thousands.
    constexpr int First[4] = {1, 2, 5, 8};
    constexpr int Last[4] = {1, 4, 7, 10};
    for (int i = 1; i <= 4; ++i) {
        int a = First[i - 1], b = Last[i - 1];
        int16_t gx = static_cast<int16_t>(x + (a - 1) * CellW + 3 * (i - 1));
        // DrawText paints just its own cells, so the gap is cleared here or old pixels would show
        // between the groups.
        gfx::FillBox(gx, y, static_cast<int16_t>(gx + 2), static_cast<int16_t>(y + CellH - 1), gfx::Black);
        gfx::DrawText(static_cast<int16_t>(gx + 3), y, s.Copy(a, b - a + 1), DlgFont);
    }
}

// DrawText checks that the mouse pointer is hidden, and this routine does not hide it as
// DrawEntryInfo does, so the caller has to.
void DrawDirectoryInfo() {
    if (!DlgFont.Bitmap) return;  // no dialog on the screen
    const int16_t W = CellW, H = CellH;
    TextState saved = SaveTextState();
    // Listing counts.
    gfx::SetTextColors(gfx::White, gfx::Black);
    gfx::DrawText(FilesX, FilesY + H, FormatNumber(FilesFound, 5), DlgFont);
    if (FilesFound != FilesShown) {
        gfx::SetTextColors(gfx::LightGray, gfx::Black);
        gfx::DrawText(FilesX, FilesY + 2 * H, "Shown:", DlgFont);
        gfx::SetTextColors(gfx::White, gfx::Black);
        gfx::DrawText(FilesX, FilesY + 3 * H, FormatNumber(FilesShown, 5), DlgFont);
    } else {
        // With equal counts, both lines under the total are blanked, six cells wide like "Shown:",
        // so an earlier filtered count does not linger.
        gfx::FillBox(FilesX, FilesY + 2 * H, FilesX + 6 * W - 1, FilesY + 4 * H - 1, gfx::Black);
    }
    // Drive half and memory.
    gfx::SetTextColors(gfx::White, gfx::Black);
    gfx::DrawText(InfoX, InfoY + H, VolumeLabel, DlgFont);
    DrawSize(InfoX, InfoY + 3 * H, dos::DiskSize(0));
    DrawSize(InfoX, InfoY + 5 * H, dos::DiskFree(0));
    gfx::DrawText(InfoX + 8 * W, FileInfoY + 5 * H + 2, FormatNumber(heap::MemAvail(), 6), DlgFont);
    RestoreTextState(saved);
}

void DrawEntryInfo(const DirEntry& entry) {
    const DirEntry e = entry;  // the list may change under a later redraw
    const int16_t W = CellW, H = CellH;
    TextState saved = SaveTextState();
    mouse::MouseHide();
    gfx::SetTextColors(gfx::White, gfx::Black);
    gfx::DrawText(InfoX, FileInfoY + H, e.Name, DlgFont);
    if (e.Attr & dos::AttrDirectory)
        gfx::DrawText(InfoX, FileInfoY + 2 * H, DirSize, DlgFont);
    else
        DrawGrouped(InfoX, FileInfoY + 2 * H, FormatNumber(e.Size, 10));
    gfx::DrawText(InfoX, FileInfoY + 3 * H, FormatDate(e.Time), DlgFont);
    gfx::DrawText(InfoX, FileInfoY + 4 * H, FormatTime(e.Time), DlgFont);
    // All four letters are drawn for each entry, unset ones in dark grey, so nothing from the
    // previous entry needs erasing.
    for (int i = 0; i < 4; ++i) {
        gfx::SetTextColors((e.Attr & AttrLetters[i].bit) ? gfx::White : gfx::DarkGray, gfx::Black);
        PStr<1> letter;
        letter.Append(static_cast<uint8_t>(AttrLetters[i].letter));
        gfx::DrawText(InfoX + (8 + i) * W, FileInfoY + 4 * H, letter, DlgFont);
    }
    mouse::MouseShow();
    RestoreTextState(saved);
}

// Shares its position with the size line of DrawEntryInfo, so the next entry shown there replaces
// the mark. RunOpDialog calls it after RefreshListing.
void DrawEntryMark(const NameText& mark) {
    TextState saved = SaveTextState();
    mouse::MouseHide();
    gfx::SetTextColors(gfx::Yellow, gfx::Black);
    gfx::DrawText(InfoX, FileInfoY + 2 * CellH, mark, DlgFont);
    mouse::MouseShow();
    RestoreTextState(saved);
}

}  // namespace filedlg
