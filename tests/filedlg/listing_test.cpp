// ReadDirectory on real temporary directories mounted as drive C: (every
// other drive removed): order, placeholder, counts, hidden entries, the
// volume label, and a directory larger than the heap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filedlg/internal.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_drives.h"
#include "platform/pc/heap.h"
#include "tests/support/scratch.h"

using namespace filedlg;
namespace fs = std::filesystem;

namespace {

std::string Trimmed(const NameText& n) {
    std::string s = n.Str();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (DirEntry* p = ListHead; p; p = p->Next) {
        EXPECT_EQ(p->Name.Length(), 13) << "names are padded to 13";
        names.push_back(Trimmed(p->Name));
    }
    return names;
}

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = scratch::MakeTempDir("fdlg-list-");
        heap::InitHeap(640);
        heap::SetNilOnFailure(true);
        FileDialogInit();
    }
    void TearDown() override {
        FreeList();
        dos::ResetDrives();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void File(const std::string& rel) {
        fs::create_directories(fs::path(root_ + "/" + rel).parent_path());
        std::ofstream(root_ + "/" + rel) << "x";
    }
    void Dir(const std::string& rel) { fs::create_directories(root_ + "/" + rel); }
    // Mounts the tree as C: and makes dir (a DOS path) current.
    // Files F0000.TXT, F0001.TXT, ...: count of them.
    void NumberedFiles(int count) {
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%04d.TXT", i);
            File(name);
        }
    }
    void Enter(const char* dir = "C:\\", const std::string& label = "") {
        dos::ResetDrives();
        dos::MountDrive('C', root_, label, false);
        ASSERT_EQ(dos::ChangeDir(dir), 0) << dir;
    }
    std::string root_;
};

}  // namespace

TEST_F(Listing, RootWithOnlyALabelIsThePlaceholder) {
    Enter("C:\\", "MYDISK");
    ReadDirectory("*.*");
    EXPECT_EQ(Names(), std::vector<std::string>{"<Empty Dir>"});
    EXPECT_EQ(ListHead->Attr, 0);
    EXPECT_EQ(ListHead->Size, 0);
    EXPECT_EQ(FilesFound, 0);
    EXPECT_EQ(FilesShown, 0);
    EXPECT_EQ(VolumeLabel.Str(), "MYDISK     ");
}

TEST_F(Listing, DirectoriesFirstWhateverThePattern) {
    Dir("DATA");
    Dir("ARCHIVE.OLD");
    File("B.TXT");
    File("AB.TXT");
    File("README");
    File("X_FILE.C");
    File("1ST.TXT");
    Enter();
    ReadDirectory("*.TXT");
    EXPECT_EQ(Names(), (std::vector<std::string>{"\\ARCHIVE.OLD", "\\DATA", "1st.txt", "Ab.txt", "B.txt"}));
    EXPECT_EQ(FilesFound, 5);
    EXPECT_EQ(FilesShown, 5);
    EXPECT_EQ(VolumeLabel.Str(), "           ");
    ReadDirectory("*.*");
    EXPECT_EQ(Names(), (std::vector<std::string>{"\\ARCHIVE.OLD", "\\DATA", "1st.txt", "Ab.txt", "B.txt",
                                                 "Readme", "X_file.c"}));
    EXPECT_EQ(ListTail->Prev->Next, ListTail);
}

TEST_F(Listing, SubdirectoryListsParentButNeverDot) {
    Dir("SUB/INNER");
    File("SUB/NOTES.DOC");
    Enter("C:\\SUB");
    ReadDirectory("*.TXT");
    EXPECT_EQ(Names(), (std::vector<std::string>{"\\..", "\\INNER"})) << "no placeholder: \\.. was found";
    EXPECT_EQ(FilesFound, 2);
    EXPECT_NE(ListHead->Attr & 0x10, 0);
}

TEST_F(Listing, HiddenEntriesAreListedWithTheirAttribute) {
    File(".secret");
    File("PLAIN.TXT");
    Enter();
    ReadDirectory("*.*");
    ASSERT_EQ(FilesFound, 2);
    int hidden = 0;
    for (DirEntry* p = ListHead; p; p = p->Next) hidden += (p->Attr & 0x02) ? 1 : 0;
    EXPECT_EQ(hidden, 1);
}

TEST_F(Listing, PatternDosRefusesListsOnlyDirectories) {
    Dir("DATA");
    File("A.TXT");
    Enter();
    ReadDirectory("A|B.TXT");
    EXPECT_EQ(Names(), std::vector<std::string>{"\\DATA"});
}

TEST_F(Listing, VolumeLabelLongerThanEightLosesTheDot) {
    Enter("C:\\", "MYDISKLABEL");
    ReadDirectory("*.*");
    EXPECT_EQ(VolumeLabel.Str(), "MYDISKLABEL");
    Enter("C:\\", "EIGHTCHR");
    ReadDirectory("*.*");
    EXPECT_EQ(VolumeLabel.Str(), "EIGHTCHR   ");
}

TEST_F(Listing, LargerThanTheHeapShowsTheFirstEntries) {
    constexpr int Count = 300;
    NumberedFiles(Count);
    Enter();
    heap::InitHeap(4);
    heap::SetNilOnFailure(true);
    FileDialogInit();
    ReadDirectory("*.*");
    EXPECT_EQ(FilesFound, Count);
    EXPECT_GT(FilesShown, 0);
    EXPECT_LT(FilesShown, Count);
    std::vector<std::string> names = Names();
    ASSERT_EQ(static_cast<int>(names.size()), FilesShown);
    for (int i = 0; i < FilesShown; ++i) {
        char want[16];
        std::snprintf(want, sizeof want, "F%04d.txt", i);
        EXPECT_EQ(names[static_cast<size_t>(i)], want);
    }
    // A second read releases the first one completely.
    ReadDirectory("*.*");
    EXPECT_EQ(static_cast<int>(Names().size()), FilesShown);
    FreeList();
    EXPECT_EQ(heap::BlocksInUse(), 0);
}

