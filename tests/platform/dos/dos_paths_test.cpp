// Drives, current directories and paths on temporary host trees: paths that
// try to leave a drive, the 64-character directory limit, drives that are
// not ready, disk figures, reading files (and refusing what is not one),
// unreadable directories, and the host paths behind DOS names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/dos/dos_tree.h"
#include "platform/dos/host_drives.h"
#include "tests/support/hosttree.h"

namespace {

std::string CurDir(uint8_t drive = 0) {
    PString s;
    EXPECT_EQ(dos::GetCurrentDir(drive, s), 0);
    return s.Str();
}

TEST(DosPaths, NothingLeavesTheDrive) {
    HostTree tree("d drive/sub\nf drive/sub/in.txt\nf secret.txt\nd drive2\n");
    tree.MountFresh('C', "drive");
    tree.MountAlso('D', "drive2");
    ASSERT_EQ(dos::ChangeDir("SUB"), 0);
    const char* ways[] = {"..\\..\\SECRET.TXT",   "\\..\\SECRET.TXT",   "\\..\\..\\SECRET.TXT",
                          "C:..\\..\\SECRET.TXT", "C:\\..\\SECRET.TXT", "../../secret.txt",
                          "D:..\\SECRET.TXT",     "...\\SECRET.TXT",    "\\\\SECRET.TXT"};
    for (const char* p : ways) {
        uint8_t attr;
        uint16_t h;
        EXPECT_NE(dos::GetFileAttr(p, attr), 0) << p;
        EXPECT_NE(dos::OpenRead(p, h), 0) << p;
        EXPECT_EQ(dos::HostPathOf(p), "") << p;
        EXPECT_NE(dos::ChangeDir(p), 0) << p;
    }
    EXPECT_EQ(dos::ChangeDir("..\\.."), dos::ErrPathNotFound);  // ".." at the root fails
    EXPECT_EQ(CurDir(), "C:\\SUB");
    EXPECT_EQ(dos::ChangeDir(".."), 0);
    EXPECT_EQ(dos::ChangeDir(".."), dos::ErrPathNotFound);
    EXPECT_EQ(CurDir(), "C:\\");
    EXPECT_EQ(dos::HostPathOf("SUB\\IN.TXT"), tree.Path("drive/sub/in.txt"));
}

TEST(DosPaths, EachDriveKeepsItsCurrentDirectory) {
    HostTree tree("d c/work\nd d/data/more\n");
    tree.MountFresh('C', "c");
    tree.MountAlso('D', "d");
    EXPECT_EQ(CurDir(), "C:\\");
    EXPECT_EQ(dos::ChangeDir("work"), 0);
    EXPECT_EQ(dos::ChangeDir("D:\\DATA"), 0);  // a drive letter also selects that drive
    EXPECT_EQ(dos::GetCurrentDrive(), 3);
    EXPECT_EQ(CurDir(), "D:\\DATA");
    EXPECT_EQ(CurDir(3), "C:\\WORK");
    EXPECT_EQ(CurDir(4), "D:\\DATA");
    EXPECT_EQ(dos::ChangeDir("C:"), 0);
    EXPECT_EQ(CurDir(), "C:\\WORK");
    dos::SelectDrive(3);
    EXPECT_EQ(dos::GetCurrentDrive(), 3);
    dos::SelectDrive(7);  // H: does not exist
    EXPECT_EQ(dos::GetCurrentDrive(), 3);
    PString s;
    EXPECT_EQ(dos::GetCurrentDir(8, s), dos::ErrInvalidDrive);
    EXPECT_EQ(dos::ChangeDir("H:\\"), dos::ErrInvalidDrive);
    EXPECT_EQ(dos::ChangeDir("D:\\NOPE"), dos::ErrPathNotFound);
    EXPECT_EQ(dos::ChangeDir(""), dos::ErrPathNotFound);
    EXPECT_EQ(dos::ChangeDir("*"), dos::ErrPathNotFound);
}

TEST(DosPaths, DirectoryPartIsAtMost64Characters) {
    // 7 levels of 8 characters: "\AAAAAAAA" x 7 = 63 characters, the 8th is 72.
    std::string rel, dos;
    for (int i = 0; i < 8; ++i) {
        rel += (i ? "/" : "") + std::string(8, static_cast<char>('a' + i));
        dos += "\\" + std::string(8, static_cast<char>('A' + i));
    }
    HostTree tree("d " + rel + "\n");
    tree.MountFresh();
    std::string seven = dos.substr(0, 63);
    EXPECT_EQ(dos::ChangeDir(PString(seven)), 0);
    EXPECT_EQ(CurDir(), "C:" + seven);
    EXPECT_EQ(dos::ChangeDir(PString(dos)), dos::ErrPathNotFound);
    EXPECT_EQ(dos::ChangeDir("HHHHHHHH"), dos::ErrPathNotFound);
    EXPECT_EQ(CurDir(), "C:" + seven);
    dos::SearchRec sr;
    EXPECT_EQ(dos::FindFirst("*.*", 0x10, sr), 0);  // the deeper directory is still listed
}

TEST(DosPaths, DriveThatIsNotReady) {
    HostTree tree("d present\n");
    tree.MountFresh();
    tree.MountAlso('E', "missing");
    EXPECT_EQ(dos::DiskFree(5), -1);
    EXPECT_EQ(dos::DiskSize(5), -1);
    EXPECT_EQ(dos::DiskFree(6), -1);  // F: does not exist
    EXPECT_GT(dos::DiskSize(3), 0);
    EXPECT_GE(dos::DiskFree(0), 0);
    dos::SearchRec sr;
    EXPECT_EQ(dos::FindFirst("E:*.*", 0x3F, sr), dos::ErrNotReady);
    EXPECT_EQ(dos::ChangeDir("E:\\"), dos::ErrNotReady);
    EXPECT_EQ(dos::GetCurrentDrive(), 2);
    EXPECT_EQ(CurDir(5), "E:\\");
    EXPECT_EQ(dos::MakeDir("E:\\X"), dos::ErrNotReady);
    // The directory appears: the drive becomes ready.
    tree.Add("d missing/now\n");
    EXPECT_EQ(dos::ChangeDir("E:\\NOW"), 0);
    EXPECT_GT(dos::DiskSize(0), 0);
}

// Declared figures stand in for the host's, clamped to what DOS holds, and
// stay as declared when the drive is written to; a drive that is not ready
// reports -1 all the same.
TEST(DosPaths, DeclaredDiskFiguresStandInForTheHosts) {
    HostTree tree("d disk\n");
    tree.MountFresh('C', "disk");
    dos::DeclareDiskFigures('C', 1457664, 730112);
    tree.MountAlso('D', "disk");
    dos::DeclareDiskFigures('D', int64_t{5} << 30, -1);
    tree.MountAlso('E', "missing");
    dos::DeclareDiskFigures('E', 1000, 1000);
    EXPECT_EQ(dos::DiskSize(3), 1457664);
    EXPECT_EQ(dos::DiskFree(3), 730112);
    ASSERT_EQ(dos::MakeDir("C:\\NEW"), 0);
    tree.Add("z disk/new/big 100000000\n");
    EXPECT_EQ(dos::DiskFree(0), 730112) << "the declared free space does not follow the host's";
    EXPECT_EQ(dos::DiskSize(4), 2147483647);
    EXPECT_GE(dos::DiskFree(4), 0);  // the host's figure
    EXPECT_EQ(dos::DiskSize(5), -1);
    EXPECT_EQ(dos::DiskFree(5), -1);
    tree.MountAlso('C', "disk");  // a new mount forgets the declared figures
    EXPECT_NE(dos::DiskFree(3), 730112);
}

TEST(DosPaths, CurrentDirectoryRemovedBehindOurBack) {
    HostTree tree("d a/b/c\n");
    tree.MountFresh();
    ASSERT_EQ(dos::ChangeDir("A\\B\\C"), 0);
    ASSERT_EQ(rmdir(tree.Path("a/b/c").c_str()), 0);
    ASSERT_EQ(rmdir(tree.Path("a/b").c_str()), 0);
    dos::SearchRec sr;
    EXPECT_NE(dos::FindFirst("*.*", 0x3F, sr), 0);
    EXPECT_EQ(CurDir(), "C:\\A");  // the deepest part that still exists
    EXPECT_EQ(dos::FindFirst("*.*", 0x3F, sr), 0);
}

TEST(DosFiles, ReadRegularFilesOnly) {
    HostTree tree("f font.dat 0123456789\nd dir\np fifo\ns sock\nz big 3000000000\n");
    tree.MountFresh();
    uint16_t h = 0;
    ASSERT_EQ(dos::OpenRead("FONT.DAT", h), 0);
    int32_t size = 0;
    EXPECT_EQ(dos::GetFileSize(h, size), 0);
    EXPECT_EQ(size, 10);
    char buf[16] = {};
    uint16_t done = 0;
    EXPECT_EQ(dos::ReadFile(h, buf, 4, done), 0);
    EXPECT_EQ(std::string(buf, done), "0123");
    EXPECT_EQ(dos::ReadFile(h, buf, 16, done), 0);
    EXPECT_EQ(std::string(buf, done), "456789");  // a short read at the end
    EXPECT_EQ(dos::CloseFile(h), 0);
    EXPECT_EQ(dos::CloseFile(h), dos::ErrInvalidHandle);
    EXPECT_EQ(dos::ReadFile(h, buf, 1, done), dos::ErrInvalidHandle);
    EXPECT_EQ(dos::GetFileSize(99, size), dos::ErrInvalidHandle);
    // Anything but a regular file is refused at once (a FIFO never blocks).
    for (const char* n : {"DIR", "FIFO", "SOCK", "\\"}) EXPECT_NE(dos::OpenRead(n, h), 0) << n;
    EXPECT_EQ(dos::OpenRead("FIFO", h), dos::ErrAccessDenied);
    EXPECT_EQ(dos::OpenRead("NONE.DAT", h), dos::ErrFileNotFound);
    EXPECT_EQ(dos::OpenRead("*.DAT", h), dos::ErrFileNotFound);
    ASSERT_EQ(dos::OpenRead("BIG", h), 0);
    EXPECT_EQ(dos::GetFileSize(h, size), 0);
    EXPECT_EQ(size, 2147483647);
    EXPECT_EQ(dos::CloseFile(h), 0);
    // The handle table is small and says so.
    std::vector<uint16_t> open;
    uint16_t rc;
    while ((rc = dos::OpenRead("FONT.DAT", h)) == 0) open.push_back(h);
    EXPECT_EQ(rc, dos::ErrTooManyOpenFiles);
    EXPECT_GE(open.size(), 8u);
    for (uint16_t x : open) EXPECT_EQ(dos::CloseFile(x), 0);
}

TEST(DosFiles, AttributesOfNames) {
    HostTree tree("f plain\nf .dot\nd dir\nf ro\nr ro\n");
    tree.MountFresh();
    struct Case {
        const char* name;
        uint16_t code;
        uint8_t attr;
    };
    const Case cases[] = {
        {"PLAIN", 0, 0x20}, {"plain", 0, 0x20}, {"DOT~1", 0, 0x22}, {"DIR", 0, 0x10}, {"RO", 0, 0x21},
        {"NONE", 2, 0},     {"P*", 2, 0},       {"NODIR\\X", 3, 0}, {"\\", 3, 0},
    };
    for (const Case& c : cases) {
        uint8_t attr = 0;
        EXPECT_EQ(dos::GetFileAttr(c.name, attr), c.code) << c.name;
        if (c.code == 0) {
            EXPECT_EQ(attr, c.attr) << c.name;
        }
    }
}

// As root every directory can be read, so the check runs as "nobody" in a
// child process; it is skipped only when that cannot be arranged.
TEST(DosPaths, UnreadableDirectories) {
    HostTree tree("d noread\nf noread/x\nd nosearch\nf nosearch/y\nf ok\n");
    chmod(tree.Path("noread").c_str(), 0311);    // search, but no read
    chmod(tree.Path("nosearch").c_str(), 0600);  // read, but no search
    chmod(tree.Root().c_str(), 0777);
    if (geteuid() != 0 && access(tree.Path("noread").c_str(), R_OK) == 0)
        GTEST_SKIP() << "directories stay readable";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        int fails = 0;
        dos::ResetDrives();
        dos::MountDrive('C', tree.Root(), "", false);
        dos::SearchRec sr;
        int n = 0;
        for (uint16_t rc = dos::FindFirst("*.*", 0x3F, sr); rc == 0; rc = dos::FindNext(sr)) ++n;
        fails |= n != 3 ? 1 : 0;                                        // both still listed
        fails |= dos::FindFirst("NOREAD\\*.*", 0x3F, sr) == 0 ? 2 : 0;  // finds nothing
        fails |= dos::ChangeDir("NOREAD") == 0 ? 4 : 0;
        fails |= dos::ChangeDir("NOSEARCH") == 0 ? 8 : 0;
        uint16_t h;
        fails |= dos::OpenRead("NOSEARCH\\Y", h) == 0 ? 16 : 0;
        fails |= dos::OpenRead("OK", h) != 0 ? 32 : 0;
        _exit(fails);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot drop root to test unreadable directories";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks, bit mask";
}

TEST(DosPaths, ProgramPathThroughTheShortestDrive) {
    HostTree tree("d a/b/prog\nf a/b/prog/fdialog.bin\nd other\n");
    tree.MountFresh('C', "");
    tree.MountAlso('D', "a/b");
    tree.MountAlso('E', "other");
    EXPECT_EQ(dos::DosPathOfHost(tree.Path("a/b/prog/fdialog.bin")).Str(), "D:\\PROG\\FDIALOG.BIN");
    EXPECT_EQ(dos::DosPathOfHost(tree.Path("a/b")).Str(), "D:\\");
    EXPECT_EQ(dos::DosPathOfHost("/proc/self/nonexistent").Str(), "");
    dos::UnmountDrive('D');
    EXPECT_EQ(dos::DosPathOfHost(tree.Path("a/b/prog/fdialog.bin")).Str(), "C:\\A\\B\\PROG\\FDIALOG.BIN");
    dos::UnmountDrive('C');
    EXPECT_EQ(dos::DosPathOfHost(tree.Path("a/b/prog/fdialog.bin")).Str(), "");
    EXPECT_EQ(dos::GetCurrentDrive(), 4);  // the current drive went: the lowest one left
}

TEST(DosPaths, DefaultDrives) {
    HostTree tree("f here.txt\n");
    dos::ResetDrives();
    dos::MountDefaultDrives(tree.Root());
    EXPECT_EQ(dos::GetCurrentDrive(), 2);
    EXPECT_EQ(dos::HostPathOf("HERE.TXT"), tree.Path("here.txt"));
    EXPECT_EQ(dos::MakeDir("Z:\\FDIALOG.TST"), dos::ErrAccessDenied);  // Z: is the host root, read-only
    EXPECT_EQ(CurDir(26), "Z:\\");
    dos::ResetDrives();
}

TEST(DosTime, TimeOfDayFromTheClock) {
    uint8_t h = 99, m = 99, s = 99, hs = 199;
    dos::GetTime(h, m, s, hs);
    EXPECT_LT(h, 24);
    EXPECT_LT(m, 60);
    EXPECT_LT(s, 60);
    EXPECT_LT(hs, 100);
}

// A drive is pinned to its directory when it is mounted. When that
// directory (or one above it) is renamed and a symlink to another directory
// put in its place, nothing acts on the other directory: the drive is not
// ready while its path leads elsewhere, the answer's check sees that the
// chosen path no longer leads to the chosen file, and the drive is ready
// again on its own directory once the path leads back to it. Both ways of
// resolving beneath the pinned directory (openat2, and the walk by handles
// of hosts without it) hold.
class DosPinned : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { dos::NoOpenat2 = GetParam(); }
    void TearDown() override { dos::NoOpenat2 = false; }
};

