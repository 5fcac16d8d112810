// The file system changing under the dialog, and file systems that refuse
// changes: a directory removed while listed, a file renamed or a name taken
// by someone else while a sub-dialog is open, unreadable entries, a
// read-only mount, a read-only and a full file system. Each ends in the
// dialog's message, and nothing on the disk is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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
using at::ClickParent;
using at::ClickRename;
using at::ClickRmDir;
using at::Pause;

void ClearPrompt(Lines& s) {
    s.push_back("key end");
    for (int i = 0; i < 13; ++i) s.push_back("key backspace");
}

// The four operations through the dialog, each ending in a shot taken
// while its outcome (message or mark) shows, then closing what is open.
void Delete(Lines& s, int row, const std::string& shot, bool fails) {
    s.insert(s.end(), {ClickDelete, Pause, ClickRow(row), "wait 2", "key enter", "wait 2", "shot " + shot});
    if (fails) s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
    s.push_back(Pause);
}
void Rename(Lines& s, int row, const std::string& to, const std::string& shot, bool fails) {
    s.insert(s.end(), {ClickRename, Pause, ClickRow(row), "wait 2"});
    ClearPrompt(s);
    s.insert(s.end(), {"type " + to, "key enter", "wait 2", "shot " + shot});
    if (fails) s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
    s.push_back(Pause);
}
void MakeDir(Lines& s, const std::string& name, const std::string& shot, bool fails) {
    s.insert(s.end(), {ClickMkDir, Pause, "type " + name, "key enter", "wait 2", "shot " + shot});
    if (fails) s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
    s.push_back(Pause);
}
void RemoveDir(Lines& s, int row, const std::string& shot, bool fails) {
    s.insert(s.end(), {ClickRmDir, Pause, ClickRow(row), "wait 2", "key enter", "wait 2", "shot " + shot});
    if (fails) s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
    s.push_back(Pause);
}

// The tree of the refusing file systems. Rows: \EMPTY, \FULL, A.txt, B.txt.
void RefusingTree(DialogRun& run) {
    run.Dir("c/EMPTY");
    run.File("c/FULL/INSIDE.TXT", "inside");
    run.File("c/A.TXT", "alpha");
    run.File("c/B.TXT", "bravo");
}

// Every change refused: delete, rename, make and remove directory.
Lines RefusedScript() {
    Lines s;
    Delete(s, 3, "delete.png", true);
    Rename(s, 4, "NEW.TXT", "rename.png", true);
    MakeDir(s, "NEWDIR", "mkdir.png", true);
    RemoveDir(s, 1, "rmdir.png", true);
    s.insert(s.end(), {"shot end.png", "key alt+c"});
    return s;
}

void ExpectRefusals(DialogRun& run, const RunResult& r) {
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(ShowsMessage(run.LoadShot("delete.png"), "Couldn't delete file."));
    EXPECT_TRUE(ShowsMessage(run.LoadShot("rename.png"), "Couldn't rename file."));
    EXPECT_TRUE(ShowsMessage(run.LoadShot("mkdir.png"), "Couldn't create directory."));
    EXPECT_TRUE(ShowsMessage(run.LoadShot("rmdir.png"), "Couldn't remove directory."));
    EXPECT_EQ(Rows(run.LoadShot("end.png"), 1, 5),
              (std::vector<std::string>{"\\EMPTY", "\\FULL", "A.txt", "B.txt", ""}));
}