// With a reserve, a read that runs out of heap stops early enough to leave
// the reserve free in one block, and keeps no block of its own; without
// room even for the reserve it stores nothing.
TEST_F(Listing, AFullReadLeavesTheReserveInOneBlock) {
    constexpr int Count = 3000;  // far more than 64 KiB of nodes
    constexpr uint32_t Reserve = 10000;
    NumberedFiles(Count);
    Enter();
    struct Outcome {
        uint16_t shown;
        int32_t largest;
    };
    auto read = [&](uint32_t reserve) {
        heap::InitHeap(64);
        heap::SetNilOnFailure(true);
        FileDialogInit();
        ReadReserve = reserve;
        ReadDirectory("*.*");
        Outcome o{FilesShown, heap::MaxAvail()};
        EXPECT_EQ(FilesFound, Count);
        EXPECT_EQ(heap::BlocksInUse(), FilesShown) << "nothing but the nodes is kept";
        FreeList();
        return o;
    };
    Outcome without = read(0), with = read(Reserve);
    EXPECT_LT(without.largest, static_cast<int32_t>(Reserve)) << "a read without a reserve fills the heap";
    EXPECT_GE(with.largest, static_cast<int32_t>(Reserve));
    EXPECT_LT(with.largest, static_cast<int32_t>(Reserve + sizeof(DirEntry) + heap::Granule))
        << "no more is held back than the reserve";
    EXPECT_LT(with.shown, without.shown);
    EXPECT_GT(with.shown, 0);

    // Too little heap for the reserve itself: no node at all, not even the placeholder.
    heap::InitHeap(8);
    heap::SetNilOnFailure(true);
    FileDialogInit();
    ReadReserve = 9000;
    ReadDirectory("*.*");
    EXPECT_EQ(ListHead, nullptr);
    EXPECT_EQ(FilesShown, 0);
    EXPECT_EQ(FilesFound, Count);
    EXPECT_EQ(heap::BlocksInUse(), 0);
    ReadReserve = 0;
}

TEST_F(Listing, NoRoomEvenForThePlaceholder) {
    File("A.TXT");
    Enter();
    heap::InitHeap(1);
    heap::SetNilOnFailure(true);
    FileDialogInit();
    // Fill the heap so that no node fits.
    std::vector<void*> hog;
    while (void* p = heap::GetMem(16)) hog.push_back(p);
    ReadDirectory("*.*");
    EXPECT_EQ(ListHead, nullptr);
    EXPECT_EQ(FilesFound, 1);
    EXPECT_EQ(FilesShown, 0);
    for (void* p : hog) heap::FreeMem(p, 16);
}

// More entries than a 16-bit count holds: FilesFound stops at 65,535 rather
// than wrapping round to a small number.
TEST_F(Listing, MatchedCountStopsAt65535) {
    constexpr int Count = 65540;
    for (int i = 0; i < Count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/F%05d.TXT", i);
        std::ofstream(root_ + name);
    }
    Enter();
    heap::InitHeap(1);  // a few nodes only: the count is the point
    heap::SetNilOnFailure(true);
    FileDialogInit();
    ReadDirectory("*.*");
    EXPECT_EQ(FilesFound, 65535);
    EXPECT_LT(FilesShown, 100);
}

// A filter lets through only the files whose long names match one of its
// globs, together with the pattern; directories are listed whatever it
// says, and the counts leave out what it hides. With it off, everything
// the pattern finds is back.
TEST_F(Listing, FilterOverLongNames) {
    Dir("Photos.jpeg");  // a directory, never filtered
    File("Holiday Photo.JPEG");
    File("scan.png");
    File("notes.tar.gz");
    File("notes.txt");
    File("README");
    Enter();
    ASSERT_TRUE(AddFilterGlob("*.jpeg"));
    ASSERT_TRUE(AddFilterGlob("*.PNG"));
    FilterOn = true;
    ReadDirectory("*.*");
    EXPECT_EQ(Names(), (std::vector<std::string>{"\\PHOTOS~1.JPE", "Holida~1.jpe", "Scan.png"}));
    EXPECT_EQ(FilesFound, 3);
    ReadDirectory("S*.*");
    EXPECT_EQ(Names(), (std::vector<std::string>{"\\PHOTOS~1.JPE", "Scan.png"})) << "and the pattern";
    FreeFilter();
    ASSERT_TRUE(AddFilterGlob("*.tar.gz"));
    FilterOn = true;
    ReadDirectory("*.*");
    EXPECT_EQ(Names(), (std::vector<std::string>{"\\PHOTOS~1.JPE", "Notest~1.gz"}))
        << "what no DOS pattern can say";
    FilterOn = false;
    ReadDirectory("*.*");
    EXPECT_EQ(FilesFound, 6);
    FreeFilter();
}

// Choosing a directory lists directories only, whatever the pattern.
TEST_F(Listing, DirectoryDialogListsNoFiles) {
    Dir("SUB/INNER");
    File("SUB/A.TXT");
    Enter("C:\\SUB");
    DlgKind = DialogKind::Directory;
    ReadDirectory("*.*");
    EXPECT_EQ(Names(), (std::vector<std::string>{"\\..", "\\INNER"}));
    EXPECT_EQ(FilesFound, 2);
    Enter("C:\\SUB\\INNER");
    ReadDirectory("*.*");
    EXPECT_EQ(Names(), std::vector<std::string>{"\\.."});
    DlgKind = DialogKind::Open;
}