TEST_P(DosPinned, NothingFollowsTheDriveWhenItsTreeMoves) {
    struct Case {
        const char* moved;  // what is renamed away and replaced by a symlink to other/
        const char* drive;  // the mounted directory
    };
    for (const Case c : {Case{"t/d", "t/d"}, Case{"t", "t/d"}}) {
        SCOPED_TRACE(c.moved);
        HostTree tree(
            "f t/d/inner.txt mine\nf t/d/sub/deep.txt mine\n"
            "f other/inner.txt theirs\nf other/d/inner.txt theirs\nf other/sub/deep.txt theirs\n");
        tree.MountFresh('C', c.drive);
        dos::HostFileRec chosen, chosenDir, newName;
        ASSERT_EQ(dos::HostFileOf("INNER.TXT", chosen), 0);
        ASSERT_EQ(dos::HostDirOf("SUB", chosenDir), 0);              // a directory dialog's answer
        ASSERT_EQ(dos::HostPathForNew("SUB\\NEW.TXT", newName), 0);  // a save dialog's
        for (const dos::HostFileRec* r : {&chosen, &chosenDir, &newName})
            EXPECT_TRUE(dos::StillLeadsThere(*r));
        const std::string moved = tree.Path(c.moved);
        ASSERT_EQ(rename(moved.c_str(), (moved + ".old").c_str()), 0);
        ASSERT_EQ(symlink(tree.Path("other").c_str(), moved.c_str()), 0);

        for (const dos::HostFileRec* r : {&chosen, &chosenDir, &newName})
            EXPECT_FALSE(dos::StillLeadsThere(*r))
                << r->Path << ": the printed path would name another entry";
        dos::HostFileRec again;
        EXPECT_EQ(dos::HostFileOf("INNER.TXT", again), dos::ErrNotReady);
        EXPECT_EQ(dos::DeleteFile("INNER.TXT"), dos::ErrNotReady);
        EXPECT_EQ(dos::DeleteFile("SUB\\DEEP.TXT"), dos::ErrNotReady);
        EXPECT_EQ(dos::RenameFile("INNER.TXT", "X.TXT"), dos::ErrNotReady);
        EXPECT_EQ(dos::MakeDir("NEW"), dos::ErrNotReady);
        EXPECT_EQ(dos::ChangeDir("SUB"), dos::ErrNotReady);
        EXPECT_EQ(dos::DiskFree(0), -1);
        dos::SearchRec sr;
        EXPECT_EQ(dos::FindFirst("*.*", 0x10, sr), dos::ErrNotReady);
        EXPECT_TRUE(tree.Exists("other/inner.txt"));
        EXPECT_TRUE(tree.Exists("other/d/inner.txt"));
        EXPECT_TRUE(tree.Exists("other/sub/deep.txt"));

        // Back in its place, the drive is its own directory again.
        ASSERT_EQ(unlink(moved.c_str()), 0);
        ASSERT_EQ(rename((moved + ".old").c_str(), moved.c_str()), 0);
        EXPECT_TRUE(dos::StillLeadsThere(chosen));
        EXPECT_EQ(dos::DeleteFile("SUB\\DEEP.TXT"), 0);
        EXPECT_FALSE(tree.Exists("t/d/sub/deep.txt"));
        EXPECT_TRUE(tree.Exists("other/sub/deep.txt"));
    }
}

