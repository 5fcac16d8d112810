// Random DOS paths and calls against a drive with links out of it and a
// second drive inside it: whatever the calls do, no host path they reach
// lies outside the drive, and nothing outside the drive changes.
#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <random>
#include <set>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/host_drives.h"
#include "tests/support/hosttree.h"

namespace {

// Sorted names, "." and ".." among them, so two listings compare equal whatever order readdir
// gives. Only names are compared, not contents, and a directory that cannot be opened gives an
// empty set.
std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> r;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* de = readdir(d)) r.insert(de->d_name);
        closedir(d);
    }
    return r;
}

// Follows links with realpath before comparing, so root must itself be link-free and without a
// trailing slash. The added "/" keeps a root /t/drive from accepting /t/drive2. An empty path
// counts as inside, and one that realpath cannot resolve is judged as spelled.
bool InsideOf(const std::string& root, const std::string& path) {
    if (path.empty()) return true;
    char real[PATH_MAX];
    std::string p = realpath(path.c_str(), real) ? real : path;
    return p == root || p.compare(0, root.size() + 1, root + "/") == 0;
}

TEST(DosRandom, CallsNeverReachOutsideTheDrive) {
    HostTree tree(
        "f beside.txt keep\nd outer\nf outer/secret.txt keep\n"
        "d drive/sub/deeper\nf drive/sub/in.txt x\nf drive/file.txt y\n"
        "l drive/linkout ../outer\nl drive/linkin sub\nl drive/abs /\nl drive/updir ..\n"
        "l drive/sub/back ../..\nl drive/secret.txt ../outer/secret.txt\n");
    tree.MountFresh('C', "drive");
    tree.MountAlso('D', "drive/sub");
    const std::string root = tree.Path("drive");
    const auto outerBefore = Listing(tree.Path("outer"));
    const auto rootBefore = Listing(tree.Root());

    const char* tokens[] = {"..",   ".",      "SUB",    "LINKOUT",  "LINKIN",     "ABS",   "UPDIR",
                            "BACK", "DEEPER", "IN.TXT", "FILE.TXT", "SECRET.TXT", "OUTER", "*",
                            "?",    "",       "...",    "X",        "NEW",        "sub",   "Beside.txt"};
    const char* seps[] = {"\\", "/", "\\\\"};
    const char* starts[] = {"", "\\", "C:", "C:\\", "D:", "D:\\", "/"};
    // A fixed seed repeats the same calls on each run, so a failure can be reproduced.
    std::mt19937 rng(20240601);
    // The array is taken by reference because sizeof must see its full size, not a pointer's.
    auto pick = [&](auto& arr) { return arr[rng() % (sizeof arr / sizeof arr[0])]; };
    int named = 0;  // paths that named an entry
    for (int i = 0; i < 4000; ++i) {
        std::string p = pick(starts);
        int n = 1 + static_cast<int>(rng() % 6);
        // No separator precedes the first token, so "C:" with ".." and "SUB" can give "C:..\SUB",
        // relative to the current directory. Empty tokens leave doubled or trailing separators.
        for (int k = 0; k < n; ++k) p += std::string(k ? pick(seps) : "") + pick(tokens);
        PString path(p);
        switch (rng() % 7) {
            case 0:
                dos::ChangeDir(path);
                break;
            case 1:
                dos::MakeDir(path);
                break;
            case 2:
                dos::RemoveDir(path);
                break;
            case 3:
                dos::DeleteFile(path);
                break;
            case 4:
                dos::RenameFile(path, PString(std::string(pick(starts)) + pick(tokens)));
                break;
            case 5: {
                uint16_t h;
                if (dos::OpenRead(path, h) == 0) dos::CloseFile(h);
                break;
            }
            default: {
                dos::SearchRec sr;
                for (uint16_t rc = dos::FindFirst(path, 0x3F, sr); rc == 0; rc = dos::FindNext(sr)) {
                }
            }
        }
        // A name may denote a link out of the drive (an entry of the drive),
        // but no path passes through one.
        std::string host = dos::HostPathOf(path);
        if (!host.empty()) {
            ASSERT_TRUE(host == root || host.rfind(root + "/", 0) == 0) << p << " -> " << host;
            // The parent is resolved, not the entry, so a link used midway is caught even where
            // the spelling stays under root. The root is exempt, since its own parent lies
            // outside.
            ASSERT_TRUE(host == root || InsideOf(root, host.substr(0, host.rfind('/'))))
                << p << " -> " << host;
            struct stat st;
            // For C:\LINKOUT the entry resolves to outer, which passes only because lstat, which
            // does not follow links, sees the link itself.
            ASSERT_TRUE(InsideOf(root, host) || (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
                << p << " -> " << host;
            ++named;
        }
        // Checks C's current directory after each step, as an earlier ChangeDir affects later
        // relative paths.
        ASSERT_TRUE(InsideOf(root, dos::HostPathOf("C:."))) << "after " << p;
        if (i % 97 == 0) dos::ChangeDir("C:\\");
    }
    // Without this floor the test would pass even if nearly every path named nothing.
    EXPECT_GT(named, 200);  // the walk reached deep enough to mean something
    EXPECT_EQ(Listing(tree.Path("outer")), outerBefore);
    EXPECT_EQ(tree.Read("outer/secret.txt"), "keep");
    EXPECT_EQ(tree.Read("beside.txt"), "keep");
    auto rootAfter = Listing(tree.Root());
    EXPECT_EQ(rootAfter, rootBefore);
}

}  // namespace
