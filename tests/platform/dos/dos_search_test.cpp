// Directory searches on temporary host trees: order, attribute masks, the
// volume label, entry attributes, sizes and times, DOS names and aliases for
// hostile host names and their stability, and when a scan is reused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_tree.h"
#include "platform/dos/host_drives.h"
#include "platform/pc/frame.h"
#include "tests/support/hosttree.h"

namespace {

struct Found {
    std::string name;
    uint8_t attr;
    int32_t size;
    int32_t time;
};

std::vector<Found> Search(const char* pattern, uint8_t mask) {
    std::vector<Found> r;
    dos::SearchRec sr;
    for (uint16_t rc = dos::FindFirst(pattern, mask, sr); rc == 0; rc = dos::FindNext(sr))
        r.push_back({sr.Name.Str(), sr.Attr, sr.Size, sr.Time});
    return r;
}

std::string Names(const std::vector<Found>& v) {
    std::string s;
    for (const Found& f : v) s += (s.empty() ? "" : " ") + f.name;
    return s;
}

const Found* Entry(const std::vector<Found>& v, const std::string& name) {
    for (const Found& f : v)
        if (f.name == name) return &f;
    return nullptr;
}

TEST(DosSearch, EntriesComeInDosNameOrderWithDotsBelowTheRoot) {
    HostTree tree("f b.txt\nf ab.txt\nf Zeta\nd sub\nf sub/x.c\nf !first\n");
    tree.MountFresh();
    EXPECT_EQ(Names(Search("*.*", 0x3F)), "!FIRST AB.TXT B.TXT SUB ZETA");
    ASSERT_EQ(dos::ChangeDir("SUB"), 0);
    EXPECT_EQ(Names(Search("*.*", 0x3F)), ". .. X.C");
    EXPECT_EQ(Names(Search("*.*", 0x27)), "X.C");
    EXPECT_EQ(Names(Search("C:\\*.TXT", 0x27)), "AB.TXT B.TXT");
    EXPECT_EQ(Names(Search("..\\B*", 0x27)), "");
    EXPECT_EQ(Names(Search("..\\B*.*", 0x27)), "B.TXT");
}

// Every length of a DOS name, with and without an extension, characters on
// both sides of the dot's code and above 127: the names and their lengths
// must be the same in the search that sorts a new reading and in one that
// takes the last scan's order, and zero padded to 12 bytes in both.
TEST(DosSearch, NamesOfEveryLengthComeOutWholeAndZeroPadded) {
    const char* hosts[] = {"a",         "ab",       "abc.d",      "abcd.ef",      "abcde.fgh",    "abcdef",
                           "abcdefg.h", "abcdefgh", "abcdefgh.i", "abcdefg.ij",   "abcdefgh.ijk", "x!.y",
                           "x.!",       "x-",       "x",          "\xc3\xa9.txt", "z.z"};
    std::string layout;
    for (const char* h : hosts) layout += std::string("f ") + h + "\n";
    HostTree tree(layout);
    tree.MountFresh();
    std::vector<std::string> want;
    for (const char* h : hosts) {
        std::string n;
        ASSERT_TRUE(dos::PlainDosName(h, n)) << h;
        want.push_back(n);
    }
    std::sort(want.begin(), want.end());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::string> got;
        dos::SearchRec sr;
        for (uint16_t rc = dos::FindFirst("*.*", 0x27, sr); rc == 0; rc = dos::FindNext(sr)) {
            got.push_back(sr.Name.Str());
            for (int i = sr.Name.Len; i < 12; ++i)
                EXPECT_EQ(sr.Name.Ch[i], 0) << sr.Name.Str() << " byte " << i;
        }
        EXPECT_EQ(got, want);
        uint8_t attr;
        dos::GetFileAttr("A", attr);  // another DOS call: the next search reads again, in the same order
    }
}