// A directory of the drive swapped for a symlink out of it, between the
// lookup and the change: the walk beneath the pinned directory refuses to
// go through it, so the change fails and nothing outside is touched.
TEST_P(DosPinned, ADirectorySwappedInsideTheDriveLeadsNowhereElse) {
    HostTree tree("f d/sub/deep.txt mine\nf other/deep.txt theirs\n");
    tree.MountFresh('C', "d");
    ASSERT_EQ(dos::ChangeDir("SUB"), 0);
    uint8_t attr;
    ASSERT_EQ(dos::GetFileAttr("DEEP.TXT", attr), 0);
    ASSERT_EQ(rename(tree.Path("d/sub").c_str(), tree.Path("d/sub.old").c_str()), 0);
    ASSERT_EQ(symlink(tree.Path("other").c_str(), tree.Path("d/sub").c_str()), 0);
    EXPECT_NE(dos::DeleteFile("DEEP.TXT"), 0);
    EXPECT_NE(dos::DeleteFile("C:\\SUB\\DEEP.TXT"), 0);
    uint16_t h;
    EXPECT_NE(dos::OpenRead("C:\\SUB\\DEEP.TXT", h), 0);
    EXPECT_TRUE(tree.Exists("other/deep.txt"));
    EXPECT_TRUE(tree.Exists("d/sub.old/deep.txt"));
}

