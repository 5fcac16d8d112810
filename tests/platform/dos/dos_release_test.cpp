// Released name tables: a table dropped whole and made again by a first
// reading gives every entry the name it had, whatever order the host gives
// them in; tables a first reading could not make again, or that a search or
// a drive's current directory needs, are never released; a directory
// changed while released gets the names of a first look; and the calls
// themselves keep the tables of directories left behind within the cache.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_tree.h"
#include "platform/dos/host_drives.h"
#include "tests/support/hosttree.h"

namespace {

// Restores the cache the program runs with when a test ends.
struct CacheOf {
    explicit CacheOf(size_t records) { dos::SetTableCache(records); }
    ~CacheOf() { dos::SetTableCache(dos::TableCacheRecords); }
};

// A whole listing of dir (a DOS directory, "" for the current one), each
// name with the host entry it names, relative to the tree.
std::string NamesOf(const HostTree& tree, const std::string& dir) {
    std::string out, prefix = dir.empty() ? "" : dir + "\\";
    dos::SearchRec sr;
    for (uint16_t rc = dos::FindFirst(PString(prefix + "*.*"), 0x3F, sr); rc == 0; rc = dos::FindNext(sr)) {
        std::string name = sr.Name.Str();
        if (name == "." || name == "..") continue;
        std::string host = dos::HostPathOf(PString(prefix + name));
        if (host.compare(0, tree.Root().size(), tree.Root()) == 0) host = host.substr(tree.Root().size());
        out += name + "=" + host + " ";
    }
    return out;
}

struct TimeOf {
    struct timespec At[2];
};

TimeOf MtimeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return TimeOf{{{0, UTIME_OMIT}, st.st_mtim}};
}

void PutMtime(const std::string& path, const TimeOf& t) {
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), t.At, 0), 0) << path;
}

// [SECTION] the same names after a release

// Names that meet: the aliases of one stem, past the cut at ~10; case
// variants of one name; aliases that meet plain names holding "~"; bytes
// that are not UTF-8 and code page 437. After each release the entries are
// made again in the reverse order (same names, so the same set): the host
// then gives another order, and the names must not follow it.
TEST(DosRelease, ATableMadeAgainGivesEveryEntryItsName) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;  // in sub/, in the notation of HostTree
    };
    std::vector<std::string> stem;
    for (int i = 0; i < 14; ++i) stem.push_back("f long\\x20name\\x20" + std::to_string(i) + ".txt");
    stem.push_back("d long\\x20name\\x20dir");
    const Case cases[] = {
        {"aliases of one stem", stem},
        {"case collisions", {"f README.TXT", "f ReadMe.txt", "f readme.txt", "f rEADME.txt", "f readme"}},
        {"aliases meet plain names with a tilde",
         {"f LONGFI~1.TXT", "f longfi~3.txt", "f long\\x20file\\x20a.txt", "f long\\x20file\\x20b.txt",
          "f long\\x20file\\x20c.txt", "f LONGF~10.TXT", "f longf\\x20+.txt"}},
        {"bytes that are not UTF-8",
         {"f bad\\xff1", "f bad\\xfe1", "f caf\\xc3\\xa9.txt", "f CAF\\xc3\\x89.TXT", "f .hidden",
          "f trail."}},
    };
    for (const Case& c : cases) {
        std::string description = "d sub\n";
        for (const std::string& e : c.entries) description += e.substr(0, 2) + "sub/" + e.substr(2) + "\n";
        HostTree tree(description);
        tree.MountFresh();
        std::string before = NamesOf(tree, "SUB");
        uint64_t remadeOther = dos::TablesRemadeOther;
        for (int round = 0; round < 2; ++round) {
            uint64_t released = dos::TablesReleased;
            dos::ReleaseTables();
            EXPECT_EQ(dos::TablesReleased - released, 1u) << c.name << ": the root's table is kept";
            std::vector<std::string> again = c.entries;
            std::reverse(again.begin(), again.end());
            for (const std::string& e : again) {
                std::string path = tree.Path("sub/" + e.substr(2));
                ASSERT_EQ(e[0] == 'd' ? rmdir(path.c_str()) : unlink(path.c_str()), 0) << path;
            }
            for (const std::string& e : again) tree.Add(e.substr(0, 2) + "sub/" + e.substr(2));
            EXPECT_EQ(NamesOf(tree, "SUB"), before) << c.name << ", round " << round;
        }
        EXPECT_EQ(dos::TablesRemadeOther, remadeOther) << c.name << ": the stub saw the same names";
    }
}