TEST(DosSearch, AttributeMasksSelectEntries) {
    HostTree tree("f plain\nf .hidden\nd dir\nd .hdir\np fifo\nf ro\nr ro\n");
    tree.MountFresh('C', "", "MYDISKLABEL");
    struct Case {
        uint8_t mask;
        const char* names;
    };
    const Case cases[] = {
        {0x00, "PLAIN RO"},
        {0x01, "PLAIN RO"},  // read-only files are normal files
        {0x02, "HIDDEN~1 PLAIN RO"},
        {0x04, "FIFO PLAIN RO"},
        {0x10, "DIR PLAIN RO"},  // a hidden directory needs both bits
        {0x12, "DIR HDIR~1 HIDDEN~1 PLAIN RO"},
        {0x27, "FIFO HIDDEN~1 PLAIN RO"},
        {0x3F, "MYDISKLA.BEL DIR FIFO HDIR~1 HIDDEN~1 PLAIN RO"},
        {0x08, "MYDISKLA.BEL"},
    };
    for (const Case& c : cases) EXPECT_EQ(Names(Search("*.*", c.mask)), c.names) << "mask " << int(c.mask);
    std::vector<Found> all = Search("*.*", 0x3F);
    struct AttrCase {
        const char* name;
        uint8_t attr;
    };
    const AttrCase attrs[] = {
        {"MYDISKLA.BEL", 0x08}, {"DIR", 0x10},   {"FIFO", 0x04}, {"HDIR~1", 0x12},
        {"HIDDEN~1", 0x22},     {"PLAIN", 0x20}, {"RO", 0x21},
    };
    for (const AttrCase& a : attrs) {
        const Found* f = Entry(all, a.name);
        ASSERT_NE(f, nullptr) << a.name;
        EXPECT_EQ(f->attr, a.attr) << a.name;
    }
}

TEST(DosSearch, VolumeLabelOnlyInTheRootAsDosStoresIt) {
    HostTree tree("d sub\n");
    tree.MountFresh('C', "", "SHORT");
    tree.MountAlso('D', "", "");
    EXPECT_EQ(Names(Search("\\*.*", 0x08)), "SHORT");
    EXPECT_EQ(Names(Search("D:\\*.*", 0x08)), "");
    ASSERT_EQ(dos::ChangeDir("SUB"), 0);
    EXPECT_EQ(Names(Search("*.*", 0x08)), "");
    EXPECT_EQ(Names(Search("\\*.*", 0x08)), "SHORT");
}

// The label's date is its directory's, not the day of the mount.
TEST(DosSearch, TheVolumeLabelIsDatedLikeItsDirectory) {
    HostTree tree("d disk\nt disk 1000000000\n");  // 9 September 2001, 01:46:40 UTC
    tree.MountFresh('C', "disk", "DATED");
    std::vector<Found> v = Search("\\*.*", 0x08);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].time, dos::PackTime(1000000000));
}

TEST(DosSearch, SizesAndTimesAreClampedToWhatDosHolds) {
    // 1979, 1980-01-01 00:00:00 UTC + 1 day, far future.
    HostTree tree(
        "f old\nt old 288000000\nf new\nt new 315662400\nf future\nt future 7258118400\nz big 3000000000\n"
        "f five 12345\n");
    tree.MountFresh();
    std::vector<Found> v = Search("*.*", 0x27);
    const int32_t minimum = (1 << 21) | (1 << 16);  // 1980-01-01 00:00:00
    ASSERT_NE(Entry(v, "OLD"), nullptr);
    EXPECT_EQ(Entry(v, "OLD")->time, minimum);
    uint32_t t = static_cast<uint32_t>(Entry(v, "NEW")->time);
    EXPECT_EQ(t >> 25, 0u);         // 1980
    EXPECT_EQ((t >> 21) & 15, 1u);  // January
    uint32_t f = static_cast<uint32_t>(Entry(v, "FUTURE")->time);
    EXPECT_EQ(f >> 25, 127u);  // 2107, the last year DOS holds
    EXPECT_EQ(Entry(v, "BIG")->size, 2147483647);
    EXPECT_EQ(Entry(v, "FIVE")->size, 5);
}

// The packed time comes from a cache of quarter-hour spans; it must agree
// with the host's local time everywhere, across days, years and any
// change-over of the local zone.
TEST(DosSearch, PackedTimesAgreeWithLocalTime) {
    for (time_t t = 315532800; t < 4102444800; t += 7777 * 97 + 13) {
        struct tm lt {};
        ASSERT_NE(localtime_r(&t, &lt), nullptr);
        if (lt.tm_year + 1900 < 1980 || lt.tm_year + 1900 > 2107) continue;
        uint32_t want =
            (static_cast<uint32_t>(lt.tm_year - 80) << 25) | (static_cast<uint32_t>(lt.tm_mon + 1) << 21) |
            (static_cast<uint32_t>(lt.tm_mday) << 16) | (static_cast<uint32_t>(lt.tm_hour) << 11) |
            (static_cast<uint32_t>(lt.tm_min) << 5) | static_cast<uint32_t>(lt.tm_sec / 2);
        ASSERT_EQ(static_cast<uint32_t>(dos::PackTime(t)), want) << "time " << t;
    }
    const uint32_t first = (1u << 21) | (1u << 16),
                   last = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    for (time_t t : {std::numeric_limits<time_t>::min(), time_t{-1}, time_t{0}})
        EXPECT_EQ(static_cast<uint32_t>(dos::PackTime(t)), first) << t;
    for (time_t t : {std::numeric_limits<time_t>::max(), time_t{1} << 40, time_t{4354819200} + 86400 * 3})
        EXPECT_EQ(static_cast<uint32_t>(dos::PackTime(t)), last) << t;
}