// The form of the listing the tmpfs runs leave behind.
std::string FindListing(const std::string& dir) {
    std::string cmd =
        "cd '" + dir +
        "' && find . -mindepth 1 \\( -type f -printf 'f %s %P\\n' \\) -o -printf '%y %P\\n' | LC_ALL=C sort";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace

// [SECTION] Changes made by someone else while the dialog runs

TEST(HostileChanges, DirectoryRemovedWhileListedThenClicked) {
    DialogRun run;
    run.File("c/GONE/INNER.TXT", "x");
    run.File("c/KEEP.TXT", "keep");
    LiveRun live(run, {"shot listed.png", "hold listed", ClickRow(1), "wait 2", "shot clicked.png",
                       "key enter", "wait 2", "shot after.png", "key alt+c"});
    ASSERT_TRUE(live.Reached("listed"));
    fs::remove_all(run.Path("c/GONE"));
    ASSERT_TRUE(live.Release("listed"));
    RunResult r = live.Finish();
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Rows(run.LoadShot("listed.png"), 1, 2), (std::vector<std::string>{"\\GONE", "Keep.txt"}));
    EXPECT_TRUE(ShowsMessage(run.LoadShot("clicked.png"), "Couldn't change directory."));
    Shot after = run.LoadShot("after.png");
    EXPECT_EQ(Rows(after, 1, 2), (std::vector<std::string>{"Keep.txt", ""})) << "the listing is read again";
    EXPECT_EQ(Trim(ReadText(after, at::PathX, at::PathY, 38)), "C:\\");
    EXPECT_EQ(run.Read("c/KEEP.TXT"), "keep");
}

TEST(HostileChanges, CurrentDirectoryRemovedUnderTheDialog) {
    DialogRun run;
    run.File("c/WORK/DEEP/FILE.TXT", "x");
    run.File("c/TOP.TXT", "top");
    // Into \WORK\DEEP, then both go while the dialog shows them.
    Lines s = {ClickRow(1), Pause,    ClickRow(2),       Pause,      "shot deep.png", "hold inside",
               ClickParent, "wait 2", "shot parent.png", "key alt+c"};
    LiveRun live(run, s);
    ASSERT_TRUE(live.Reached("inside"));
    fs::remove_all(run.Path("c/WORK"));
    ASSERT_TRUE(live.Release("inside"));
    RunResult r = live.Finish();
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Trim(ReadText(run.LoadShot("deep.png"), at::PathX, at::PathY, 38)), "C:\\WORK\\DEEP");
    Shot parent = run.LoadShot("parent.png");
    EXPECT_EQ(Trim(ReadText(parent, at::PathX, at::PathY, 38)), "C:\\") << "falls back to what still exists";
    EXPECT_EQ(Rows(parent, 1, 2), (std::vector<std::string>{"Top.txt", ""}));
    EXPECT_EQ(run.Read("c/TOP.TXT"), "top");
}

TEST(HostileChanges, FileRenamedBySomeoneElseWhileTheRenameDialogIsOpen) {
    DialogRun run;
    run.File("c/A.TXT", "alpha");
    run.File("c/B.TXT", "bravo");
    Lines s = {ClickRename, Pause, ClickRow(1), "wait 2", "hold open"};
    ClearPrompt(s);
    s.insert(s.end(), {"type NEW.TXT", "key enter", "wait 2", "shot refused.png"});
    s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
    s.insert(s.end(), {"key alt+c"});
    LiveRun live(run, s);
    ASSERT_TRUE(live.Reached("open"));
    fs::rename(run.Path("c/A.TXT"), run.Path("c/Z.TXT"));
    ASSERT_TRUE(live.Release("open"));
    RunResult r = live.Finish();
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(ShowsMessage(run.LoadShot("refused.png"), "Couldn't rename file."));
    EXPECT_EQ(run.Read("c/Z.TXT"), "alpha");
    EXPECT_EQ(run.Read("c/B.TXT"), "bravo");
    EXPECT_FALSE(run.Exists("c/new.txt"));
    EXPECT_FALSE(run.Exists("c/NEW.TXT"));
}