// Links are followed link by link beneath the pinned directory: inside the
// drive (relatively, absolutely by its real path, through another link) a
// link shows its target; out of it, dangling or looping it is a 04h entry
// that cannot be opened.
TEST_P(DosPinned, LinksAreResolvedBeneathTheDrive) {
    HostTree tree("f d/sub/file.txt 12345\nf outside.txt x\n");
    const std::string abs = tree.Path("d/sub/file.txt");
    tree.Add("l d/rel.lnk sub/file.txt\nl d/abs.lnk " + abs +
             "\nl d/chain.lnk rel.lnk\nl d/sub/up.lnk ../rel.lnk\n" +
             "l d/out.lnk ../outside.txt\nl d/absout.lnk " + tree.Path("outside.txt") +
             "\nl d/loop.lnk loop.lnk\nl d/gone.lnk nowhere\nl d/dir.lnk sub\n");
    tree.MountFresh('C', "d");
    struct Case {
        const char* name;
        bool followed;
    };
    for (const Case c : {Case{"REL.LNK", true}, Case{"ABS.LNK", true}, Case{"CHAIN.LNK", true},
                         Case{"SUB\\UP.LNK", true}, Case{"OUT.LNK", false}, Case{"ABSOUT.LNK", false},
                         Case{"LOOP.LNK", false}, Case{"GONE.LNK", false}}) {
        uint8_t attr = 0;
        ASSERT_EQ(dos::GetFileAttr(c.name, attr), 0) << c.name;
        EXPECT_EQ(attr & dos::AttrSystem, c.followed ? 0 : dos::AttrSystem) << c.name;
        uint16_t h = 0;
        uint16_t e = dos::OpenRead(c.name, h);
        EXPECT_EQ(e == 0, c.followed) << c.name;
        if (e == 0) {
            int32_t size = 0;
            EXPECT_EQ(dos::GetFileSize(h, size), 0);
            EXPECT_EQ(size, 5) << c.name;
            dos::CloseFile(h);
        }
    }
    EXPECT_EQ(dos::ChangeDir("DIR.LNK"), 0);  // a link to a directory of the drive is entered
    uint8_t attr = 0;
    EXPECT_EQ(dos::GetFileAttr("FILE.TXT", attr), 0);
}