// The status of a large directory is read on several threads, each with
// its own memo of packed times: every thread must pack exactly as the host's
// local time has it, through the change-overs of a zone with summer time
// (a zone written as a rule, so that no zone file is needed).
TEST(DosSearch, PackedTimesAgreeOnEveryThreadAcrossChangeOvers) {
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    auto want = [](time_t t) {
        struct tm lt {};
        localtime_r(&t, &lt);
        return (static_cast<uint32_t>(lt.tm_year - 80) << 25) | (static_cast<uint32_t>(lt.tm_mon + 1) << 21) |
               (static_cast<uint32_t>(lt.tm_mday) << 16) | (static_cast<uint32_t>(lt.tm_hour) << 11) |
               (static_cast<uint32_t>(lt.tm_min) << 5) | static_cast<uint32_t>(lt.tm_sec / 2);
    };
    // Two hours either side of each change-over of 2021..2024 (UTC: the last
    // Sunday of March and of October, 01:00), in steps that visit every
    // second's parity, with the times of the other threads interleaved.
    std::vector<time_t> changes = {1616893200, 1635642000, 1648342800, 1667091600,
                                   1679792400, 1698541200, 1711846800, 1729990800};
    constexpr int Threads = 4;
    int wrong[Threads] = {};
    std::vector<std::thread> pool;
    for (int k = 0; k < Threads; ++k)
        pool.emplace_back([&, k] {
            for (int round = 0; round < 3; ++round)
                for (time_t c : changes)
                    for (time_t t = c - 7200 + k; t < c + 7200; t += 7 * Threads + round)
                        wrong[k] += static_cast<uint32_t>(dos::PackTime(t)) != want(t);
        });
    for (std::thread& t : pool) t.join();
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    for (int k = 0; k < Threads; ++k) EXPECT_EQ(wrong[k], 0) << "thread " << k;
}

// The dates at the edges of what DOS holds, in local time: the first and
// last moments, the days either side, leap days (2100 is no leap year), and
// the last year's first day, which must not be taken for its last.
TEST(DosSearch, BoundaryDatesPackExactly) {
    struct Case {
        int year, month, day, hour, min, sec;
        int pYear, pMonth, pDay, pHour, pMin, pSec;  // the packed fields; seconds as held (even)
    };
    const Case cases[] = {
        {1979, 12, 31, 23, 59, 59, 1980, 1, 1, 0, 0, 0},  // before DOS: its first moment
        {1980, 1, 1, 0, 0, 0, 1980, 1, 1, 0, 0, 0},
        {1980, 1, 1, 0, 0, 1, 1980, 1, 1, 0, 0, 0},  // two-second steps
        {1980, 1, 2, 0, 0, 3, 1980, 1, 2, 0, 0, 2},
        {1980, 2, 29, 12, 0, 0, 1980, 2, 29, 12, 0, 0},
        {1980, 12, 31, 23, 59, 59, 1980, 12, 31, 23, 59, 58},
        {2000, 2, 29, 6, 30, 0, 2000, 2, 29, 6, 30, 0},
        {2099, 12, 31, 23, 59, 58, 2099, 12, 31, 23, 59, 58},
        {2100, 1, 1, 0, 0, 0, 2100, 1, 1, 0, 0, 0},
        {2100, 2, 28, 12, 0, 0, 2100, 2, 28, 12, 0, 0},
        {2100, 2, 29, 12, 0, 0, 2100, 3, 1, 12, 0, 0},  // no leap day in 2100
        {2104, 2, 29, 12, 0, 0, 2104, 2, 29, 12, 0, 0},
        {2106, 12, 31, 23, 59, 59, 2106, 12, 31, 23, 59, 58},
        {2107, 1, 1, 0, 0, 0, 2107, 1, 1, 0, 0, 0},
        {2107, 6, 15, 12, 34, 56, 2107, 6, 15, 12, 34, 56},
        {2107, 12, 31, 23, 59, 58, 2107, 12, 31, 23, 59, 58},
        {2107, 12, 31, 23, 59, 59, 2107, 12, 31, 23, 59, 58},
        {2108, 1, 1, 0, 0, 0, 2107, 12, 31, 23, 59, 58},  // after DOS: its last moment
        {2200, 7, 1, 12, 0, 0, 2107, 12, 31, 23, 59, 58},
    };
    for (const Case& c : cases) {
        struct tm lt {};
        lt.tm_year = c.year - 1900;
        lt.tm_mon = c.month - 1;
        lt.tm_mday = c.day;
        lt.tm_hour = c.hour;
        lt.tm_min = c.min;
        lt.tm_sec = c.sec;
        lt.tm_isdst = -1;
        const time_t t = mktime(&lt);
        const uint32_t want = (static_cast<uint32_t>(c.pYear - 1980) << 25) |
                              (static_cast<uint32_t>(c.pMonth) << 21) |
                              (static_cast<uint32_t>(c.pDay) << 16) | (static_cast<uint32_t>(c.pHour) << 11) |
                              (static_cast<uint32_t>(c.pMin) << 5) | static_cast<uint32_t>(c.pSec / 2);
        EXPECT_EQ(static_cast<uint32_t>(dos::PackTime(t)), want)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.min << ":" << c.sec;
    }
}