// [SECTION] tables kept

// What keeps a table: a record no first reading would make (a name claimed
// by a rename or a make-directory, an alias kept for an entry removed
// through DOS, a record added by a later reading even when the directory's
// time is put back), an open search, a change by another program, and a
// drive's current directory with every directory above it, on any drive.
TEST(DosRelease, TablesAFirstReadingWouldNotMakeAgainAreKept) {
    struct Case {
        const char* name;
        std::function<void(HostTree&)> act;
        int released;  // of the tables of SUB and SUB\DEEP
    };
    const Case cases[] = {
        {"nothing holds them", [](HostTree&) {}, 2},
        {"a rename", [](HostTree&) { EXPECT_EQ(dos::RenameFile("SUB\\A.TXT", "SUB\\B.TXT"), 0); }, 1},
        {"a rename into another directory",
         [](HostTree&) { EXPECT_EQ(dos::RenameFile("SUB\\A.TXT", "SUB\\DEEP\\B.TXT"), 0); }, 0},
        {"a directory made", [](HostTree&) { EXPECT_EQ(dos::MakeDir("SUB\\NEW"), 0); }, 1},
        {"a file deleted, the time put back",
         [](HostTree& t) {
             TimeOf was = MtimeOf(t.Path("sub"));
             EXPECT_EQ(dos::DeleteFile("SUB\\LONGNA~1.TXT"), 0);
             PutMtime(t.Path("sub"), was);
         },
         1},
        {"a plain name taken from a vanished entry",
         [](HostTree& t) {
             ASSERT_EQ(unlink(t.Path("sub/a.txt").c_str()), 0);
             EXPECT_EQ(dos::MakeDir("SUB\\A.TXT"), 0);
         },
         1},
        {"a name a later reading added, the time put back",
         [](HostTree& t) {
             TimeOf was = MtimeOf(t.Path("sub"));
             t.Add("f sub/c.txt");
             PutMtime(t.Path("sub"), was);
             uint8_t attr;
             EXPECT_EQ(dos::GetFileAttr("SUB\\C.TXT", attr), 0);
         },
         1},
        {"an entry removed by another program",
         [](HostTree& t) { ASSERT_EQ(unlink(t.Path("sub/a.txt").c_str()), 0); }, 1},
        {"an open search",
         [](HostTree&) {
             dos::SearchRec sr;
             EXPECT_EQ(dos::FindFirst("SUB\\*.*", 0x3F, sr), 0);
         },
         1},
        {"the current directory", [](HostTree&) { EXPECT_EQ(dos::ChangeDir("SUB"), 0); }, 1},
        {"a directory above the current one", [](HostTree&) { EXPECT_EQ(dos::ChangeDir("SUB\\DEEP"), 0); },
         0},
        {"the current directory of another drive",
         [](HostTree& t) {
             t.MountAlso('D');
             EXPECT_EQ(dos::ChangeDir("D:\\SUB\\DEEP"), 0);
             dos::SelectDrive(2);
         },
         0},
    };
    for (const Case& c : cases) {
        HostTree tree("f sub/a.txt\nf sub/long\\x20name.txt\nf sub/deep/x.txt\n");
        // Changed long ago: a change now gives the directory another time,
        // however coarse the host's clock.
        PutMtime(tree.Path("sub"), TimeOf{{{0, UTIME_OMIT}, {1600000000, 0}}});
        tree.MountFresh();
        NamesOf(tree, "SUB");
        NamesOf(tree, "SUB\\DEEP");
        c.act(tree);
        uint64_t released = dos::TablesReleased;
        dos::ReleaseTables();
        EXPECT_EQ(dos::TablesReleased - released, static_cast<uint64_t>(c.released)) << c.name;
    }
}