// Another directory put at the drive's path by renames alone (no symlink)
// is still not the pinned one: the drive is not ready. Only a removable
// drive whose path led nowhere for a while (the disk taken out) takes the
// new directory (another disk), and any drive takes a new directory once
// its pinned one is removed.
TEST(DosPinnedDisks, AnotherDirectoryAtThePathIsADiskChangeOnlyWhenRemovable) {
    HostTree tree("f c/mine.txt\nf e/first.txt\nf other/theirs.txt\nf second/next.txt\n");
    tree.MountFresh('C', "c");
    dos::MountDrive('E', tree.Path("e"), "", false, true);
    uint8_t attr;
    ASSERT_EQ(dos::GetFileAttr("E:\\FIRST.TXT", attr), 0);
    // Not removable: renamed away, another renamed into its place.
    ASSERT_EQ(rename(tree.Path("c").c_str(), tree.Path("c.old").c_str()), 0);
    ASSERT_EQ(rename(tree.Path("other").c_str(), tree.Path("c").c_str()), 0);
    EXPECT_EQ(dos::GetFileAttr("C:\\THEIRS.TXT", attr), dos::ErrNotReady);
    EXPECT_EQ(dos::DeleteFile("C:\\THEIRS.TXT"), dos::ErrNotReady);
    EXPECT_TRUE(tree.Exists("c/theirs.txt"));
    // A drive above it reaches both by name, not through C:'s directory.
    tree.MountAlso('Y');
    EXPECT_EQ(dos::GetFileAttr("Y:\\C\\THEIRS.TXT", attr), 0);
    EXPECT_EQ(dos::GetFileAttr("Y:\\C\\MINE.TXT", attr), dos::ErrFileNotFound);
    EXPECT_EQ(dos::GetFileAttr("Y:\\C.OLD\\MINE.TXT", attr), 0);
    // Removable: the disk out (seen), then another in.
    ASSERT_EQ(rename(tree.Path("e").c_str(), tree.Path("e.out").c_str()), 0);
    EXPECT_EQ(dos::DiskFree(5), -1);
    ASSERT_EQ(rename(tree.Path("second").c_str(), tree.Path("e").c_str()), 0);
    EXPECT_EQ(dos::GetFileAttr("E:\\NEXT.TXT", attr), 0);
    EXPECT_EQ(dos::GetFileAttr("E:\\FIRST.TXT", attr), dos::ErrFileNotFound);
    // The pinned directory of C: removed: the one at its path is taken.
    ASSERT_EQ(unlink(tree.Path("c.old/mine.txt").c_str()), 0);
    ASSERT_EQ(rmdir(tree.Path("c.old").c_str()), 0);
    EXPECT_EQ(dos::GetFileAttr("C:\\THEIRS.TXT", attr), 0);
}

INSTANTIATE_TEST_SUITE_P(OpenAt2AndWalk, DosPinned, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "Walk" : "Openat2";
                         });

}  // namespace