TEST(DosSearch, HostileNamesGetDistinctDosNames) {
    HostTree tree(
        "f readme.txt\nf README.TXT\nf ReadMe.txt\n"
        "f a\\x20b.txt\nf trail.\nf ...\nf .profile\nf back\\\\slash\nf co:lon\nf st*r\nf qu?st\n"
        "f bad\\xff\\xfe\nf \\x01ctl\nf caf\\xc3\\xa9\n"
        "f " +
        std::string(255, 'n') + "\n");
    tree.MountFresh();
    std::vector<Found> v = Search("*.*", 0x27);
    ASSERT_EQ(v.size(), 15u) << Names(v);
    std::set<std::string> names;
    for (const Found& f : v) {
        names.insert(f.name);
        std::string canon;
        EXPECT_LE(f.name.size(), 12u) << f.name;
        EXPECT_TRUE(f.name.find_first_of(" :\\*?") == std::string::npos) << f.name;
    }
    EXPECT_EQ(names.size(), v.size()) << "two entries share a name: " << Names(v);
    // The host name already in DOS form keeps it; the others get aliases.
    EXPECT_NE(Entry(v, "README.TXT"), nullptr);
    EXPECT_NE(Entry(v, "README~1.TXT"), nullptr);
    EXPECT_NE(Entry(v, "README~2.TXT"), nullptr);
    EXPECT_NE(Entry(v, "CAF\x82"), nullptr);
    // Each DOS name acts on its own host entry.
    std::set<std::string> hosts;
    for (const Found& f : v) {
        std::string host = dos::HostPathOf(PString(f.name));
        EXPECT_TRUE(hosts.insert(host).second) << f.name << " names " << host << " as well";
        EXPECT_EQ(host.rfind(tree.Root() + "/", 0), 0u) << f.name;
        uint8_t attr = 0;
        EXPECT_EQ(dos::GetFileAttr(PString(f.name), attr), 0) << f.name;
    }
    EXPECT_EQ(dos::HostPathOf("README.TXT"), tree.Path("README.TXT"));
    EXPECT_EQ(dos::HostPathOf("readme.txt"), tree.Path("README.TXT"));  // lookups ignore case
    // Aliases go out in byte order of the host names, whatever readdir says.
    EXPECT_EQ(dos::DeleteFile("readme~1.txt"), 0);
    EXPECT_FALSE(tree.Exists("ReadMe.txt"));
    EXPECT_TRUE(tree.Exists("readme.txt"));
    EXPECT_TRUE(tree.Exists("README.TXT"));
}

