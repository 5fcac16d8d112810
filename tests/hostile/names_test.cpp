// Host trees with hostile names, through the whole dialog: the listing shows
// every entry under a sound DOS name, and rename and delete through the
// dialog act on exactly the host entry behind the name shown.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/hostile/live_run.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/dialog_steps.h"

using namespace dlgtest;
using hostile::Lines;
namespace fs = std::filesystem;

namespace {

using at::ClickDelete;
using at::ClickMkDir;
using at::ClickRename;
using at::Pause;

void Symlink(DialogRun& run, const std::string& target, const std::string& rel) {
    ASSERT_EQ(symlink(target.c_str(), run.Path(rel).c_str()), 0) << rel;
}
void Fifo(DialogRun& run, const std::string& rel) {
    ASSERT_EQ(mkfifo(run.Path(rel).c_str(), 0644), 0) << rel;
}
void Socket(DialogRun& run, const std::string& rel) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = run.Path(rel);
    ASSERT_LT(path.size(), sizeof addr.sun_path) << path;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
    close(fd);
}

// The steps of a delete or a rename through the dialog, by row.
void DeleteRow(Lines& s, int row, const std::string& shot) {
    s.insert(s.end(),
             {ClickDelete, Pause, ClickRow(row), "wait 2", "key enter", "wait 2", "shot " + shot, Pause});
}
void RenameRow(Lines& s, int row, const std::string& to, const std::string& shot) {
    s.insert(s.end(), {ClickRename, Pause, ClickRow(row), "wait 2", "key end"});
    for (int i = 0; i < 13; ++i) s.push_back("key backspace");
    s.insert(s.end(), {"type " + to, "key enter", "wait 2", "shot " + shot, Pause});
}

}  // namespace

// Every hostile host name gets a DOS name the user can read and type:
// the plain form when it is one, NAME~N.EXT otherwise, each only once.
TEST(HostileNames, ListingShowsEveryEntryUnderASoundDosName) {
    DialogRun run;
    run.File("c/readme.txt", "lower");
    run.File("c/Readme.txt", "mixed");
    run.File("c/README.TXT", "upper");
    run.File("c/caf\xe9.txt", "not UTF-8");
    run.File("c/" + std::string(251, 'a') + ".txt", "255 bytes");
    run.File("c/back\\slash.txt");
    run.File("c/co:lon.txt");
    run.File("c/star*.txt");
    run.File("c/what?.txt");
    run.File("c/with space.txt");
    run.File("c/trailing.");
    run.File("c/...");
    run.File("c/.hidden");
    run.File("c/na\xc3\xafve.txt");
    run.File("c/\xe2\x82\xac.txt");  // a character without a code page 437 code
    run.Dir("c/Long Directory");
    run.Dir("c/sub.dir.x");
    run.Dir("c/" + std::string(255, 'd'));
    Symlink(run, "nowhere", "c/dangling");
    Symlink(run, "loop", "c/loop");
    Symlink(run, "/", "c/escape");
    Symlink(run, "sub.dir.x", "c/inside");
    Fifo(run, "c/pipe");
    Socket(run, "c/sock");
    RunResult r =
        hostile::Play(run, {"shot list.png", "key end", "key backspace", "key backspace", "key backspace",
                            "type _*.*", "key enter", "wait 2", "shot more.png", "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> rows = Rows(run.LoadShot("list.png"), 1, 23);
    std::vector<std::string> expected = {
        "\\DDDDDD~1",   "\\INSIDE",    "\\LONGDI~1", "\\SUBDIR~1.X", "Aaaaaa~1.txt", "Backsl~1.txt",
        "Caf_~1.txt",   "Colon~1.txt", "Dangling",   "Escape",       "Hidden~1",     "Loop",
        "Na\x8bve.txt", "Pipe",        "Readme.txt", "Readme~1.txt", "Readme~2.txt", "Sock",
        "Star~1.txt",   "Traili~1",    "What~1.txt", "Withsp~1.txt", "_~1"};
    EXPECT_EQ(rows, expected);
    // The 24th: only "_" names and the directories with this pattern.
    EXPECT_EQ(Rows(run.LoadShot("more.png"), 5, 7), (std::vector<std::string>{"_~1", "_~1.txt", ""}));
}

// Delete and rename through the dialog, each on the row that shows the
// entry: the host entry behind that name changes, and nothing else does,
// whether it differs from others only in case, is no UTF-8, holds a space,
// or is a link, a FIFO or a socket (which are removed as themselves).
TEST(HostileNames, RenameAndDeleteActOnTheHostEntryShown) {
    DialogRun run;
    run.File("c/README.TXT", "upper");
    run.File("c/Readme.txt", "mixed");
    run.File("c/readme.txt", "lower");
    run.File("c/with space.txt", "space");
    run.File("c/caf\xe9.txt", "latin1");
    run.File("c/target.dat", "kept behind the link");
    Symlink(run, "nowhere", "c/dangling");
    Symlink(run, "loop", "c/loop");
    Symlink(run, "target.dat", "c/link");
    Fifo(run, "c/pipe");
    Socket(run, "c/sock");
    // Rows: Caf_~1.txt, Dangling, Link, Loop, Pipe, Readme.txt, Readme~1.txt,
    // Readme~2.txt, Sock, Target.dat, Withsp~1.txt.
    Lines s = {"shot start.png"};
    DeleteRow(s, 7, "d1.png");                // Readme~1.txt: the host's Readme.txt
    RenameRow(s, 10, "SPACE.TXT", "r1.png");  // Withsp~1.txt
    DeleteRow(s, 2, "d2.png");                // Dangling
    DeleteRow(s, 4, "d3.png");                // Pipe (Link and Loop before it)
    DeleteRow(s, 3, "d4.png");                // Loop
    DeleteRow(s, 2, "d5.png");                // Link: the link, not its target
    RenameRow(s, 1, "CAFE.TXT", "r2.png");    // Caf_~1.txt
    DeleteRow(s, 4, "d6.png");                // Sock
    s.insert(s.end(), {"shot end.png", "key alt+c"});
    RunResult r = hostile::Play(run, s);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;

    EXPECT_EQ(
        Rows(run.LoadShot("start.png"), 1, 12),
        (std::vector<std::string>{"Caf_~1.txt", "Dangling", "Link", "Loop", "Pipe", "Readme.txt",
                                  "Readme~1.txt", "Readme~2.txt", "Sock", "Target.dat", "Withsp~1.txt", ""}));
    for (const char* shot : {"d1.png", "d2.png", "d3.png", "d4.png", "d5.png", "d6.png"})
        EXPECT_EQ(SizeLine(run.LoadShot(shot)), "   DELETED   ") << shot;
    for (const char* shot : {"r1.png", "r2.png"})
        EXPECT_EQ(SizeLine(run.LoadShot(shot)), "   RENAMED   ") << shot;
    EXPECT_EQ(
        Rows(run.LoadShot("end.png"), 1, 6),
        (std::vector<std::string>{"Cafe.txt", "Readme.txt", "Readme~2.txt", "Space.txt", "Target.dat", ""}));
    std::vector<std::pair<std::string, std::string>> kept = {{"README.TXT", "upper"},
                                                             {"readme.txt", "lower"},
                                                             {"space.txt", "space"},
                                                             {"cafe.txt", "latin1"},
                                                             {"target.dat", "kept behind the link"}};
    for (auto& [name, content] : kept) EXPECT_EQ(run.Read("c/" + name), content) << name;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(run.Path("c"))) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"README.TXT", "cafe.txt", "readme.txt", "space.txt", "target.dat"}));
}

