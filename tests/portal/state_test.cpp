// The per-user files: where they are, and the last folder kept and read
// back, with whatever else the state file may hold refused.
#include "portal/state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/portal/tree.h"

namespace {

// A directory variable that is null or relative is passed over for the default below home. If that
// home is empty too there is no place at all, and the path is "".
TEST(StateFiles, FollowTheXdgDirectories) {
    EXPECT_EQ(portal::ConfigFile(nullptr, "/h"), "/h/.config/fdialog/portal.conf");
    EXPECT_EQ(portal::ConfigFile("/cfg", "/h"), "/cfg/fdialog/portal.conf");
    EXPECT_EQ(portal::ConfigFile("relative", "/h"), "/h/.config/fdialog/portal.conf");
    EXPECT_EQ(portal::ConfigFile("", ""), "");
    EXPECT_EQ(portal::StateFile(nullptr, "/h"), "/h/.local/state/fdialog/portal-last-folder");
    EXPECT_EQ(portal::StateFile("/st", "/h"), "/st/fdialog/portal-last-folder");
    EXPECT_EQ(portal::StateFile("rel", ""), "");
}

TEST(StateFiles, TheLastFolderComesBackAsKept) {
    portal_test::Tree t;
    std::string file = t.root() + "/state/deeper/fdialog/portal-last-folder";
    // The third folder ends in a line feed of its own, which must survive the reading. All four
    // are saved to the same file, so each save also has to replace the one before.
    for (std::string folder :
         {std::string("/"), t.root() + "/a b", t.root() + "/line\nfeed\n", t.root() + "/ü"}) {
        std::string err;
        ASSERT_TRUE(portal::SaveLastFolder(file, folder, err)) << err;
        EXPECT_EQ(portal::ReadLastFolder(file), folder);
    }
    struct stat st;
    // Saving made the missing directories on the way, open to their owner only.
    ASSERT_EQ(stat((t.root() + "/state/deeper").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::string err;
    // A regular file stands where a directory is needed, so the save must fail and say why.
    EXPECT_FALSE(portal::SaveLastFolder(t.File("plain") + "/x/state", "/a", err));
    EXPECT_FALSE(err.empty());
}

TEST(StateFiles, WhatIsNoFolderIsNotRead) {
    portal_test::Tree t;
    std::string file = t.root() + "/state";
    // The length 11 keeps the text after the NUL; without it the string would end at "/nul". The
    // last text is longer than the 4096 bytes Linux allows a path.
    for (std::string text : {std::string(""), std::string("\n"), std::string("relative/path\n"),
                             std::string("/nul\0inside", 11), "/" + std::string(5000, 'a') + "\n"}) {
        t.File("state", text);
        EXPECT_EQ(portal::ReadLastFolder(file), "") << text.substr(0, 20);
    }
    EXPECT_EQ(portal::ReadLastFolder(t.root()), "");  // a directory
    EXPECT_EQ(portal::ReadLastFolder(t.root() + "/missing"), "");
    EXPECT_EQ(portal::ReadLastFolder(""), "");
}

}  // namespace