TEST(DosSearch, AliasesStayWithTheirEntryAndAreNeverReused) {
    HostTree tree("f long\\x20name\\x20one.txt\nf long\\x20name\\x20two.txt\n");
    tree.MountFresh();
    std::string one = dos::HostPathOf("LONGNA~1.TXT");
    std::string two = dos::HostPathOf("LONGNA~2.TXT");
    ASSERT_EQ(one, tree.Path("long name one.txt"));
    ASSERT_EQ(two, tree.Path("long name two.txt"));
    // The first vanishes, a third appears: the third never takes ~1.
    ASSERT_EQ(unlink(one.c_str()), 0);
    tree.Add("f long\\x20name\\x20three.txt");
    EXPECT_EQ(Names(Search("*.*", 0x27)), "LONGNA~2.TXT LONGNA~3.TXT");
    uint8_t attr;
    EXPECT_EQ(dos::GetFileAttr("LONGNA~1.TXT", attr), dos::ErrFileNotFound);
    EXPECT_EQ(dos::DeleteFile("LONGNA~1.TXT"), dos::ErrFileNotFound);
    EXPECT_EQ(dos::HostPathOf("LONGNA~3.TXT"), tree.Path("long name three.txt"));
    EXPECT_EQ(dos::HostPathOf("LONGNA~2.TXT"), two);
}

TEST(DosSearch, ThousandsOfAliasesInOneDirectory) {
    HostTree tree;
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        std::string p = tree.Path("a long shared prefix " + std::to_string(i) + ".text");
        FILE* f = fopen(p.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    tree.MountFresh();
    std::vector<Found> v = Search("*.*", 0x27);
    ASSERT_EQ(v.size(), static_cast<size_t>(n));
    std::set<std::string> names;
    for (const Found& f : v) names.insert(f.name);
    EXPECT_EQ(names.size(), v.size());
    EXPECT_NE(names.count("ALONGS~1.TEX"), 0u);
    EXPECT_NE(names.count("ALO~3000.TEX"), 0u);
    for (size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i - 1].name, v[i].name);
}

int Pumps = 0;  // the display's pumps seen by the recording display below