// Thousands of names that need aliases in one directory: each gets its own,
// in host byte order, and a typed alias reaches exactly its file.
TEST(HostileNames, ThousandsOfAliasesInOneDirectory) {
    DialogRun run;
    constexpr int Count = 3000;
    for (int i = 1; i <= Count; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "c/file number %04d.txt", i);
        run.File(name, std::to_string(i));
    }
    RunResult r =
        hostile::Play(run, {"shot first.png", "key end", "key backspace", "key backspace", "key backspace",
                            "type FIL~1234.TXT", "key enter", "wait 2", "shot one.png", ClickDelete, Pause,
                            ClickRow(1), "wait 2", "key enter", "wait 2", "shot deleted.png", "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Rows(run.LoadShot("first.png"), 1, 3),
              (std::vector<std::string>{"Filenu~1.txt", "Filenu~2.txt", "Filenu~3.txt"}));
    EXPECT_EQ(Rows(run.LoadShot("one.png"), 1, 2), (std::vector<std::string>{"Fil~1234.txt", ""}));
    EXPECT_EQ(SizeLine(run.LoadShot("deleted.png")), "   DELETED   ");
    EXPECT_FALSE(run.Exists("c/file number 1234.txt"));
    int left = 0;
    for (const auto& e : fs::directory_iterator(run.Path("c"))) left += e.is_regular_file();
    EXPECT_EQ(left, Count - 1);
    EXPECT_EQ(run.Read("c/file number 1233.txt"), "1233");
    EXPECT_EQ(run.Read("c/file number 1235.txt"), "1235");
}

