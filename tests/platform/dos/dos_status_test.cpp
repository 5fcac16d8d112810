// The status pass of a scan read by several threads: what a listing shows
// (attributes, times, sizes, symlinks followed or not, entries gone) is
// what one thread reads, whether the directory is read anew or its names
// come from a lookup just before; entries removed while a directory is
// read are left out, and the others keep the names they would have had
// without them; the frame rhythm still runs during a long pass.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_tree.h"
#include "platform/pc/frame.h"
#include "tests/platform/child.h"
#include "tests/support/hosttree.h"

namespace {

// Every entry a listing gives, with all it tells of it.
std::vector<std::string> FullListing(const char* pattern = "*.*") {
    std::vector<std::string> r;
    dos::SearchRec sr;
    for (uint16_t rc = dos::FindFirst(pattern, 0x3F, sr); rc == 0; rc = dos::FindNext(sr))
        r.push_back(sr.Name.Str() + " " + std::to_string(sr.Attr) + " " + std::to_string(sr.Time) + " " +
                    std::to_string(sr.Size));
    return r;
}

// Entries of every kind the status decides on, among enough plain files
// that the pass takes many chunks: directories, read-only and hidden
// entries, files of several sizes and times, symlinks followed (inside the
// drive) and not (outside, dangling, looping), files with two links, and
// long names that take aliases.
std::string MixedTree() {
    std::string d =
        "d drive/sub\nf drive/sub/inner.txt\nf drive/big.dat 0123456789\nz drive/sparse.bin 3000000000\n"
        "f drive/ro.txt x\nr drive/ro.txt\nd drive/rodir\nr drive/rodir\nf drive/.hidden h\nd drive/.hdir\n"
        "t drive/big.dat 1000000000\nt drive/sub 1300000000\np drive/fifo\n"
        "d outside\nf outside/secret.txt s\n"
        "l drive/tosub sub\nl drive/tobig big.dat\nl drive/toro ro.txt\nl drive/out ../outside\n"
        "l drive/outfile ../outside/secret.txt\nl drive/dangle nothing\nl drive/loop1 loop2\n"
        "l drive/loop2 loop1\n";
    for (int i = 0; i < 3000; ++i) {
        std::string n = std::to_string(i);
        d += i % 3 ? "f drive/f" + n + ".txt " + std::string(i % 7, 'x') + "\n"
                   : "f drive/a\\x20long\\x20name\\x20" + n + ".text\n";
        if (i % 3 && i % 37 < 2) d += "t drive/f" + n + ".txt " + std::to_string(1500000000 + 997 * i) + "\n";
    }
    return d;
}

void MakeOld(const std::string& dir) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

class DosStatus : public ::testing::Test {
protected:
    void TearDown() override {
        dos::SetStatusThreads(0, 0);
        frame::RemoveHost();
    }
};

struct Way {
    const char* name;
    int threads;
    size_t from;  // entries from which more than one thread is used
};
const Way Ways[] = {{"one thread", 1, 0}, {"two threads", 2, 1}, {"four threads", 4, 1}};

// The same listing by every way, read anew and after a lookup that read
// the names (the scan then reads only the status of its positions).
TEST_F(DosStatus, EveryThreadCountListsTheSame) {
    HostTree tree(MixedTree());
    ASSERT_EQ(link(tree.Path("drive/big.dat").c_str(), tree.Path("drive/sub/big.dat").c_str()), 0);
    ASSERT_EQ(link(tree.Path("drive/f1.txt").c_str(), tree.Path("drive/sub/f1.txt").c_str()), 0);
    std::vector<std::string> want;
    for (bool lookupFirst : {false, true}) {
        for (const Way& w : Ways) {
            dos::SetStatusThreads(w.threads, w.from);
            tree.MountFresh('C', "drive");
            MakeOld(tree.Path("drive"));  // so that the lookup's reading is taken
            uint64_t reads = dos::DirectoryReads;
            uint8_t attr;
            if (lookupFirst) {
                EXPECT_EQ(dos::GetFileAttr("NONE.DAT", attr), dos::ErrFileNotFound);
            }
            std::vector<std::string> got = FullListing();
            EXPECT_EQ(dos::DirectoryReads - reads, 1u) << w.name;
            if (want.empty()) {
                want = got;
                ASSERT_EQ(want.size(), 3000u + 16);
                continue;
            }
            EXPECT_EQ(got, want) << w.name << (lookupFirst ? ", after a lookup" : "");
        }
    }
    // What each kind of entry shows (name, attribute, size), and a symlink
    // followed shows its target's time.
    std::map<std::string, std::string> shown, times;
    for (const std::string& e : want) {
        std::istringstream in(e);
        std::string name, attr, time, size;
        in >> name >> attr >> time >> size;
        shown[name] = attr + " " + size;
        times[name] = time;
    }
    const std::pair<const char*, const char*> kinds[] = {
        {"SUB", "16 0"},    {"BIG.DAT", "32 10"},    {"SPARSE.BIN", "32 2147483647"},
        {"RO.TXT", "33 1"}, {"RODIR", "17 0"},       {"HIDDEN~1", "34 1"},
        {"HDIR~1", "18 0"}, {"FIFO", "4 0"},         {"TOSUB", "16 0"},
        {"TOBIG", "32 10"}, {"TORO", "33 1"},        {"OUT", "4 0"},
        {"OUTFILE", "4 0"}, {"DANGLE", "4 0"},       {"LOOP1", "4 0"},
        {"F1.TXT", "32 1"}, {"ALONGN~1.TEX", "32 0"}};
    for (const auto& [name, what] : kinds) EXPECT_EQ(shown[name], what) << name;
    EXPECT_EQ(times["TOBIG"], times["BIG.DAT"]);
    EXPECT_NE(times["BIG.DAT"], times["SUB"]);
}

std::vector<std::string> Victims() {
    std::vector<std::string> v;
    for (int i = 0; i < 3000; i += 9) v.push_back("a long name " + std::to_string(i) + ".text");
    return v;
}

// Entries removed while the directory is read (the frame rhythm's pump
// removes them when the first 1,024 names are read) are left out, and the
// long names that remain take the aliases they would have had if the
// removed ones had never been there: a new name is given its record only
// once its status is read.
TEST_F(DosStatus, EntriesRemovedWhileTheNamesAreReadTakeNoAlias) {
    static HostTree* tree;
    static int pumps;
    for (const Way& w : Ways) {
        HostTree t(MixedTree());
        tree = &t;
        pumps = 0;
        dos::SetStatusThreads(w.threads, w.from);
        t.MountFresh('C', "drive");
        frame::InstallHost({[] {},
                            [] {
                                if (++pumps != 2) return;  // the first is the search's own, as it starts
                                for (const std::string& v : Victims())
                                    ASSERT_EQ(unlink(tree->Path("drive/" + v).c_str()), 0);
                            },
                            [] {}, [](uint8_t) {}, [] { frame::RemoveHost(); }, [] { return true; }});
        std::vector<std::string> got = FullListing();
        frame::RemoveHost();
        ASSERT_GE(pumps, 2) << w.name;
        t.MountFresh('C', "drive");
        EXPECT_EQ(got, FullListing()) << w.name;  // as a reading of the tree without them
        EXPECT_EQ(got.size(), 3000u + 16 - Victims().size()) << w.name;
    }
}

// Entries removed after the lookup read their names (as the search starts)
// are left out; those removed while the pass runs (once 1,024 entries are
// done) are each listed as they were or left out; every other entry is
// listed as before.
TEST_F(DosStatus, EntriesRemovedBeforeOrDuringThePassAreLeftOut) {
    static HostTree* tree;
    static int pumps;
    auto fileOf = [](const std::string& e) {  // of the plain files fN.TXT: N % 3, else -1
        return e[0] == 'F' && std::isdigit(static_cast<unsigned char>(e[1])) ? std::stoi(e.substr(1)) % 3
                                                                             : -1;
    };
    for (const Way& w : Ways) {
        HostTree t(MixedTree());
        tree = &t;
        dos::SetStatusThreads(w.threads, w.from);
        t.MountFresh('C', "drive");
        std::vector<std::string> before = FullListing();
        t.MountFresh('C', "drive");
        MakeOld(t.Path("drive"));
        uint8_t attr;
        EXPECT_EQ(dos::GetFileAttr("NONE.DAT", attr), dos::ErrFileNotFound);  // reads the names
        pumps = 0;
        frame::InstallHost(
            {[] {},
             [] {
                 if (++pumps > 2) return;  // 1: the search starts; 2: 1,024 entries done
                 for (int i = pumps; i < 3000; i += 3)
                     ASSERT_EQ(unlink(tree->Path("drive/f" + std::to_string(i) + ".txt").c_str()), 0);
                 MakeOld(tree->Path("drive"));  // so that the lookup's names still serve
             },
             [] {}, [](uint8_t) {}, [] { frame::RemoveHost(); }, [] { return true; }});
        uint64_t reads = dos::DirectoryReads;
        std::vector<std::string> got = FullListing();
        frame::RemoveHost();
        ASSERT_GE(pumps, 2) << w.name;
        EXPECT_EQ(dos::DirectoryReads, reads) << w.name << ": the lookup's names serve the scan";
        std::set<std::string> had(before.begin(), before.end()), left(got.begin(), got.end());
        for (const std::string& e : before) {
            int f = fileOf(e);
            if (f == 1) {
                EXPECT_FALSE(left.count(e)) << w.name << ": " << e;
            } else if (f != 2) {
                EXPECT_TRUE(left.count(e)) << w.name << ": " << e;
            }
        }
        for (const std::string& e : got) EXPECT_TRUE(had.count(e)) << w.name << ": " << e;
    }
}

// A long status pass, by four threads over the names a lookup read, still
// lets the display show the screen every 1,024 entries.
TEST_F(DosStatus, ALongPassPumpsTheFrameRhythm) {
    static int pumps;
    HostTree tree;
    const int n = 6000;
    for (int i = 0; i < n; ++i) tree.Add("f e" + std::to_string(i));
    dos::SetStatusThreads(4, 1);
    tree.MountFresh();
    MakeOld(tree.Root());
    uint8_t attr;
    EXPECT_EQ(dos::GetFileAttr("NONE", attr), dos::ErrFileNotFound);
    uint64_t reads = dos::DirectoryReads, statuses = dos::StatusReads;
    frame::InstallHost(
        {[] {}, [] { ++pumps; }, [] {}, [](uint8_t) {}, [] { frame::RemoveHost(); }, [] { return true; }});
    pumps = 0;
    dos::SearchRec sr;
    ASSERT_EQ(dos::FindFirst("*.*", 0x27, sr), 0);
    frame::RemoveHost();
    EXPECT_EQ(dos::DirectoryReads, reads) << "the lookup's names serve the scan";
    EXPECT_EQ(dos::StatusReads - statuses, static_cast<uint64_t>(n))
        << "one status call an entry, counted once";
    EXPECT_GE(pumps, 1 + n / 1024);
}

// A child made by fork after a pass has none of the parent's helper
// threads: its own pass must not wait for them.
TEST_F(DosStatus, AChildMadeByForkListsWithoutTheParentsThreads) {
    HostTree tree;
    for (int i = 0; i < 4000; ++i) tree.Add("f e" + std::to_string(i));
    dos::SetStatusThreads(4, 1);
    tree.MountFresh();
    MakeOld(tree.Root());
    const std::vector<std::string> before = FullListing();
    ASSERT_EQ(before.size(), 4000u);
    testchild::Outcome o = testchild::Run([&] {
        alarm(30);  // a pass waiting for threads that are not there ends by the alarm
        dos::ForgetTables();
        std::exit(FullListing() == before ? 0 : 3);
    });
    EXPECT_EQ(o.exitCode, 0) << "signal " << o.signal;
}

}  // namespace