// A long directory read lets the display show the screen meanwhile: the
// search pumps the frame rhythm as it starts, every so many entries while it
// reads, and at every further entry, as a monitor keeps showing the screen
// while the program waits for the disk.
TEST(DosSearch, ALongReadLetsTheDisplayShowTheScreen) {
    HostTree tree;
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        FILE* f = fopen(tree.Path("entry" + std::to_string(i)).c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    tree.MountFresh();
    frame::InstallHost(
        {[] {}, [] { ++Pumps; }, [] {}, [](uint8_t) {}, [] { frame::RemoveHost(); }, [] { return true; }});
    Pumps = 0;
    dos::SearchRec sr;
    ASSERT_EQ(dos::FindFirst("*.*", 0x27, sr), 0);
    int atFirst = Pumps;
    int more = 0;
    while (dos::FindNext(sr) == 0) ++more;
    frame::RemoveHost();
    EXPECT_EQ(more, n - 1);
    EXPECT_GE(atFirst, 1 + n / 1024) << "once as the search starts, then every 1,024 entries read";
    EXPECT_EQ(Pumps - atFirst, more + 1) << "once at every further call";
}

TEST(DosSearch, SymlinksAreFollowedOnlyInsideTheDrive) {
    HostTree tree(
        "d drive/dir\nf drive/file.txt hello\nd outside\nf outside/secret.txt\n"
        "l drive/todir dir\nl drive/tofile file.txt\nl drive/out ../outside\nl drive/outfile "
        "../outside/secret.txt\n"
        "l drive/dangle nothing\nl drive/loop1 loop2\nl drive/loop2 loop1\nl drive/abs /\n");
    tree.MountFresh('C', "drive");
    std::vector<Found> v = Search("*.*", 0x3F);
    struct Case {
        const char* name;
        uint8_t attr;
    };
    const Case cases[] = {
        {"TODIR", 0x10},  {"TOFILE", 0x20}, {"OUT", 0x04},   {"OUTFILE", 0x04},
        {"DANGLE", 0x04}, {"LOOP1", 0x04},  {"LOOP2", 0x04}, {"ABS", 0x04},
    };
    for (const Case& c : cases) {
        const Found* f = Entry(v, c.name);
        ASSERT_NE(f, nullptr) << c.name << " in " << Names(v);
        EXPECT_EQ(f->attr, c.attr) << c.name;
    }
    EXPECT_EQ(Entry(v, "TOFILE")->size, 5);
    EXPECT_EQ(dos::ChangeDir("OUT"), dos::ErrPathNotFound);
    EXPECT_EQ(dos::ChangeDir("ABS"), dos::ErrPathNotFound);
    EXPECT_EQ(Names(Search("OUT\\*.*", 0x3F)), "");
    uint16_t h;
    EXPECT_EQ(dos::OpenRead("OUTFILE", h), dos::ErrAccessDenied);
    EXPECT_EQ(dos::OpenRead("LOOP1", h), dos::ErrAccessDenied);
    ASSERT_EQ(dos::ChangeDir("TODIR"), 0);
    PString cur;
    dos::GetCurrentDir(0, cur);
    EXPECT_EQ(cur.Str(), "C:\\TODIR");
    // Delete acts on the link, never on what it points to.
    ASSERT_EQ(dos::ChangeDir("\\"), 0);
    EXPECT_EQ(dos::DeleteFile("OUTFILE"), 0);
    EXPECT_TRUE(tree.Exists("outside/secret.txt"));
    EXPECT_FALSE(tree.Exists("drive/outfile"));
    EXPECT_EQ(dos::DeleteFile("TOFILE"), 0);
    EXPECT_TRUE(tree.Exists("drive/file.txt"));
    EXPECT_EQ(dos::RemoveDir("TODIR"), dos::ErrAccessDenied);
    EXPECT_TRUE(tree.Exists("drive/dir"));
}

TEST(DosSearch, ScanIsSharedByTheTwoPassesAndRefreshedAfterAChange) {
    HostTree tree("f one.txt\n");
    tree.MountFresh();
    EXPECT_EQ(Names(Search("*.*", 0x3F)), "ONE.TXT");
    // Another program writes between two searches: a new find-first sees it.
    tree.Add("f two.txt");
    EXPECT_EQ(Names(Search("*.*", 0x27)), "ONE.TXT TWO.TXT");
    // A file that grows without a change to the directory is seen by the
    // search after the pair.
    EXPECT_EQ(Names(Search("*.*", 0x3F)), "ONE.TXT TWO.TXT");
    FILE* f = fopen(tree.Path("one.txt").c_str(), "w");
    fputs("grown", f);
    fclose(f);
    std::vector<Found> second = Search("*.*", 0x27);  // the pair's second pass may reuse
    std::vector<Found> next = Search("*.*", 0x3F);
    EXPECT_EQ(Entry(next, "ONE.TXT")->size, 5);
    // A change made through DOS is seen at once.
    Search("*.*", 0x3F);
    ASSERT_EQ(dos::DeleteFile("TWO.TXT"), 0);
    EXPECT_EQ(Names(Search("*.*", 0x27)), "ONE.TXT");
}

// A repeated scan recognises unchanged entries by their place in the host's
// order; names changed or swapped by another program must still come out
// under the right DOS names, with the right sizes.
TEST(DosSearch, RepeatedScansFollowRenamesByOthers) {
    HostTree tree("f a.txt 1\nf b.txt 22\nf c.txt 333\n");
    tree.MountFresh();
    auto sizes = [] {
        std::string r;
        for (const Found& f : Search("*.*", 0x27)) r += f.name + "=" + std::to_string(f.size) + " ";
        return r;
    };
    EXPECT_EQ(sizes(), "A.TXT=1 B.TXT=2 C.TXT=3 ");
    EXPECT_EQ(sizes(), "A.TXT=1 B.TXT=2 C.TXT=3 ");
    ASSERT_EQ(rename(tree.Path("a.txt").c_str(), tree.Path("tmp").c_str()), 0);
    ASSERT_EQ(rename(tree.Path("c.txt").c_str(), tree.Path("a.txt").c_str()), 0);
    ASSERT_EQ(rename(tree.Path("tmp").c_str(), tree.Path("c.txt").c_str()), 0);
    EXPECT_EQ(sizes(), "A.TXT=3 B.TXT=2 C.TXT=1 ");
    ASSERT_EQ(rename(tree.Path("b.txt").c_str(), tree.Path("d.txt").c_str()), 0);  // same inode, new name
    EXPECT_EQ(sizes(), "A.TXT=3 C.TXT=1 D.TXT=2 ");
}

// A repeated scan packs each entry's time anew (through PackTime's memo); a
// time changed by another program (the directory itself unchanged) must
// show on the next scan, and a search still open keeps the entries it
// started with while the directory is read again.
TEST(DosSearch, RepeatedScansShowNewTimesAndOpenSearchesKeepTheirEntries) {
    HostTree tree("f a.txt\nt a.txt 400000000\nf b.txt\nt b.txt 500000000\nf c.txt\nt c.txt 600000000\n");
    tree.MountFresh();
    auto times = [] {
        std::string r;
        for (const Found& f : Search("*.*", 0x27)) r += f.name + "=" + std::to_string(f.time) + " ";
        return r;
    };
    auto want = [](time_t a, time_t b, time_t c) {
        return "A.TXT=" + std::to_string(dos::PackTime(a)) + " B.TXT=" + std::to_string(dos::PackTime(b)) +
               " C.TXT=" + std::to_string(dos::PackTime(c)) + " ";
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(times(), want(400000000, 500000000, 600000000)) << "read " << i;
    tree.Add("t b.txt 700000000");
    times();  // may still be served by the scan made before
    EXPECT_EQ(times(), want(400000000, 700000000, 600000000));
    tree.Add("t a.txt 800000000\nt c.txt 400000000");
    times();
    EXPECT_EQ(times(), want(800000000, 700000000, 400000000));

    // An open search holds its scan; later scans must not write into it.
    dos::SearchRec held;
    ASSERT_EQ(dos::FindFirst("*.*", 0x27, held), 0);
    EXPECT_EQ(held.Name.Str(), "A.TXT");
    tree.Add("f aa.txt\nt b.txt 900000000");
    for (int i = 0; i < 4; ++i) Search("*.*", 0x27);
    EXPECT_EQ(Names(Search("*.*", 0x27)), "A.TXT AA.TXT B.TXT C.TXT");
    std::string rest;
    while (dos::FindNext(held) == 0) rest += held.Name.Str() + "=" + std::to_string(held.Time) + " ";
    EXPECT_EQ(rest, "B.TXT=" + std::to_string(dos::PackTime(700000000)) +
                        " C.TXT=" + std::to_string(dos::PackTime(400000000)) + " ");
}

// A search names its entries by their records: while it is held, the
// table's records may move (more of them made, the table compacted),
// entries may be renamed through DOS and the directory read again, and the
// search must still give the names, times and sizes it started with, each
// name of every length written out whole and zero padded.
TEST(DosSearch, AHeldSearchKeepsItsNamesWhileTheTableMoves) {
    std::string text;
    const char* bases[] = {"a", "bb", "ccc", "dddd", "eeeee", "ffffff", "ggggggg", "hhhhhhhh"};
    const char* exts[] = {"", ".x", ".yy", ".zzz"};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) {
            std::string n = std::string(bases[i]) + exts[j];
            text += "f " + n + " " + std::string(i + j, 'q') + "\nt " + n + " " +
                    std::to_string(400000000 + 86400 * (i * 4 + j)) + "\n";
        }
    for (int i = 0; i < 300; ++i) text += "f long\\x20name\\x20" + std::to_string(i) + ".text\n";
    HostTree tree(text);
    tree.MountFresh();
    const std::vector<Found> all = Search("*.*", 0x37);
    ASSERT_EQ(all.size(), 332u);
    dos::SearchRec held;
    ASSERT_EQ(dos::FindFirst("*.*", 0x37, held), 0);
    std::vector<Found> got = {{held.Name.Str(), held.Attr, held.Size, held.Time}};
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(dos::FindNext(held), 0);
            got.push_back({held.Name.Str(), held.Attr, held.Size, held.Time});
            for (int b = held.Name.Len; b < 12; ++b) ASSERT_EQ(held.Name.Ch[b], 0) << held.Name.Str();
        }
        // Renames through DOS of entries not reached yet, names new to the
        // table, a reading of the changed directory, a compaction.
        std::string from = all[330 - round].name, to = "NEW" + std::to_string(round) + ".TXT";
        ASSERT_EQ(dos::RenameFile(PString(from), PString(to)), 0) << from;
        for (int i = 0; i < 200; ++i)
            tree.Add("f more" + std::to_string(round) + "\\x20" + std::to_string(i) + ".text");
        Search("*.*", 0x37);
        Search("*.*", 0x37);
        if (round == 1) dos::CompactTables();
    }
    while (dos::FindNext(held) == 0) got.push_back({held.Name.Str(), held.Attr, held.Size, held.Time});
    ASSERT_EQ(got.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(got[i].name, all[i].name) << i;
        EXPECT_EQ(got[i].size, all[i].size) << all[i].name;
        EXPECT_EQ(got[i].time, all[i].time) << all[i].name;
        EXPECT_EQ(got[i].attr, all[i].attr) << all[i].name;
    }
    EXPECT_NE(Entry(Search("*.*", 0x37), "NEW2.TXT"), nullptr);
}

