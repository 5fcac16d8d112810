// The compose table's cache for the window's input method: which directory
// libX11 is given, and that it is made for it, private to the user.
#include "platform/host/backends/compose_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/scratch.h"

namespace {

using display::compose::Choice;
using display::compose::Facts;

// Choose returns two answers that are read together: cached says whether a compose cache can be
// counted on, dir names a directory to make and hand to libX11. True with an empty dir means
// libX11 already finds its own place, so nothing needs setting.
TEST(ComposeCache, TheUsersOwnCacheIsKeptAndOursGoesUnderXdgCacheHome) {
    const struct {
        const char* what;
        // In order: XCOMPOSECACHE, XDG_CACHE_HOME, the home directory, whether ~/.compose-cache
        // exists, and a flag that is false for root. A null pointer stands for an unset variable.
        Facts facts;
        bool cached;
        const char* dir;
    } cases[] = {
        {"root: libX11 never caches", {nullptr, "/c", "/home/u", false, false}, false, ""},
        {"root, whatever the user named", {"/mine", nullptr, "/root", true, false}, false, ""},
        {"XCOMPOSECACHE named: left as it is", {"/mine", "/c", "/home/u", false, true}, true, ""},
        {"~/.compose-cache exists: libX11's own place", {nullptr, "/c", "/home/u", true, true}, true, ""},
        {"XDG_CACHE_HOME", {nullptr, "/c/", "/home/u", false, true}, true, "/c/fdialog/compose"},
        {"an empty XCOMPOSECACHE counts as unset",
         {"", "/c", "/home/u", false, true},
         true,
         "/c/fdialog/compose"},
        {"no XDG_CACHE_HOME: ~/.cache",
         {nullptr, nullptr, "/home/u", false, true},
         true,
         "/home/u/.cache/fdialog/compose"},
        {"a relative XDG_CACHE_HOME counts as unset",
         {nullptr, "cache", "/home/u", false, true},
         true,
         "/home/u/.cache/fdialog/compose"},
        {"no home, no XDG_CACHE_HOME", {nullptr, nullptr, nullptr, false, true}, false, ""},
        {"a relative home", {nullptr, nullptr, "home/u", false, true}, false, ""},
        {"'=' would end XCOMPOSECACHE's directory", {nullptr, "/a=b", "/home/u", false, true}, false, ""},
    };
    for (const auto& c : cases) {
        // For "/c/" the trailing slash must not double: the result is "/c/fdialog/compose", the
        // same as for "/c".
        const Choice got = display::compose::Choose(c.facts);
        EXPECT_EQ(got.cached, c.cached) << c.what;
        EXPECT_EQ(got.dir, c.dir) << c.what;
    }
}

TEST(ComposeCache, TheDirectoryIsMadePrivateAndNamedForLibX11) {
    const std::string base = scratch::MakeTempDir("compose-");
    ASSERT_FALSE(base.empty());
    const char* before = std::getenv("XCOMPOSECACHE");
    // Copied because setenv and unsetenv may invalidate what getenv returned; later the old
    // pointer is only tested for null.
    const std::string saved = before ? before : "";
    const std::string dir = base + "/cache/fdialog/compose";
    EXPECT_TRUE(display::compose::Apply({true, dir}));
    EXPECT_STREQ(std::getenv("XCOMPOSECACHE"), dir.c_str());
    // The parents are checked too, since Apply has to create all three levels below base.
    for (const std::string& made : {base + "/cache", base + "/cache/fdialog", dir}) {
        struct stat st {};
        ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
        // The mask 07777 also covers the setuid, setgid and sticky bits, so a stray one fails the
        // test as surely as group or other access.
        EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
    }
    EXPECT_TRUE(display::compose::Apply({true, dir})) << "made already";
    // Where it cannot be made (a file stands in its way), libX11 is told
    // nothing and the window does not count on a cache.
    unsetenv("XCOMPOSECACHE");
    scratch::WriteFile(base + "/file", "");
    // A regular file cannot hold subdirectories, so creation fails even for root. The variable was
    // cleared beforehand because the earlier success left it set; null afterwards shows the failed
    // call set nothing.
    EXPECT_FALSE(display::compose::Apply({true, base + "/file/fdialog/compose"}));
    EXPECT_EQ(std::getenv("XCOMPOSECACHE"), nullptr);
    EXPECT_FALSE(display::compose::Apply({false, ""}));
    // An empty dir makes nothing, and Apply just passes on cached.
    EXPECT_TRUE(display::compose::Apply({true, ""})) << "the user's own cache";
    if (before)
        setenv("XCOMPOSECACHE", saved.c_str(), 1);
    else
        unsetenv("XCOMPOSECACHE");
    std::filesystem::remove_all(base);
}

}  // namespace
