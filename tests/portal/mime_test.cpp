// The MIME database's globs: what globs2 lines give, how a type finds its
// globs, and which directories the session's database is read from.
#include "portal/mime.h"

#include <gtest/gtest.h>

#include "tests/portal/tree.h"

namespace {

using Globs = std::vector<std::string>;

// Fields are weight, type and glob, with an optional flag after them. The malformed lines stand
// before the last good one, so the test also shows that a bad line does not stop the reading.
const char* const Sample =
    "# comment line\n"
    "80:image/jpeg:*.jpg\n"
    "50:image/jpeg:*.jpeg\n"
    "50:image/jpeg:*.jpg\n"  // a second weight: one glob
    "50:image/png:*.png\n"
    "50:text/x-c++src:*.C:cs\n"
    "50:Text/Plain:*.txt\n"
    "50:application/x-empty:__NOGLOBS__\n"
    "no weight here\n"
    "x:image/bad:*.bad\n"
    "50:noslash:*.ns\n"
    "50:image/gif:\n"
    "\n"
    "50:image/gif:*.gif";  // no final line feed

TEST(MimeGlobs, TypesFindTheirGlobs) {
    portal::MimeGlobs db;
    portal::AddGlobs2(db, Sample);
    struct Case {
        const char* type;
        Globs globs;
    } cases[] = {
        {"image/jpeg", {"*.jpg", "*.jpeg"}},
        {"IMAGE/JPEG", {"*.jpg", "*.jpeg"}},
        {"text/plain", {"*.txt"}},
        {"text/x-c++src", {"*.C"}},
        {"image/*", {"*.jpg", "*.jpeg", "*.png", "*.gif"}},
        {"*/*", {"*"}},
        {"image/gif", {"*.gif"}},
        {"application/x-empty", {}},
        {"image/bad", {}},
        {"noslash", {}},
        {"", {}},
        {"/*", {}},
        {"image/", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(portal::GlobsOf(db, c.type), c.globs) << c.type;
}

TEST(MimeGlobs, ReadsHomeThenDataDirsAndIgnoresRelativeOnes) {
    portal_test::Tree t;
    t.File("home/.local/share/mime/globs2", "50:text/x-own:*.own\n");
    t.File("user/mime/globs2", "50:text/x-user:*.usr\n");
    t.File("one/mime/globs2", "50:text/x-one:*.one\n50:text/x-own:*.own2\n");
    t.File("two/mime/globs2", "50:text/x-two:*.two\n");
    std::string home = t.root() + "/home";
    // Holds a relative entry and an empty one between two good ones; text/x-two is found only if
    // reading goes on past both.
    std::string dirs = t.root() + "/one:relative/dir::" + t.root() + "/two";
    // A null first argument means .local/share below home. That file is read before the data
    // directories, so *.own precedes *.own2.
    portal::MimeGlobs db = portal::LoadSharedMime(nullptr, dirs.c_str(), home);
    EXPECT_EQ(portal::GlobsOf(db, "text/x-own"), (Globs{"*.own", "*.own2"}));
    EXPECT_EQ(portal::GlobsOf(db, "text/x-two"), Globs{"*.two"});
    db = portal::LoadSharedMime((t.root() + "/user").c_str(), dirs.c_str(), home);
    EXPECT_EQ(portal::GlobsOf(db, "text/x-user"), Globs{"*.usr"});
    EXPECT_EQ(portal::GlobsOf(db, "text/x-own"), Globs{"*.own2"});  // home's file is not read then
    // A relative first argument, no directory list and an empty home leave no way to reach this
    // tree's files.
    db = portal::LoadSharedMime("relative", nullptr, "");
    EXPECT_TRUE(portal::GlobsOf(db, "text/x-own").empty());
}

}  // namespace