// A directory read again in the same order takes the order of its last
// scan instead of sorting again: the names and their order must be the
// sorted ones, the times the new ones, whether the last scan is refilled
// in place or a search still holds it (then the new scan is made beside
// it, in its order, and the search keeps its own times).
TEST(DosSearch, ScansInTheSameOrderKeepTheOrderAndShowNewTimes) {
    std::string text = "d sub\n";
    for (int i = 0; i < 150; ++i)
        text += "f sub/n" + std::to_string(i * 7919 % 1000) + ".txt\nf sub/long\\x20name\\x20" +
                std::to_string(i) + ".text\n";
    HostTree tree(text);
    tree.MountFresh();
    auto listing = [] {
        std::vector<Found> v = Search("SUB\\*.*", 0x37);
        std::string names, times;
        for (const Found& f : v) {
            names += f.name + " ";
            times += std::to_string(f.time) + " ";
        }
        return std::make_pair(names, times);
    };
    const auto first = listing();
    std::vector<Found> sorted = Search("SUB\\*.*", 0x37);
    ASSERT_EQ(sorted.size(), 302u);
    ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](const Found& a, const Found& b) { return a.name < b.name; }));
    dos::SearchRec held;
    ASSERT_EQ(dos::FindFirst("SUB\\*.*", 0x37, held), 0);
    const int32_t heldTime = Entry(sorted, "N0.TXT")->time;
    for (int round = 0; round < 3; ++round) {
        // Times changed by another program: the directory's own time stays.
        time_t t = 500000000 + 86400 * round;
        tree.Add("t sub/n0.txt " + std::to_string(t) + "\nt sub/long\\x20name\\x2099.text " +
                 std::to_string(t + 2));
        for (int i = 0; i < 3; ++i) {
            auto now = listing();
            EXPECT_EQ(now.first, first.first) << round << " " << i;
        }
        std::vector<Found> v = Search("SUB\\*.*", 0x37);
        ASSERT_NE(Entry(v, "N0.TXT"), nullptr);
        EXPECT_EQ(Entry(v, "N0.TXT")->time, dos::PackTime(t)) << round;
        EXPECT_NE(Entry(v, "LONGNA~9.TEX"), nullptr);
    }
    std::vector<std::string> rest;
    while (dos::FindNext(held) == 0) {
        rest.push_back(held.Name.Str());
        if (held.Name.Str() == "N0.TXT") {
            EXPECT_EQ(held.Time, heldTime);
        }
    }
    ASSERT_EQ(rest.size(), 301u);
    for (size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(rest[i], sorted[i + 1].name);
}

