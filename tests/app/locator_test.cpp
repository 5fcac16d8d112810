// The resource locator on temporary trees: the order of the candidates,
// the program's directory with and without its backslash, directories and
// volume labels passed over, the 79-character result and the 255-character
// search string; last, the data directory of an installed copy beside the
// program's.
#include "app/locator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/host_drives.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "tests/support/scratch.h"

namespace {

using app::LocateFile;
using app::ProgramDir;

// Drive C: is a temporary tree with C:\WORK current.
class LocatorTest : public ::testing::Test {
protected:
    scratch::TempDir tree;
    void SetUp() override {
        tree.MakeDir("work");
        tree.MakeDir("prog");
        dos::ResetDrives();
        dos::MountDrive('C', tree.path, "", false);
        ASSERT_EQ(dos::ChangeDir("C:\\WORK"), 0);
        ProgramDir = "C:\\PROG\\";
    }
    void TearDown() override {
        dos::ResetDrives();
        ProgramDir = "";
    }
    // LocateFile on name: the result and the name afterwards.
    std::pair<bool, std::string> Locate(const std::string& name) {
        PString n = std::string_view(name);
        bool found = LocateFile(n);
        return {found, n.Str()};
    }
};

using Found = std::pair<bool, std::string>;

TEST_F(LocatorTest, TheNameAsPassedComesFirst) {
    tree.Write("work/font.dat", "x");
    tree.Write("prog/font.dat", "x");
    EXPECT_EQ(Locate("font.dat"), Found(true, "font.dat")) << "unchanged when found as passed";
    EXPECT_EQ(Locate("C:\\PROG\\FONT.DAT"), Found(true, "C:\\PROG\\FONT.DAT"));
}

TEST_F(LocatorTest, TheProgramsDirectoryComesNext) {
    tree.Write("prog/font.dat", "x");
    EXPECT_EQ(Locate("FONT.DAT"), Found(true, "C:\\PROG\\FONT.DAT")) << "no doubled backslash";
    ProgramDir = "C:";  // a directory that ends with a colon: the current directory of C:
    tree.Write("work/other.dat", "x");
    EXPECT_EQ(Locate("..\\WORK\\OTHER.DAT"), Found(true, "..\\WORK\\OTHER.DAT"));
}

TEST_F(LocatorTest, AnEmptyProgramDirectoryMeansTheRoot) {
    ProgramDir = "";
    tree.Write("font.dat", "x");
    EXPECT_EQ(Locate("FONT.DAT"), Found(true, "\\FONT.DAT"));
}

TEST_F(LocatorTest, DirectoriesAreSkippedReadOnlyFilesAccepted) {
    tree.MakeDir("work/font.dat");
    tree.Write("prog/font.dat/inner", "x");  // a directory in the program's directory too
    tree.Write("fdialog/font.dat", "x");     // C:\FDIALOG, in the built-in list
    chmod((tree / "fdialog/font.dat").c_str(), 0444);
    bool listed = false;
    for (const char* d : app::ResourceSearchList) listed |= std::string(d) == "C:\\FDIALOG";
    if (!listed) GTEST_SKIP() << "this build's search list has no C:\\FDIALOG";
    EXPECT_EQ(Locate("FONT.DAT"), Found(true, "C:\\FDIALOG\\FONT.DAT"));
}

// A candidate that has attributes but would not open (a symlink that
// dangles or leads out of the drive, a FIFO) is passed over like a
// directory, and the search goes on to the real file.
TEST_F(LocatorTest, OnlyWhatTheDriveWouldOpenIsFound) {
    struct Case {
        const char* host;  // in C:\WORK, the first candidate
        const char* link;  // its target, "" for a FIFO
        const char* dos;
    };
    const Case cases[] = {
        {"dangle.dat", "nowhere", "DANGLE.DAT"},
        {"out.dat", "/etc/passwd", "OUT.DAT"},  // a file, but out of the drive
        {"up.dat", "../../prog/up.dat", "UP.DAT"},
        {"fifo.dat", "", "FIFO.DAT"},
    };
    for (const Case& c : cases) {
        const std::string in = tree / (std::string("work/") + c.host);
        if (*c.link)
            ASSERT_EQ(symlink(c.link, in.c_str()), 0) << c.host;
        else
            ASSERT_EQ(mkfifo(in.c_str(), 0644), 0) << c.host;
        tree.Write(std::string("prog/") + c.host, "x");
        EXPECT_EQ(Locate(c.dos), Found(true, std::string("C:\\PROG\\") + c.dos)) << c.host;
    }
}

TEST_F(LocatorTest, NotFoundLeavesTheNameAlone) {
    EXPECT_EQ(Locate("NOFONT.DAT"), Found(false, "NOFONT.DAT"));
    tree.MakeDir("prog/nofont.dat");
    EXPECT_EQ(Locate("NOFONT.DAT"), Found(false, "NOFONT.DAT"));
    EXPECT_EQ(Locate(""), Found(false, ""));
}

TEST_F(LocatorTest, ResultsAreCutTo79Characters) {
    // A program directory of 66 characters and a relative name that leads
    // back into it: the candidate found is 86 characters long.
    std::string host, dos = "C:\\";
    for (int i = 0; i < 7; ++i) host += "dddddddd/", dos += "DDDDDDDD\\";
    tree.Write(host + "font.dat", "x");
    ProgramDir = std::string_view(dos);
    ASSERT_EQ(ProgramDir.Length(), 66);
    const std::string name = "..\\DDDDDDDD\\FONT.DAT";
    const Found r = Locate(name);
    EXPECT_TRUE(r.first);
    EXPECT_EQ(r.second, (dos + name).substr(0, 79));
}

// The last built-in directory lies beyond 255 characters once ProgramDir is
// long enough, and is then never searched.
TEST_F(LocatorTest, ALongProgramDirectoryCutsTheListShort) {
    const std::string last = app::ResourceSearchList[app::ResourceDirCount - 1];
    if (last.rfind("C:\\", 0) != 0) GTEST_SKIP() << "the last built-in directory is not on C:";
    size_t listLength = 0;
    for (const char* d : app::ResourceSearchList) listLength += std::string(d).size() + 1;
    if (listLength + 3 > 255) GTEST_SKIP() << "the list alone is longer than the search string";
    tree.Write(last.substr(3) + "/font.dat", "x");
    const Found viaList(true, last + "\\FONT.DAT");
    EXPECT_EQ(Locate("FONT.DAT"), viaList);
    std::string longDir = "C:\\";
    while (longDir.size() < 66) longDir += "D\\";
    ProgramDir = std::string_view(longDir);
    // The last entry no longer fits whole (its ";" aside).
    ASSERT_GT(ProgramDir.Length() + 2 + listLength, 255u);
    EXPECT_EQ(Locate("FONT.DAT"), Found(false, "FONT.DAT"));
}

// An installed copy: the program in PREFIX\BIN, its data in
// PREFIX\SHARE\FDIALOG, found from the program's directory after everything
// else, for any prefix; never from a root or from no directory, and never
// under a name the 79-character result would cut.
TEST_F(LocatorTest, AnInstalledCopyFindsItsDataBesideItsDirectory) {
    if (std::string(app::DataDirFromProgram) != "..\\SHARE\\FDIALOG")
        GTEST_SKIP() << "this build installs its data elsewhere: " << app::DataDirFromProgram;
    const std::string d8 = "DDDDDDDD\\", d8host = "dddddddd/";
    std::string deep = "C:\\", deepHost;  // 57 characters: the result is 79 long
    for (int i = 0; i < 6; ++i) deep += d8, deepHost += d8host;
    const struct {
        std::string programDir, fileAt;  // the host file under C:, "" for none
        Found found;
    } cases[] = {
        {"C:\\P\\BIN\\", "p/share/fdialog/font.dat", {true, "C:\\P\\SHARE\\FDIALOG\\FONT.DAT"}},
        {"C:\\P\\Q\\BIN\\", "p/q/share/fdialog/font.dat", {true, "C:\\P\\Q\\SHARE\\FDIALOG\\FONT.DAT"}},
        {"C:\\BIN\\", "share/fdialog/font.dat", {true, "C:\\SHARE\\FDIALOG\\FONT.DAT"}},
        // The program's own directory is a drive's root: nothing above it.
        {"C:\\", "share/fdialog/font.dat", {false, "FONT.DAT"}},
        // No directory, or only a drive: not taken against the current one.
        {"", "share/fdialog/font.dat", {false, "FONT.DAT"}},
        {"C:", "share/fdialog/font.dat", {false, "FONT.DAT"}},
        {"C:", "work/share/fdialog/font.dat", {false, "FONT.DAT"}},
        {deep + "BIN\\", deepHost + "share/fdialog/font.dat", {true, deep + "SHARE\\FDIALOG\\FONT.DAT"}},
        {deep + "E\\BIN\\", deepHost + "e/share/fdialog/font.dat", {false, "FONT.DAT"}},  // 81
    };
    for (const auto& c : cases) {
        scratch::TempDir t;
        t.MakeDir("work");
        t.Write(c.fileAt, "x");
        dos::ResetDrives();
        dos::MountDrive('C', t.path, "", false);
        ASSERT_EQ(dos::ChangeDir("C:\\WORK"), 0);
        ProgramDir = std::string_view(c.programDir);
        EXPECT_EQ(Locate("FONT.DAT"), c.found) << "program in " << c.programDir << ", file at " << c.fileAt;
    }
}

// Everything the search string finds comes first: the program's directory
// and the built-in list before the installed data directory.
TEST_F(LocatorTest, TheInstalledDataDirectoryComesLast) {
    if (std::string(app::DataDirFromProgram) != "..\\SHARE\\FDIALOG")
        GTEST_SKIP() << "this build installs its data elsewhere: " << app::DataDirFromProgram;
    ProgramDir = "C:\\P\\BIN\\";
    tree.Write("p/share/fdialog/font.dat", "x");
    tree.Write("p/bin/font.dat", "x");
    EXPECT_EQ(Locate("FONT.DAT"), Found(true, "C:\\P\\BIN\\FONT.DAT"));
    bool listed = false;
    for (const char* d : app::ResourceSearchList) listed |= std::string(d) == "C:\\FDIALOG";
    if (!listed) GTEST_SKIP() << "this build's search list has no C:\\FDIALOG";
    tree.Write("p/share/fdialog/other.dat", "x");
    tree.Write("fdialog/other.dat", "x");
    EXPECT_EQ(Locate("OTHER.DAT"), Found(true, "C:\\FDIALOG\\OTHER.DAT"));
}

TEST(LocatorInit, TheProgramsDirectoryFromArgumentZero) {
    const std::string deep = "C:\\" + std::string(70, 'D') + "\\FDIALOG.EXE";
    const struct {
        std::string path, dir;
    } cases[] = {
        {"C:\\WORK\\BIN\\FDIALOG.EXE", "C:\\WORK\\BIN\\"},
        {"Z:\\FDIALOG", "Z:\\"},
        {"C:FDIALOG.EXE", "C:"},
        {"FDIALOG.EXE", ""},
        {"", ""},  // the program lies on no drive
        {"C:\\A.B\\FDIALOG", "C:\\A.B\\"},
        {deep, deep.substr(0, 67)},
    };
    for (const auto& c : cases) {
        sys::SetArguments(PString(std::string_view(c.path)), {});
        ProgramDir = "Q:\\STALE\\";  // what no case gives: each case starts from it
        app::LocatorInit();
        EXPECT_EQ(ProgramDir.Str(), c.dir) << c.path;
    }
    ProgramDir = "";
}

}  // namespace