// Directories of 255-byte names that DOS sees as "_~1": sixteen of them are
// a DOS path DOS allows ("\_~1" sixteen times is 64 characters), and the
// host path of the last is longer than the host takes from "/". Names are
// resolved beneath the drive's own directory, so the dialog walks down all
// the way that DOS allows; nothing breaks.
TEST(HostileNames, HostPathsLongerThanTheHostTakes) {
    DialogRun run;
    constexpr int Levels = 16;
    const std::string name(255, '+');
    int fd = open(run.Path("c").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::vector<int> fds = {fd};
    for (int i = 0; i < Levels; ++i) {
        ASSERT_EQ(mkdirat(fds.back(), name.c_str(), 0755), 0) << "level " << i + 1;
        int next = openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(next, 0) << "level " << i + 1;
        fds.push_back(next);
    }
    ASSERT_GT(run.Path("c").size() + Levels * (name.size() + 1), static_cast<size_t>(PATH_MAX));
    Lines s;
    for (int i = 1; i <= Levels; ++i) s.insert(s.end(), {ClickRow(i == 1 ? 1 : 2), Pause});
    s.insert(s.end(), {"shot deepest.png", "key alt+c"});
    RunResult r = hostile::Play(run, s);
    // Cut the chain in two so that the tree can be removed by path.
    renameat(fds[Levels / 2], name.c_str(), fds[0], "cut");
    for (int f : fds) close(f);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot deepest = run.LoadShot("deepest.png");
    EXPECT_LT(FindText(deepest, at::MessageY, "Couldn't change directory."), 0);
    EXPECT_EQ(Rows(deepest, 1, 3), (std::vector<std::string>{"\\..", "", ""}));
    EXPECT_EQ(Trim(ReadText(deepest, at::PathX, at::PathY, 38)).substr(0, 5), "C:\\..")
        << "a long path, shortened";
}

// Accepting a hostile name with a double click: --print gives exactly the
// host path behind the name shown, bytes as on the host; entries that are
// no regular file print nothing.
TEST(HostileNames, PrintGivesTheHostPathBehindTheNameShown) {
    DialogRun run;
    run.File("c/README.TXT", "upper");
    run.File("c/Readme.txt", "mixed");
    run.File("c/caf\xe9.txt", "not UTF-8");
    run.File("c/" + std::string(251, 'a') + ".txt", "255 bytes");
    run.File("c/with space.txt", "space");
    run.File("c/na\xc3\xafve.txt", "naive");
    run.File("c/\xe2\x82\xac.txt", "euro");
    Symlink(run, "README.TXT", "c/link");
    Fifo(run, "c/pipe");
    Symlink(run, "nowhere", "c/zdangle");
    // Rows: Aaaaaa~1.txt, Caf_~1.txt, Link, Na\x8bve.txt, Pipe, Readme.txt,
    // Readme~1.txt, Withsp~1.txt, Zdangle, _~1.txt.
    struct Case {
        int row;
        std::string host;  // "" when nothing is printed
    };
    const std::vector<Case> cases = {
        {1, std::string(251, 'a') + ".txt"},
        {2, "caf\xe9.txt"},
        {3, "link"},
        {4, "na\xc3\xafve.txt"},
        {5, ""},
        {6, "README.TXT"},
        {7, "Readme.txt"},
        {8, "with space.txt"},
        {9, ""},
        {10, "\xe2\x82\xac.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        RunResult r = hostile::Play(
            run, {"dblclick 120 " + std::to_string(at::RowClickY(c.row)), "wait 5", "key alt+c"},
            {"--print"});
        ASSERT_EQ(r.ExitCode, c.host.empty() ? 1 : 0) << r.Err;  // 1: nothing chosen
        EXPECT_EQ(r.Out, c.host.empty() ? "" : run.Path("c/" + c.host) + "\n");
    }
}

// A rename or a new directory whose name is already the DOS name of another
// entry (its plain form, or an alias the host name does not show) is
// refused: no host entry is replaced, none gets a second DOS name.
TEST(HostileNames, NewNamesThatAreAnotherEntrysDosName) {
    struct Case {
        const char* typed;
        bool mkdir;  // make a directory instead of renaming A.TXT
    };
    for (const Case& c : {Case{"README~1.TXT", false}, Case{"README.TXT", false}, Case{"LONGFI~1.TEX", false},
                          Case{"TRAIL~1", false}, Case{"README~1.TXT", true}, Case{"TRAIL~1", true}}) {
        SCOPED_TRACE(std::string(c.mkdir ? "mkdir " : "rename to ") + c.typed);
        DialogRun run;
        run.File("c/A.TXT", "alpha");
        run.File("c/readme.txt", "plain");     // README.TXT
        run.File("c/Readme.txt ", "spaced");   // README~1.TXT
        run.File("c/trail.", "dotted");        // TRAIL~1
        run.File("c/long file.text", "long");  // LONGFI~1.TEX
        const std::string before = hostile::Snapshot(run.Path("c"));
        Lines s;
        if (c.mkdir) {
            s = {ClickMkDir, Pause, "type " + std::string(c.typed)};
        } else {
            s = {ClickRename, Pause, ClickRow(1), "wait 2", "key end"};
            for (int i = 0; i < 6; ++i) s.push_back("key backspace");
            s.push_back("type " + std::string(c.typed));
        }
        s.insert(s.end(), {"key enter", "wait 2", "shot refused.png", "key enter", "wait 2", "key esc",
                           "key esc", "wait 2", "key alt+c"});
        RunResult r = hostile::Play(run, s);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_GE(FindText(run.LoadShot("refused.png"), at::MessageY,
                           c.mkdir ? "Couldn't create directory." : "Couldn't rename file."),
                  0);
        EXPECT_EQ(hostile::Snapshot(run.Path("c")), before);
    }
}