// An open search keeps its directory's table only while it runs, even when
// the table's last scan is a later one no search holds: once it has ended,
// the table goes, and the names come back the same.
TEST(DosRelease, ASearchHoldsItsTableUntilItEnds) {
    HostTree tree("f sub/a.txt\nf sub/long\\x20name.txt\nf sub/long\\x20name\\x202.txt\n");
    tree.MountFresh();
    std::string before = NamesOf(tree, "SUB");
    dos::SearchRec sr;
    ASSERT_EQ(dos::FindFirst("SUB\\*.TXT", 0x3F, sr), 0);
    dos::GetCurrentDrive();  // the next listing may not share the open search's scan
    EXPECT_EQ(NamesOf(tree, "SUB"), before);
    uint64_t released = dos::TablesReleased;
    dos::ReleaseTables();
    EXPECT_EQ(dos::TablesReleased, released);
    PString longName;
    ASSERT_EQ(dos::FindLongName(sr, longName), 0);
    EXPECT_EQ(longName.Str(), "a.txt");
    while (dos::FindNext(sr) == 0) {
    }
    dos::ReleaseTables();
    EXPECT_EQ(dos::TablesReleased - released, 1u);
    EXPECT_EQ(NamesOf(tree, "SUB"), before);
}

// [SECTION] a directory changed while released

// Its names are those of a first look, the one case where an alias may
// differ from before: with the first entry gone, the second takes ~1. A
// table kept (only compacted) keeps ~2 for it, and ~1 names nothing.
TEST(DosRelease, ADirectoryChangedWhileReleasedGetsTheNamesOfAFirstLook) {
    for (bool release : {true, false}) {
        HostTree tree(
            "f sub/long\\x20name\\x20a.txt\nf sub/long\\x20name\\x20b.txt\nf sub/long\\x20name\\x20c.txt\n");
        tree.MountFresh();
        EXPECT_EQ(NamesOf(tree, "SUB"),
                  "LONGNA~1.TXT=/sub/long name a.txt LONGNA~2.TXT=/sub/long name b.txt "
                  "LONGNA~3.TXT=/sub/long name c.txt ");
        uint64_t remadeOther = dos::TablesRemadeOther;
        if (release)
            dos::ReleaseTables();
        else
            dos::CompactTables();
        ASSERT_EQ(unlink(tree.Path("sub/long name a.txt").c_str()), 0);
        EXPECT_EQ(NamesOf(tree, "SUB"),
                  release ? "LONGNA~1.TXT=/sub/long name b.txt LONGNA~2.TXT=/sub/long name c.txt "
                          : "LONGNA~2.TXT=/sub/long name b.txt LONGNA~3.TXT=/sub/long name c.txt ")
            << release;
        EXPECT_EQ(dos::HostPathOf("SUB\\LONGNA~3.TXT").empty(), release);
        EXPECT_EQ(dos::TablesRemadeOther - remadeOther, release ? 1u : 0u);
    }
}

// [SECTION] the bound

// Walking directories one after the other, as the dialog does (change to
// it, list it): the tables other than the one in use (and the root's, which
// a drive keeps) never hold more records than the cache, and a directory
// entered again lists under the names it had.
TEST(DosRelease, TheCallsKeepTablesLeftBehindWithinTheCache) {
    constexpr int Dirs = 6, Entries = 8;
    std::string description;
    for (int d = 0; d < Dirs; ++d)
        for (int i = 0; i < Entries; ++i)
            description += "f w" + std::to_string(d) + "/long\\x20name\\x20" + std::to_string(i) + ".txt\n";
    HostTree tree(description);
    tree.MountFresh();
    constexpr size_t Weight = Entries + dos::TableWeight;  // what one directory's table counts as
    CacheOf cache(2 * Weight);
    std::vector<std::string> first(Dirs);
    uint64_t released = dos::TablesReleased;
    for (int pass = 0; pass < 2; ++pass) {
        for (int d = 0; d < Dirs; ++d) {
            ASSERT_EQ(dos::ChangeDir(PString("\\W" + std::to_string(d))), 0);
            std::string names = NamesOf(tree, "");
            if (pass == 0)
                first[d] = names;
            else
                EXPECT_EQ(names, first[d]) << "W" << d;
            dos::GetCurrentDrive();  // a call after the listing: the bound is kept at each call's start
            size_t root = Dirs + dos::TableWeight;
            EXPECT_LE(dos::TableRecordsHeld(), Weight + root + 2 * Weight) << "W" << d;
        }
    }
    EXPECT_GE(dos::TablesReleased - released, static_cast<uint64_t>(2 * Dirs - 3));
}

// [SECTION] against a run that never releases

