// A directory that fills the default heap. The listing stops early enough
// that every sub-dialog still opens over it with its failure message, and
// so do the messages of the dialog's own loop; "Shown:" says how many
// entries the list holds. Before, such a listing took the last bytes and
// Rename, Delete, MkDir, RmDir and "Drive not ready." showed nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/hostile/live_run.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/dialog_steps.h"

using namespace dlgtest;
using hostile::Lines;
using hostile::LiveOptions;
using hostile::LiveRun;
namespace fs = std::filesystem;

namespace {

using at::ClickDelete;
using at::ClickMkDir;
using at::ClickRename;
using at::ClickRmDir;
using at::Pause;

std::string Heading(const Shot& s, int cells) {  // a sub-dialog's heading
    return ReadText(s, 142, 102, cells);
}

}  // namespace

TEST(HostileFullHeap, SubDialogsAndMessagesOpenOverAListingThatFillsTheHeap) {
    constexpr int Files = 12800;  // 48-byte nodes: more than the 640 KiB heap holds beside the dialog
    DialogRun run;
    run.File("c/SUB/KEEP.TXT", "keep");
    for (int i = 0; i < Files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/c/F%05d.TXT", i);
        std::ofstream(run.Root() + name);
    }
    run.ReadOnly("c/F00002.TXT");
    run.Dir("d");
    // Rows: \SUB, F00000.txt, F00001.txt, F00002.txt (read-only).
    Lines s = {"wait 1",    "shot start.png", ClickRename,       Pause,
               ClickRow(2), "wait 2",         "shot rename.png", "key end"};
    for (int i = 0; i < 5; ++i) s.push_back("key backspace");
    s.insert(s.end(), {"type 1.TXT", "key enter", "wait 2", "shot rename-failed.png"});
    s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
    s.insert(s.end(), {ClickDelete, Pause, ClickRow(4), "wait 2", "shot delete.png", "key enter", "wait 2",
                       "shot delete-failed.png"});
    s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
    s.insert(s.end(), {ClickMkDir, Pause, "shot mkdir.png", "type SUB", "key enter", "wait 2",
                       "shot mkdir-failed.png"});
    s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
    s.insert(s.end(), {ClickRmDir, Pause, ClickRow(1), "wait 2", "shot rmdir.png", "key enter", "wait 2",
                       "shot rmdir-failed.png"});
    s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
    // A success reads the listing again; the next sub-dialog still opens.
    s.insert(s.end(), {ClickDelete, Pause, ClickRow(2), "wait 2", "key enter", "wait 2", "shot deleted.png",
                       ClickRename, Pause, ClickRow(2), "wait 2", "shot again.png", "key esc", "key esc",
                       "wait 2", Pause});
    // Drive D: and the listed \SUB go away: the loop's own messages.
    s.insert(s.end(),
             {"hold gone", ClickButton("D:", "CDY"), "wait 2", "shot not-ready.png", "key enter", "wait 2",
              Pause, ClickRow(1), "wait 2", "shot no-dir.png", "key enter", "wait 2", Pause, "key alt+c"});
    LiveOptions opt;
    opt.extra = {"--mount", "D:=" + run.Path("d")};
    LiveRun live(run, s, opt);
    ASSERT_TRUE(live.Reached("gone"));
    fs::remove(run.Path("d"));
    fs::rename(run.Path("c/SUB"), run.Path("SUB.away"));
    ASSERT_TRUE(live.Release("gone"));
    RunResult r = live.Finish();
    ASSERT_EQ(r.ExitCode, 0) << r.Err;

    Shot start = run.LoadShot("start.png");
    EXPECT_EQ(ReadText(start, at::FilesX, at::FilesY + 7, 5), std::to_string(Files + 1));
    EXPECT_EQ(ReadText(start, at::FilesX, at::FilesY + 14, 6), "Shown:") << "the listing stopped early";
    const std::string shownText = Trim(ReadText(start, at::FilesX, at::FilesY + 21, 5));
    const int shown = shownText.empty() ? Files + 1 : std::atoi(shownText.c_str());
    EXPECT_LT(shown, Files + 1);
    EXPECT_GT(shown, Files - 400) << "no more is held back than the sub-dialogs need";

    EXPECT_EQ(Heading(run.LoadShot("rename.png"), 12), "Rename File:");
    EXPECT_TRUE(ShowsMessage(run.LoadShot("rename-failed.png"), "Couldn't rename file."));
    EXPECT_EQ(Heading(run.LoadShot("delete.png"), 12), "Delete File:");
    EXPECT_TRUE(ShowsMessage(run.LoadShot("delete-failed.png"), "Couldn't delete file."));
    EXPECT_EQ(Heading(run.LoadShot("mkdir.png"), 15), "Make Directory:");
    EXPECT_TRUE(ShowsMessage(run.LoadShot("mkdir-failed.png"), "Couldn't create directory."));
    EXPECT_EQ(Heading(run.LoadShot("rmdir.png"), 17), "Remove Directory:");
    EXPECT_TRUE(ShowsMessage(run.LoadShot("rmdir-failed.png"), "Couldn't remove directory."));
    EXPECT_EQ(ReadText(run.LoadShot("deleted.png"), at::InfoX, at::FileInfoY + 14, 13), "   DELETED   ");
    EXPECT_EQ(Heading(run.LoadShot("again.png"), 12), "Rename File:");
    EXPECT_TRUE(ShowsMessage(run.LoadShot("not-ready.png"), "Drive not ready."));
    EXPECT_TRUE(ShowsMessage(run.LoadShot("no-dir.png"), "Couldn't change directory."));

    EXPECT_FALSE(run.Exists("c/F00000.TXT")) << "the one delete that was meant to succeed";
    EXPECT_TRUE(run.Exists("c/F00001.TXT"));
    EXPECT_TRUE(run.Exists("c/F00002.TXT"));
    EXPECT_EQ(run.Read("SUB.away/KEEP.TXT"), "keep");
}