// The new name appears on the host after the user typed it: in the form a
// rename through DOS would make, in upper case, or as a directory. The
// rename fails and neither entry changes.
TEST(HostileChanges, NameTakenBeforeTheRenameIsDone) {
    struct Case {
        const char* taken;
        bool dir;
    };
    for (const Case& c :
         {Case{"new.txt", false}, Case{"NEW.TXT", false}, Case{"New.Txt", false}, Case{"new.txt", true}}) {
        SCOPED_TRACE(std::string(c.taken) + (c.dir ? " (directory)" : ""));
        DialogRun run;
        run.File("c/A.TXT", "alpha");
        Lines s = {ClickRename, Pause, ClickRow(1), "wait 2"};
        ClearPrompt(s);
        s.insert(s.end(), {"type NEW.TXT", "hold typed", "key enter", "wait 2", "shot refused.png"});
        s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
        s.push_back("key alt+c");
        LiveRun live(run, s);
        ASSERT_TRUE(live.Reached("typed"));
        if (c.dir)
            run.Dir(std::string("c/") + c.taken);
        else
            run.File(std::string("c/") + c.taken, "someone else's");
        ASSERT_TRUE(live.Release("typed"));
        RunResult r = live.Finish();
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_TRUE(ShowsMessage(run.LoadShot("refused.png"), "Couldn't rename file."));
        EXPECT_EQ(run.Read("c/A.TXT"), "alpha");
        if (c.dir) {
            EXPECT_TRUE(fs::is_directory(run.Path(std::string("c/") + c.taken)));
        } else {
            EXPECT_EQ(run.Read(std::string("c/") + c.taken), "someone else's");
        }
    }
}

// The directory behind a drive goes away: the other drive's button says the
// drive is not ready; the current drive, gone too, lists nothing and
// refuses to be entered; both come back when their directories do.
TEST(HostileChanges, DriveDirectoriesRemovedAndBack) {
    DialogRun run;
    run.File("c/SUB/C.TXT", "c");
    run.File("d/D.TXT", "d");
    const std::string ClickDriveD = ClickButton("D:", "CDY");
    Lines s = {"hold gone",     ClickDriveD,      "wait 2",    "shot notready.png", "key enter", "wait 2",
               Pause,           ClickRow(1),      "wait 2",    "shot nosub.png",    "key enter", "wait 2",
               Pause,           "shot empty.png", "hold back", ClickDriveD,         "wait 2",    Pause,
               "shot back.png", "key alt+c"};
    LiveOptions opt;
    opt.extra = {"--mount", "D:=" + run.Path("d")};
    LiveRun live(run, s, opt);
    ASSERT_TRUE(live.Reached("gone"));
    fs::rename(run.Path("c"), run.Path("c.away"));
    fs::rename(run.Path("d"), run.Path("d.away"));
    ASSERT_TRUE(live.Release("gone"));
    ASSERT_TRUE(live.Reached("back"));
    fs::rename(run.Path("c.away"), run.Path("c"));
    fs::rename(run.Path("d.away"), run.Path("d"));
    ASSERT_TRUE(live.Release("back"));
    RunResult r = live.Finish();
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(ShowsMessage(run.LoadShot("notready.png"), "Drive not ready."));
    EXPECT_TRUE(ShowsMessage(run.LoadShot("nosub.png"), "Couldn't change directory."));
    EXPECT_EQ(Rows(run.LoadShot("empty.png"), 1, 2), (std::vector<std::string>{"<Empty Dir>", ""}));
    Shot back = run.LoadShot("back.png");
    EXPECT_EQ(Rows(back, 1, 2), (std::vector<std::string>{"D.txt", ""}));
    EXPECT_EQ(Trim(ReadText(back, at::PathX, at::PathY, 38)), "D:\\");
    EXPECT_EQ(run.Read("c/SUB/C.TXT"), "c");
    EXPECT_EQ(run.Read("d/D.TXT"), "d");
}

