// The drives of a request's dialog: the defaults, portal.conf's lines (the
// sound ones applied, the others left out with a note), the settings they
// give fdialog, and whether a folder lies on a drive.
#include "portal/drives.h"

#include <gtest/gtest.h>

#include "tests/portal/tree.h"

namespace {

using Args = std::vector<std::string>;

// The missing home must show up as an explicit C:=none rather than as an absent argument.
TEST(Drives, DefaultsAreHomeAndTheRootReadOnly) {
    portal_test::Tree t;
    std::string home = t.Dir("home");
    EXPECT_EQ(portal::MountArgs(portal::DefaultDrives(home)),
              (Args{"--mount=C:=" + home, "--mount=Z:=/,ro"}));
    // A home that is missing or relative gives no C:.
    for (std::string bad : {t.root() + "/missing", std::string("relative"), std::string()})
        EXPECT_EQ(portal::MountArgs(portal::DefaultDrives(bad)), (Args{"--mount=C:=none", "--mount=Z:=/,ro"}))
            << bad;
}

TEST(Drives, ConfigLinesChangeTheDrives) {
    portal_test::Tree t;
    std::string home = t.Dir("home");
    std::string data = t.Dir("data dir");
    t.Dir("home/docs");
    t.File("plain.txt");
    // args is the whole expected list, so untouched defaults are repeated in it. It runs in letter
    // order, not line order: Z:, though set first as a default, follows D:, E: and F:. notes
    // counts the lines left out; the case with bad lines has eight, each giving one note. A
    // missing directory is accepted only when marked removable, as R: shows against the D: line
    // with the same path. D:=none removes D: from the list, while C: and Z: stay as explicit none.
    struct Case {
        std::string text;
        Args args;
        size_t notes;
    } cases[] = {
        {"", {"--mount=C:=" + home, "--mount=Z:=/,ro"}, 0},
        {"# only a comment\n\n   \n", {"--mount=C:=" + home, "--mount=Z:=/,ro"}, 0},
        {"Z:=none\n", {"--mount=C:=" + home, "--mount=Z:=none"}, 0},
        {"d:=" + data + ",label=DATA 1,ro\n",
         {"--mount=C:=" + home, "--mount=D:=" + data + ",label=DATA 1,ro", "--mount=Z:=/,ro"},
         0},
        {"--mount D:=" + data + "\n--mount=E:=~/docs\r\nF:=docs,ro\n",
         {"--mount=C:=" + home, "--mount=D:=" + data, "--mount=E:=" + home + "/docs",
          "--mount=F:=" + home + "/docs,ro", "--mount=Z:=/,ro"},
         0},
        {"C:=none\nZ:=" + data + "\n", {"--mount=C:=none", "--mount=Z:=" + data}, 0},
        {"R:=" + t.root() + "/gone,removable\n",
         {"--mount=C:=" + home, "--mount=R:=" + t.root() + "/gone,removable", "--mount=Z:=/,ro"},
         0},
        // Left out: syntax, letters, missing or non-directories, labels.
        {"D:" + data + "\n1:=" + data + "\nD:=\nD:=" + t.root() + "/gone\nD:=" + t.root() +
             "/plain.txt\nD:=" + data + ",label=lower\nD:=" + data + ",label=TWELVE CHARS\n--mount\n",
         {"--mount=C:=" + home, "--mount=Z:=/,ro"},
         8},
        // Later lines win, as on fdialog's command line.
        {"D:=" + data + "\nD:=none\nE:=" + data + "\n",
         {"--mount=C:=" + home, "--mount=E:=" + data, "--mount=Z:=/,ro"},
         0},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because ApplyConfig changes the drives in place and one case's
        // lines would leak into the next.
        portal::Drives d = portal::DefaultDrives(home);
        std::vector<std::string> notes;
        portal::ApplyConfig(d, c.text, home, notes);
        EXPECT_EQ(portal::MountArgs(d), c.args) << c.text;
        EXPECT_EQ(notes.size(), c.notes) << c.text;
    }
}

TEST(Drives, ANoteQuotesTheLineEscaped) {
    portal_test::Tree t;
    portal::Drives d = portal::DefaultDrives(t.root());
    std::vector<std::string> notes;
    portal::ApplyConfig(d, "ok\n\x1b[2J:=x\n", t.root(), notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[1].find("line 2 \"\\x1b[2J:=x\""), std::string::npos) << notes[1];
}

TEST(Drives, AFolderIsOnADriveWithinItsDirectory) {
    portal_test::Tree t;
    std::string home = t.Dir("home/a");
    t.Dir("home/ab");
    portal::Drives d = portal::DefaultDrives(home);
    std::vector<std::string> notes;
    // The default Z: covers the root and so would hold every absolute path; without removing it
    // the false answers below could not occur.
    portal::ApplyConfig(d, "Z:=none\n", home, notes);
    EXPECT_TRUE(portal::OnDrive(d, home));
    // This folder is not created by the test: the answer comes from the path, not from the disk.
    EXPECT_TRUE(portal::OnDrive(d, home + "/deeper/still"));
    EXPECT_FALSE(portal::OnDrive(d, t.root() + "/home/ab"));  // shares the prefix, not the directory
    EXPECT_FALSE(portal::OnDrive(d, t.root() + "/home"));
    EXPECT_FALSE(portal::OnDrive(d, "/"));
    // Applied on top of the earlier lines. The root is the edge case of the prefix test, as its
    // path already ends in the slash that otherwise separates a directory from what lies below it.
    portal::ApplyConfig(d, "Y:=/\n", home, notes);
    EXPECT_TRUE(portal::OnDrive(d, "/etc"));
}

}  // namespace