std::string RandomName(std::mt19937& rng, const std::vector<std::string>& seen) {
    static const char* const fixed[] = {"NEW.TXT",      "NEW",          "A.TXT", "README.TXT",
                                        "LONGNA~1.TXT", "LONGNA~9.TXT", "X",     "..",
                                        "*.*",          "D0",           "D1",    "D2"};
    if (!seen.empty() && rng() % 3) return seen[rng() % seen.size()];
    return fixed[rng() % std::size(fixed)];
}

// One run of random DOS calls over a tree of hostile names; every answer,
// in order (host paths relative to the tree).
std::vector<std::string> RandomRun(uint32_t seed, bool releasing) {
    std::mt19937 names(seed);
    std::string description;
    for (int d = 0; d < 3; ++d) {
        description += "d d" + std::to_string(d) + "/sub\n";
        for (int i = 0; i < 25; ++i) {
            static const char* const stems[] = {
                "long\\x20name\\x20", "LongName", "readme", "README", "longna~", "bad\\xff", "caf\\xc3\\xa9"};
            static const char* const exts[] = {".txt", ".TXT", ".text", "", ".t"};
            description += "f d" + std::to_string(d) + "/" + stems[names() % std::size(stems)] +
                           std::to_string(names() % 12) + exts[names() % std::size(exts)] + "\n";
        }
    }
    HostTree tree(description);
    tree.MountFresh();
    CacheOf cache(releasing ? 0 : SIZE_MAX);
    std::mt19937 rng(seed * 7919u);
    std::vector<std::string> answers, seen;
    auto rel = [&](const std::string& host) {
        return host.compare(0, tree.Root().size(), tree.Root()) == 0 ? host.substr(tree.Root().size()) : host;
    };
    for (int step = 0; step < 400; ++step) {
        std::string dir = rng() % 4 ? "\\D" + std::to_string(rng() % 3) : "";
        if (rng() % 5 == 0) dir += "\\SUB";
        std::string path = dir + "\\" + RandomName(rng, seen);
        std::string a = std::to_string(step) + ": ";
        unsigned op = rng() % 16;
        if (op >= 7 && op <= 9 && rng() % 4) op = 11;  // changes are rare: each keeps its table for good
        switch (op) {
            case 0:
            case 1:
                a += "cd " + path + " " + std::to_string(dos::ChangeDir(PString(rng() % 2 ? dir : path)));
                break;
            case 2:
            case 3:
            case 4:
            case 5:
            case 6: {
                dos::SearchRec sr;
                bool whole = rng() % 12 != 0;  // now and then a search left open
                for (uint16_t rc = dos::FindFirst(PString(dir + "\\*.*"), 0x3F, sr); rc == 0;
                     rc = whole ? dos::FindNext(sr) : 1) {
                    a += sr.Name.Str() + " ";
                    if (sr.Name.Str() != "." && sr.Name.Str() != "..") seen.push_back(sr.Name.Str());
                }
                break;
            }
            case 7:
                a += "md " + path + " " + std::to_string(dos::MakeDir(PString(path)));
                break;
            case 8:
                a += "ren " + path + " " +
                     std::to_string(
                         dos::RenameFile(PString(path), PString(dir + "\\" + RandomName(rng, seen))));
                break;
            case 9:
                a += "del " + path + " " + std::to_string(dos::DeleteFile(PString(path)));
                break;
            case 10: {
                PString cur;
                dos::GetCurrentDir(0, cur);
                a += "pwd " + cur.Str();
                break;
            }
            default:
                a += "host " + path + " " + rel(dos::HostPathOf(PString(path)));
                break;
        }
        if (rng() % 8 == 0 && releasing) dos::ReleaseTables();
        answers.push_back(a);
    }
    return answers;
}

TEST(DosRelease, RandomCallsAnswerAsInARunThatNeverReleases) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        uint64_t released = dos::TablesReleased;
        std::vector<std::string> kept = RandomRun(seed, false);
        ASSERT_EQ(dos::TablesReleased, released);
        std::vector<std::string> releasing = RandomRun(seed, true);
        // Seven directories, each released and made again a few times.
        EXPECT_GT(dos::TablesReleased - released, 15u) << "seed " << seed << ": the run released little";
        ASSERT_EQ(kept.size(), releasing.size());
        for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(releasing[i], kept[i]) << "seed " << seed;
    }
}

}  // namespace