// While the delete sub-dialog is open, the file or the directory above it
// is swapped for a symlink to a file outside the drive. The delete may
// remove the link itself, never what lies outside.
TEST(HostileChanges, EntrySwappedForALinkOutOfTheDrive) {
    struct Case {
        const char* swapped;  // under c/
        bool linkRemoved;     // the delete goes through, on the link
    };
    for (const Case& c : {Case{"SUB/FILE.TXT", true}, Case{"SUB", false}}) {
        SCOPED_TRACE(c.swapped);
        DialogRun run;
        run.File("c/SUB/FILE.TXT", "inside");
        run.File("outside/FILE.TXT", "outside");
        run.File("outside/SUB/FILE.TXT", "outside too");
        // Into \SUB, then delete mode on File.txt (rows \.., File.txt).
        Lines s = {ClickRow(1), Pause,       ClickDelete, Pause,    ClickRow(2),
                   "wait 2",    "hold open", "key enter", "wait 2", "shot result.png"};
        s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
        s.push_back("key alt+c");
        LiveRun live(run, s);
        ASSERT_TRUE(live.Reached("open"));
        const std::string swapped = run.Path(std::string("c/") + c.swapped);
        fs::rename(swapped, run.Path("c/MOVED"));
        const std::string target = run.Path(std::string("outside/") + (c.linkRemoved ? "FILE.TXT" : "SUB"));
        ASSERT_EQ(symlink(target.c_str(), swapped.c_str()), 0);
        ASSERT_TRUE(live.Release("open"));
        RunResult r = live.Finish();
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        Shot result = run.LoadShot("result.png");
        EXPECT_EQ(run.Read("outside/FILE.TXT"), "outside");
        EXPECT_EQ(run.Read("outside/SUB/FILE.TXT"), "outside too");
        EXPECT_TRUE(fs::exists(run.Path("c/MOVED")));
        if (c.linkRemoved) {
            EXPECT_EQ(SizeLine(result), "   DELETED   ");
            EXPECT_FALSE(fs::exists(fs::symlink_status(swapped)));
        } else {
            EXPECT_TRUE(ShowsMessage(result, "Couldn't delete file."));
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(swapped)));
        }
    }
}

// The hardest race for a rename that must not replace: the entry that held
// the new name goes, and another appears under the very host name the
// rename would make, after the dialog has read the directory. The DOS
// names still say the name is free; only the host's no-replace rename
// stands between the user and someone else's file.
TEST(HostileChanges, NameFreedAndRetakenUnderTheHostName) {
    DialogRun run;
    run.File("c/A.TXT", "alpha");
    run.File("c/NEW.TXT", "old");
    // Rows: A.txt, New.txt.
    Lines s = {ClickRename, Pause, ClickRow(1), "wait 2"};
    ClearPrompt(s);
    s.insert(s.end(), {"type NEW.TXT", "hold typed", "key enter", "wait 2", "shot refused.png"});
    s.insert(s.end(), CloseAfterFailure.begin(), CloseAfterFailure.end());
    s.push_back("key alt+c");
    LiveRun live(run, s);
    ASSERT_TRUE(live.Reached("typed"));
    fs::remove(run.Path("c/NEW.TXT"));
    run.File("c/new.txt", "someone else's");
    ASSERT_TRUE(live.Release("typed"));
    RunResult r = live.Finish();
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(ShowsMessage(run.LoadShot("refused.png"), "Couldn't rename file."));
    EXPECT_EQ(run.Read("c/new.txt"), "someone else's");
    EXPECT_EQ(run.Read("c/A.TXT"), "alpha");
}

// [SECTION] Entries and file systems that refuse

