// Rename, delete, make and remove directory on temporary host trees: what
// each refuses and with which code, that a rename never replaces anything
// (also when the name is taken on the host at the last moment, and on the
// link-and-unlink path), read-only drives, and names made in lower case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/dos/dos.h"
#include "platform/dos/dos_tree.h"
#include "platform/dos/host_drives.h"
#include "tests/support/hosttree.h"

namespace {

TEST(DosChanges, RenameMovesWithinTheDriveAndMakesLowerCaseNames) {
    HostTree tree("f old.txt content\nd sub\nf sub/keep.txt\n");
    tree.MountFresh();
    tree.MountAlso('D', "sub");
    EXPECT_EQ(dos::RenameFile("OLD.TXT", "New.Txt"), 0);
    EXPECT_EQ(tree.Read("new.txt"), "content");
    EXPECT_FALSE(tree.Exists("old.txt"));
    EXPECT_EQ(dos::RenameFile("new.txt", "SUB\\MOVED.TXT"), 0);
    EXPECT_EQ(tree.Read("sub/moved.txt"), "content");
    EXPECT_EQ(dos::RenameFile("SUB\\MOVED.TXT", "D:\\X.TXT"), dos::ErrNotSameDevice);
    EXPECT_EQ(dos::MakeDir("NewDir"), 0);
    EXPECT_TRUE(tree.Exists("newdir"));
    uint8_t attr = 0;
    EXPECT_EQ(dos::GetFileAttr("NEWDIR", attr), 0);
    EXPECT_EQ(attr, dos::AttrDirectory);
}

TEST(DosChanges, RenameNeverReplaces) {
    HostTree tree("f a.txt A\nf b.txt B\nd dir\n");
    tree.MountFresh();
    struct Case {
        const char* from;
        const char* to;
        uint16_t code;
    };
    const Case cases[] = {
        {"A.TXT", "B.TXT", dos::ErrAccessDenied},
        {"A.TXT", "b.txt", dos::ErrAccessDenied},
        {"A.TXT", "DIR", dos::ErrAccessDenied},
        {"A.TXT", "A.TXT", dos::ErrAccessDenied},
        {"MISSING", "C.TXT", dos::ErrFileNotFound},
        {"*.TXT", "C.TXT", dos::ErrFileNotFound},
        {"A.TXT", "C*.TXT", dos::ErrPathNotFound},
        {"A.TXT", "NODIR\\C.TXT", dos::ErrPathNotFound},
        {"A.TXT", "TOOLONGNAME.TXT", dos::ErrPathNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::RenameFile(c.from, c.to), c.code) << c.from << " -> " << c.to;
    EXPECT_EQ(tree.Read("a.txt"), "A");
    EXPECT_EQ(tree.Read("b.txt"), "B");
}

// The DOS name is free but the host name it maps to is taken: the name
// appeared on the host after the check. Host "NEW.TXT" held NEW.TXT and is
// gone, so a rename to NEW.TXT passes every DOS check; host "new.txt",
// which carries the alias NEW~1.TXT, must survive.
class LastMomentName : public ::testing::TestWithParam<bool> {};

TEST_P(LastMomentName, RenameFailsAndKeepsBothFiles) {
    HostTree tree("f NEW.TXT upper\nf new.txt lower\nf src.txt source\n");
    tree.MountFresh();
    ASSERT_EQ(dos::HostPathOf("NEW~1.TXT"), tree.Path("new.txt"));
    ASSERT_EQ(unlink(tree.Path("NEW.TXT").c_str()), 0);
    dos::RenameFallbackOnly = GetParam();
    EXPECT_EQ(dos::RenameFile("SRC.TXT", "NEW.TXT"), dos::ErrAccessDenied);
    dos::RenameFallbackOnly = false;
    EXPECT_EQ(tree.Read("new.txt"), "lower");
    EXPECT_EQ(tree.Read("src.txt"), "source");
}

INSTANTIATE_TEST_SUITE_P(DosChanges, LastMomentName, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LinkFallback" : "NoReplaceRename"; });

TEST(DosChanges, LinkFallbackRenamesFilesButNotDirectories) {
    HostTree tree("f a.txt A\nd dir\n");
    tree.MountFresh();
    dos::RenameFallbackOnly = true;
    EXPECT_EQ(dos::RenameFile("A.TXT", "B.TXT"), 0);
    EXPECT_EQ(dos::RenameFile("DIR", "DIR2"), dos::ErrAccessDenied);
    dos::RenameFallbackOnly = false;
    EXPECT_EQ(tree.Read("b.txt"), "A");
    EXPECT_FALSE(tree.Exists("a.txt"));
    EXPECT_TRUE(tree.Exists("dir"));
}

TEST(DosChanges, DirectoriesAreRenamedOnlyInPlaceAndNeverUnderADrive) {
    HostTree tree("d a/deep\nd b\n");
    tree.MountFresh();
    EXPECT_EQ(dos::RenameFile("A", "B\\A"), dos::ErrAccessDenied);
    ASSERT_EQ(dos::ChangeDir("A\\DEEP"), 0);
    EXPECT_EQ(dos::RenameFile("\\A", "\\C"), dos::ErrAccessDenied);  // holds the current directory
    ASSERT_EQ(dos::ChangeDir("\\"), 0);
    EXPECT_EQ(dos::RenameFile("A", "C"), 0);
    EXPECT_TRUE(tree.Exists("c/deep"));
}

TEST(DosChanges, DeleteRefusals) {
    HostTree tree("f ro.txt\nr ro.txt\nd dir\nf ok.txt\np fifo\n");
    tree.MountFresh();
    struct Case {
        const char* name;
        uint16_t code;
    };
    const Case cases[] = {
        {"RO.TXT", dos::ErrAccessDenied},  // read-only, even for root
        {"DIR", dos::ErrAccessDenied},
        {"MISSING.TXT", dos::ErrFileNotFound},
        {"*.TXT", dos::ErrFileNotFound},
        {"OK.T?T", dos::ErrFileNotFound},
        {"NODIR\\OK.TXT", dos::ErrPathNotFound},
        {"..", dos::ErrPathNotFound},  // nothing lies above the root
        {"", dos::ErrPathNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::DeleteFile(c.name), c.code) << c.name;
    EXPECT_TRUE(tree.Exists("ro.txt"));
    EXPECT_TRUE(tree.Exists("ok.txt"));
    EXPECT_EQ(dos::DeleteFile("ok.txt"), 0);
    EXPECT_FALSE(tree.Exists("ok.txt"));
    EXPECT_EQ(dos::DeleteFile("FIFO"), 0);  // the entry goes; nothing is opened
    EXPECT_FALSE(tree.Exists("fifo"));
}

// The read-only bit follows the owner write bit for every kind of entry, so
// a FIFO, a socket or a device node without it is refused like a read-only
// file, and the same entries with it go.
TEST(DosChanges, ReadOnlyFifosAndSocketsAreRefusedLikeFiles) {
    HostTree tree("p rofifo\nr rofifo\ns rosock\nr rosock\np fifo\ns sock\nf ro.txt\nr ro.txt\n");
    tree.MountFresh();
    struct Case {
        const char* name;
        const char* host;
        uint8_t attr;
        uint16_t deleted;
    };
    const Case cases[] = {
        {"ROFIFO", "rofifo", 0x05, dos::ErrAccessDenied},
        {"ROSOCK", "rosock", 0x05, dos::ErrAccessDenied},
        {"RO.TXT", "ro.txt", 0x21, dos::ErrAccessDenied},
        {"FIFO", "fifo", 0x04, dos::ErrNone},
        {"SOCK", "sock", 0x04, dos::ErrNone},
    };
    for (const Case& c : cases) {
        dos::SearchRec sr;
        ASSERT_EQ(dos::FindFirst(c.name, 0x27, sr), 0) << c.name;
        EXPECT_EQ(sr.Attr, c.attr) << c.name << " in a search";
        uint8_t attr = 0;
        ASSERT_EQ(dos::GetFileAttr(c.name, attr), 0) << c.name;
        EXPECT_EQ(attr, c.attr) << c.name << " from get attributes";
        EXPECT_EQ(dos::DeleteFile(c.name), c.deleted) << c.name;
        EXPECT_EQ(tree.Exists(c.host), c.deleted != dos::ErrNone) << c.name;
    }
    // A device node, where we may make one (root): the same rule.
    if (mknod(tree.Path("rodev").c_str(), S_IFCHR | 0444, makedev(1, 3)) != 0) return;
    uint8_t attr = 0;
    ASSERT_EQ(dos::GetFileAttr("RODEV", attr), 0);
    EXPECT_EQ(attr, 0x05);
    EXPECT_EQ(dos::DeleteFile("RODEV"), dos::ErrAccessDenied);
    EXPECT_TRUE(tree.Exists("rodev"));
}

TEST(DosChanges, MakeAndRemoveDirectoryRefusals) {
    HostTree tree("d full\nf full/x\nd empty\nf file\nd cur\nd other/deep\n");
    tree.MountFresh();
    tree.MountAlso('D', "other/deep");
    struct Case {
        const char* what;
        uint16_t (*op)(const PString&);
        const char* name;
        uint16_t code;
    };
    const Case cases[] = {
        {"md", dos::MakeDir, "\\FULL", dos::ErrAccessDenied},
        {"md", dos::MakeDir, "\\file", dos::ErrAccessDenied},
        {"md", dos::MakeDir, "\\NODIR\\X", dos::ErrPathNotFound},
        {"md", dos::MakeDir, "\\A*", dos::ErrPathNotFound},
        {"md", dos::MakeDir, "\\", dos::ErrAccessDenied},
        {"rd", dos::RemoveDir, "\\FULL", dos::ErrAccessDenied},
        {"rd", dos::RemoveDir, "\\FILE", dos::ErrPathNotFound},
        {"rd", dos::RemoveDir, "\\MISSING", dos::ErrPathNotFound},
        {"rd", dos::RemoveDir, "\\", dos::ErrCurrentDirectory},
        {"rd", dos::RemoveDir, "\\OTHER\\DEEP", dos::ErrCurrentDirectory},  // D:'s root
        {"rd", dos::RemoveDir, "\\CUR", dos::ErrCurrentDirectory},          // C:'s current directory
        {"rd", dos::RemoveDir, ".", dos::ErrCurrentDirectory},
        {"rd", dos::RemoveDir, "..", dos::ErrCurrentDirectory},  // the root
    };
    ASSERT_EQ(dos::ChangeDir("CUR"), 0);
    for (const Case& c : cases) EXPECT_EQ(c.op(c.name), c.code) << c.what << " " << c.name;
    ASSERT_EQ(dos::ChangeDir("\\"), 0);
    EXPECT_TRUE(tree.Exists("full/x"));
    EXPECT_TRUE(tree.Exists("cur"));
    EXPECT_EQ(dos::RemoveDir("EMPTY"), 0);
    EXPECT_FALSE(tree.Exists("empty"));
    EXPECT_EQ(dos::MakeDir("EMPTY"), 0);  // a removed directory's name can be made again
    EXPECT_TRUE(tree.Exists("empty"));
}

TEST(DosChanges, ReadOnlyDriveRefusesEveryChange) {
    HostTree tree("f a.txt\nd dir\nd empty\n");
    tree.MountFresh('C', "", "", true);
    EXPECT_EQ(dos::RenameFile("A.TXT", "B.TXT"), dos::ErrAccessDenied);
    EXPECT_EQ(dos::DeleteFile("A.TXT"), dos::ErrAccessDenied);
    EXPECT_EQ(dos::MakeDir("NEW"), dos::ErrAccessDenied);
    EXPECT_EQ(dos::RemoveDir("EMPTY"), dos::ErrAccessDenied);
    EXPECT_TRUE(tree.Exists("a.txt"));
    EXPECT_TRUE(tree.Exists("empty"));
    EXPECT_FALSE(tree.Exists("new"));
    uint16_t h;
    ASSERT_EQ(dos::OpenRead("A.TXT", h), 0);  // reading is still fine
    EXPECT_EQ(dos::CloseFile(h), 0);
}

TEST(DosChanges, HostErrorsMapToDosCodes) {
    struct Case {
        int err;
        uint16_t code;
    };
    const Case cases[] = {
        {ENOENT, dos::ErrFileNotFound}, {ENOTDIR, dos::ErrPathNotFound},   {EACCES, dos::ErrAccessDenied},
        {EPERM, dos::ErrAccessDenied},  {EROFS, dos::ErrWriteProtected},   {ENOSPC, dos::ErrDiskFull},
        {EEXIST, dos::ErrAccessDenied}, {ENOTEMPTY, dos::ErrAccessDenied}, {EXDEV, dos::ErrNotSameDevice},
        {EIO, dos::ErrAccessDenied},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::ErrorOfErrno(c.err, dos::ErrFileNotFound), c.code) << c.err;
}

}  // namespace
