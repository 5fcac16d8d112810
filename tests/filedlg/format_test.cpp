// The pure pieces of the dialog's drawing: number, date and time formats of
// the information panel, the path line's shortening and the window width.
#include <gtest/gtest.h>

#include "filedlg/internal.h"

using namespace filedlg;

namespace {

// Packs the fields as DOS does: date in the high word, time in the low. March 7, 1999 gives (19 <<
// 9) | (3 << 5) | 7 = 9831 as the date word. Nothing is range-checked, so the tables can pass
// month 13 or day 0; a value too wide for its field would spill into the next.
int32_t Packed(int year, int month, int day, int hour, int minute, int seconds2) {
    uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
    uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | seconds2);
    // The shift is done unsigned because years from 2044 on set the top bit; those values come out
    // negative.
    return static_cast<int32_t>((date << 16) | time);
}

}  // namespace

// Numbers are right-aligned in the width, but a longer one keeps all its digits: 123456 in width 5
// is not cut.
TEST(FormatNumber, Table) {
    struct Case {
        int32_t v;
        int width;
        const char* want;
    } cases[] = {
        {0, 10, "         0"},
        {1457664, 10, "   1457664"},
        {2147483647, 10, "2147483647"},
        {-1, 5, "   -1"},
        {65535, 5, "65535"},
        {123456, 5, "123456"},  // wider than the field
        {-2147483647 - 1, 10, "-2147483648"},
        {7, 0, "7"},
        {42, 2, "42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.v, c.width).Str(), c.want) << c.v << " width " << c.width;
}

// A month outside 1 to 12 turns into "---" and day 0 into "--", while the year is still printed.
// With every bit set the month is 15 and the day 31, hence "--- 31, 2107".
TEST(FormatDate, Table) {
    struct Case {
        int32_t packed;
        const char* want;
    } cases[] = {
        {Packed(1999, 3, 7, 0, 0, 0), "Mar  7, 1999"},
        {Packed(2026, 12, 31, 23, 59, 29), "Dec 31, 2026"},
        {Packed(1980, 1, 1, 0, 0, 0), "Jan  1, 1980"},
        {0, "--- --, 1980"},                             // no date at all
        {Packed(2107, 13, 0, 0, 0, 0), "--- --, 2107"},  // month out of range, day 0
        {Packed(2000, 0, 15, 0, 0, 0), "--- 15, 2000"},
        {static_cast<int32_t>(0xFFFFFFFF), "--- 31, 2107"},  // every bit set
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDate(c.packed).Str(), c.want) << std::hex << c.packed;
        // The dashed forms must fill the same 12 columns as a real date.
        EXPECT_EQ(FormatDate(c.packed).Length(), 12);
    }
}

TEST(FormatTime, Table) {
    struct Case {
        int hour, minute;
        const char* want;
    } cases[] = {
        {0, 0, "12:00a"},   {9, 5, " 9:05a"},  {11, 59, "11:59a"}, {12, 0, "12:00p"},
        {13, 45, " 1:45p"}, {23, 9, "11:09p"}, {10, 30, "10:30a"},
    };
    for (const Case& c : cases) {
        // The 17 stands for 34 seconds, which must not show in the text.
        int32_t packed = Packed(2000, 1, 1, c.hour, c.minute, 17);
        EXPECT_EQ(FormatTime(packed).Str(), c.want) << c.hour << ":" << c.minute;
        EXPECT_EQ(FormatTime(packed).Length(), 6);
    }
    // Zero is no date, yet as a time it is a valid midnight.
    EXPECT_EQ(FormatTime(0).Str(), "12:00a");
}

// Whole names go from the left, with ".." in their place, until the rest fits. For width 16,
// keeping WORK would take 20 characters, so it goes too and 15 remain.
TEST(ShortenPath, Table) {
    struct Case {
        const char* dir;
        int width;
        const char* want;  // before padding
    } cases[] = {
        {"C:\\", 38, "C:\\"},
        {"C:\\PROJECTS\\WORK\\SRC\\TOOLS", 16, "C:\\..\\SRC\\TOOLS"},
        {"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD", 38,  // exactly the width: whole
         "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD"},
        {"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDD\\E", 38,  // one more: shortened and marked
         "C:\\..\\BBBBBBBB\\CCCCCCCC\\DDDDDDD\\E"},
        {"C:\\A\\B\\C\\D\\E", 10, "C:\\..\\D\\E"},
        {"C:\\AAAAAAAA.AAA\\BBBBBBBB.BBB\\CCCCCCCC.CCC\\DDDDDDDD.DDD\\EEEEEEEE.EEE", 38,
         "C:\\..\\DDDDDDDD.DDD\\EEEEEEEE.EEE"},
        {"NOBACKSLASHATALL", 10, "NOBACKS"},           // no name to drop: cut from the right
        {"C:\\ABCDEFGHIJKLMNOP", 10, "C:\\..\\ABCD"},  // only the last name: ends, then cut
    };
    for (const Case& c : cases) {
        PString got = ShortenPath(c.dir, static_cast<int16_t>(c.width));
        std::string want = c.want;
        // Pads the expected text with blanks, so the comparison also checks that the result fills
        // the width exactly.
        want.resize(static_cast<size_t>(c.width), ' ');
        EXPECT_EQ(got.Str(), want) << c.dir << " in " << c.width;
    }
}

// The left and right margins on the 320-pixel screen differ by at most one: 61 and 61 for the 5 x
// 7 font, 9 and 10 for 8 x 8.
TEST(DialogWindowX, CentredForEachFont) {
    struct Case {
        int16_t w, h, x1, x2;
    } cases[] = {{5, 7, 61, 258}, {8, 8, 9, 309}, {6, 8, 44, 274}};
    for (const Case& c : cases) {
        int16_t x1 = 0, x2 = 0;
        DialogWindowX(c.w, c.h, x1, x2);
        EXPECT_EQ(x1, c.x1) << int(c.w) << "x" << int(c.h);
        EXPECT_EQ(x2, c.x2) << int(c.w) << "x" << int(c.h);
    }
}