TEST(HostileChanges, UnreadableDirectoryAndFile) {
    const bool root = geteuid() == 0;
    if (root && !hostile::CanRunAsNobody())
        GTEST_SKIP() << "running as root, and setpriv cannot drop to nobody: permissions would not bind";
    DialogRun run;
    run.Dir("c/LOCKED");
    run.File("c/LOCKED/INSIDE.TXT", "inside");
    run.File("c/SECRET.TXT", "secret");
    run.File("c/OPEN.TXT", "open");
    chmod(run.Path("c/LOCKED").c_str(), 0);
    chmod(run.Path("c/SECRET.TXT").c_str(), 0);
    // Rows: \LOCKED, Open.txt, Secret.txt.
    Lines s = {"shot start.png", ClickRow(1), "wait 2", "shot locked.png", "key enter", "wait 2", Pause};
    Delete(s, 3, "delete.png", true);
    s.insert(s.end(), {"shot end.png", "key alt+c"});
    LiveOptions opt;
    opt.asNobody = root;
    LiveRun live(run, s, opt);
    RunResult r = live.Finish();
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Rows(run.LoadShot("start.png"), 1, 4),
              (std::vector<std::string>{"\\LOCKED", "Open.txt", "Secret.txt", ""}));
    EXPECT_TRUE(ShowsMessage(run.LoadShot("locked.png"), "Couldn't change directory."));
    EXPECT_TRUE(ShowsMessage(run.LoadShot("delete.png"), "Couldn't delete file.")) << "it is read-only to us";
    EXPECT_EQ(Rows(run.LoadShot("end.png"), 1, 4),
              (std::vector<std::string>{"\\LOCKED", "Open.txt", "Secret.txt", ""}));
    chmod(run.Path("c/LOCKED").c_str(), 0755);
    chmod(run.Path("c/SECRET.TXT").c_str(), 0644);
    EXPECT_EQ(run.Read("c/SECRET.TXT"), "secret");
    EXPECT_EQ(run.Read("c/LOCKED/INSIDE.TXT"), "inside");
}

TEST(HostileChanges, ReadOnlyMountRefusesEveryChange) {
    DialogRun run;
    RefusingTree(run);
    std::string before = hostile::Snapshot(run.Path("c"));
    RunResult r = hostile::Play(run, RefusedScript(), {"--mount", "C:=" + run.Path("c") + ",ro"});
    ExpectRefusals(run, r);
    EXPECT_EQ(hostile::Snapshot(run.Path("c")), before);
}

TEST(HostileChanges, ReadOnlyFileSystemRefusesEveryChange) {
    if (!hostile::CanMountTmpfs()) GTEST_SKIP() << "no private mount namespace with a tmpfs here";
    DialogRun run;
    RefusingTree(run);
    std::string before = FindListing(run.Path("c"));
    LiveOptions opt;
    opt.tmpfsKib = 256;
    opt.tmpfsReadOnly = true;
    LiveRun live(run, RefusedScript(), opt);
    RunResult r = live.Finish();
    ExpectRefusals(run, r);
    EXPECT_EQ(live.TmpfsListing(), before);
}

// A tmpfs with no inode left: a new directory is refused; once a delete has
// freed one, it can be made.
TEST(HostileChanges, FullFileSystem) {
    if (!hostile::CanMountTmpfs()) GTEST_SKIP() << "no private mount namespace with a tmpfs here";
    DialogRun run;
    RefusingTree(run);
    std::string before = FindListing(run.Path("c"));
    LiveOptions opt;
    opt.tmpfsKib = 256;
    opt.tmpfsInodes = 6;  // the root and the five entries
    Lines s;
    MakeDir(s, "NEWDIR", "full.png", true);
    Delete(s, 4, "deleted.png", false);  // B.txt
    MakeDir(s, "NEWDIR", "made.png", false);
    s.insert(s.end(), {"shot end.png", "key alt+c"});
    LiveRun live(run, s, opt);
    RunResult r = live.Finish();
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(ShowsMessage(run.LoadShot("full.png"), "Couldn't create directory."));
    EXPECT_EQ(SizeLine(run.LoadShot("deleted.png")), "   DELETED   ");
    EXPECT_EQ(Rows(run.LoadShot("end.png"), 1, 5),
              (std::vector<std::string>{"\\EMPTY", "\\FULL", "\\NEWDIR", "A.txt", ""}));
    EXPECT_EQ(before, "d EMPTY\nd FULL\nf 5 A.TXT\nf 5 B.TXT\nf 6 FULL/INSIDE.TXT\n");
    EXPECT_EQ(live.TmpfsListing(), "d EMPTY\nd FULL\nd newdir\nf 5 A.TXT\nf 6 FULL/INSIDE.TXT\n");
}