// Overlapping drives read one host directory once as a root and once as a
// subdirectory: the dot entries belong to the second view only.
TEST(DosSearch, OverlappingDrivesShareNamesButNotDotEntries) {
    HostTree tree("d top/inner\nf top/inner/x.txt\n");
    tree.MountFresh('C', "top");
    tree.MountAlso('D', "top/inner");
    EXPECT_EQ(Names(Search("D:\\*.*", 0x3F)), "X.TXT");
    EXPECT_EQ(Names(Search("C:\\INNER\\*.*", 0x3F)), ". .. X.TXT");
    EXPECT_EQ(Names(Search("D:\\*.*", 0x3F)), "X.TXT");
}

TEST(DosSearch, FailingSearches) {
    HostTree tree("f a.txt\n");
    tree.MountFresh();
    dos::SearchRec sr;
    EXPECT_EQ(dos::FindFirst("*.XYZ", 0x27, sr), dos::ErrNoMoreFiles);
    EXPECT_EQ(dos::FindFirst("NOWHERE\\*.*", 0x27, sr), dos::ErrPathNotFound);
    EXPECT_EQ(dos::FindFirst("A*\\*.*", 0x27, sr), dos::ErrPathNotFound);  // wildcards in the last part only
    EXPECT_NE(dos::FindFirst("A|B", 0x27, sr), 0);
    EXPECT_EQ(dos::FindFirst("Q:*.*", 0x27, sr), dos::ErrInvalidDrive);
    sr.Search = 12345;
    EXPECT_EQ(dos::FindNext(sr), dos::ErrNoMoreFiles);
    // A search ended once stays ended.
    ASSERT_EQ(dos::FindFirst("*.*", 0x27, sr), 0);
    EXPECT_EQ(dos::FindNext(sr), dos::ErrNoMoreFiles);
    EXPECT_EQ(dos::FindNext(sr), dos::ErrNoMoreFiles);
}

}  // namespace
