// The DOS calls behind a Save dialog and a directory's, and the long names
// a filter reads: whether a name could be created or replaced (and why
// not), the host path a new name would get, the DOS name the drive would
// give a new host name, a directory's host path, and the long name of each
// found entry. Nothing here makes or changes a file.
#include <gtest/gtest.h>

#include <set>

#include "platform/dos/dos.h"
#include "platform/dos/host_drives.h"
#include "tests/support/hosttree.h"

namespace {

// Why a name can or cannot be saved under, with the drive read-write and
// read-only; the tree is the same before and after.
TEST(DosSaving, TestCreateTellsWhy) {
    HostTree tree("f old.txt A\nf ro.txt B\nr ro.txt\nd sub\nd locked\nr locked\nf Long\\x20Name.txt C\n");
    tree.MountFresh();
    tree.MountAlso('D', "", "", true);
    dos::ChangeDir("C:\\");
    struct Case {
        const char* name;
        uint16_t code;
    };
    const Case cases[] = {
        {"NEW.TXT", dos::ErrNone},
        {"OLD.TXT", dos::ErrNone},       // may be replaced
        {"LONGNA~1.TXT", dos::ErrNone},  // an alias names the file it stands for
        {"SUB\\NEW.TXT", dos::ErrNone},
        {"RO.TXT", dos::ErrAccessDenied},
        {"SUB", dos::ErrAccessDenied},
        {"LOCKED\\NEW.TXT", dos::ErrAccessDenied},
        {"NODIR\\NEW.TXT", dos::ErrPathNotFound},
        {"TOOLONGNAME.TXT", dos::ErrPathNotFound},
        {"A.B.C", dos::ErrPathNotFound},
        {"*.TXT", dos::ErrPathNotFound},
        {"SUB\\", dos::ErrPathNotFound},
        {"C:\\", dos::ErrPathNotFound},
        {"D:NEW.TXT", dos::ErrWriteProtected},
        {"D:OLD.TXT", dos::ErrWriteProtected},
        {"Q:NEW.TXT", dos::ErrInvalidDrive},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::TestCreate(c.name), c.code) << c.name;
    EXPECT_FALSE(tree.Exists("new.txt"));
    EXPECT_FALSE(tree.Exists("sub/new.txt"));
    EXPECT_EQ(tree.Read("old.txt"), "A");
}

// An alias kept for an entry that vanished is not given to a new file.
TEST(DosSaving, TestCreateKeepsAVanishedAlias) {
    HostTree tree("f long\\x20name.txt x\n");
    tree.MountFresh();
    ASSERT_EQ(dos::HostPathOf("LONGNA~1.TXT"), tree.Path("long name.txt"));
    ASSERT_EQ(unlink(tree.Path("long name.txt").c_str()), 0);
    EXPECT_EQ(dos::TestCreate("LONGNA~1.TXT"), dos::ErrFileExists);
}

// A new name's host path follows the make-directory rule (small letters);
// an existing name has none; a directory's host path, the root's too.
TEST(DosSaving, HostPathsOfNewNamesAndDirectories) {
    HostTree tree("d Sub\\x20Dir\nf x.txt\n");
    tree.MountFresh();
    dos::HostFileRec rec;
    const std::string& path = rec.Path;
    EXPECT_EQ(dos::HostPathForNew("NEW.TXT", rec), 0);
    EXPECT_EQ(path, tree.Path("new.txt"));
    EXPECT_EQ(dos::HostPathForNew("SUBDIR~1\\Caf\x82.TXT", rec), 0);
    EXPECT_EQ(path, tree.Path("Sub Dir/caf\xc3\xa9.txt"));
    EXPECT_EQ(dos::HostPathForNew("X.TXT", rec), dos::ErrFileExists);
    EXPECT_EQ(dos::HostPathForNew("NODIR\\NEW.TXT", rec), dos::ErrPathNotFound);
    EXPECT_EQ(dos::HostDirOf("SUBDIR~1", rec), 0);
    EXPECT_EQ(path, tree.Path("Sub Dir"));
    EXPECT_EQ(dos::HostDirOf("C:\\", rec), 0);
    EXPECT_EQ(path, tree.Root());
    EXPECT_EQ(dos::HostDirOf("X.TXT", rec), dos::ErrAccessDenied);
    EXPECT_EQ(dos::HostDirOf("NONE", rec), dos::ErrPathNotFound);
    EXPECT_FALSE(tree.Exists("new.txt"));
}

// The DOS name the drive would give a new host name: its own 8.3 form
// when free, else the first free alias; nothing is claimed, so asking
// twice gives the same name.
TEST(DosSaving, NewEntryDosNames) {
    HostTree tree("f My\\x20Report\\x20One.odt\nf NOTES.TXT\nd sub\n");
    tree.MountFresh();
    struct Case {
        const char* host;
        const char* dos;
    };
    const Case cases[] = {
        {"report.txt", "REPORT.TXT"},       {"My Report.odt", "MYREPO~2.ODT"},  // ~1 is My Report One.odt's
        {"notes.txt", "NOTES~1.TXT"},                                           // NOTES.TXT is taken
        {"caf\xc3\xa9.txt", "CAF\x82.TXT"}, {".profile", "PROFIL~1"},          {"a/b", ""}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::NewEntryDosName("C:\\", c.host).Str(), c.dos) << c.host;
    EXPECT_EQ(dos::NewEntryDosName("C:\\", "My Report.odt").Str(), "MYREPO~2.ODT");
    EXPECT_EQ(dos::NewEntryDosName("C:\\NODIR", "x.txt").Str(), "");
    EXPECT_EQ(dos::NewEntryDosName("C:\\SUB", "x.txt").Str(), "X.TXT");
}

// Each found entry's long name: the host's, in code page 437, or the DOS
// name itself where there is no other; none once the search has ended.
TEST(DosSaving, LongNamesOfFoundEntries) {
    HostTree tree(
        "f Holiday\\x20Photo.JPEG\nf readme.txt\nf caf\xc3\xa9\\x20\xe2\x82\xac.txt\nd sub\nf sub/x\n");
    tree.MountFresh('C', "", "LABEL");
    std::set<std::string> names;
    dos::SearchRec sr;
    PString longName;
    for (uint16_t rc = dos::FindFirst("*.*", dos::AttrAnyFile, sr); rc == 0; rc = dos::FindNext(sr)) {
        ASSERT_EQ(dos::FindLongName(sr, longName), 0) << sr.Name.Str();
        names.insert(sr.Name.Str() + "=" + longName.Str());
    }
    EXPECT_EQ(names,
              (std::set<std::string>{"LABEL=LABEL", "HOLIDA~1.JPE=Holiday Photo.JPEG",
                                     "README.TXT=readme.txt", "CAF\x82_~1.TXT=caf\x82 ?.txt", "SUB=sub"}));
    EXPECT_EQ(dos::FindLongName(sr, longName), dos::ErrNoMoreFiles) << "the search has ended";
    ASSERT_EQ(dos::FindFirst("SUB\\*.*", dos::AttrAnyFile, sr), 0);
    ASSERT_EQ(dos::FindLongName(sr, longName), 0);
    EXPECT_EQ(longName.Str(), ".") << "the dot entries are their own names";
}

}  // namespace
