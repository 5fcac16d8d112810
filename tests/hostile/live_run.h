// Whole-program runs for the hostile-input tests that need more than a
// script played to its end: the program runs in the background while the
// test changes the host tree at fixed points of the script, optionally as
// an unprivileged user (so that file permissions bind even when the tests
// run as root) or inside a private mount namespace with a small tmpfs (a
// full or read-only file system). The tree is a dlgtest::DialogRun.
//
// A script line "hold NAME" stops the program there until the test calls
// Release(NAME): it becomes a shot (the program stands there), an await of
// a file that Release makes, and a shot (it went on), all in one frame, so
// no pass of the dialog runs between Reached(NAME) and Release(NAME).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/dialog_harness.h"

namespace hostile {

using Lines = std::vector<std::string>;

struct LiveOptions {
    std::vector<std::string> extra;  // more program settings
    bool asNobody = false;           // run as uid/gid 65534 (needs root; see CanRunAsNobody)
    // A tmpfs of this many KiB (and inodes) on c/ in a private mount
    // namespace, filled with c/'s contents before the program starts; 0 for none.
    int tmpfsKib = 0;
    int tmpfsInodes = 0;
    bool tmpfsReadOnly = false;  // remounted read-only before the program starts
};

bool CanRunAsNobody();
bool CanMountTmpfs();

class LiveRun {
public:
    // Starts build/fdialog headless on tree (C: = c/, Z: removed, Y: = the
    // program's directory, read-only).
    LiveRun(dlgtest::DialogRun& tree, const Lines& script, const LiveOptions& opt = {});
    ~LiveRun();
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;

    // Waits (at most 30 s) until the program stands at "hold NAME"; false
    // when it ended or did not get there.
    bool Reached(const std::string& name);
    // Lets it go on from there.
    bool Release(const std::string& name);
    // Waits (at most 60 s, then kills it) for the end.
    dlgtest::RunResult Finish();
    // With a tmpfs: the listing of c/ the namespace left behind at the end,
    // one "f SIZE name" or "KIND name" line per entry (find -printf), sorted.
    std::string TmpfsListing() const;

private:
    dlgtest::DialogRun& tree_;
    pid_t pid_ = -1;
    bool done_ = false;
    dlgtest::RunResult result_;
};

// A whole run at once, like DialogRun::Play, but never longer than a
// minute: a program that hangs is killed and the run fails.
dlgtest::RunResult Play(dlgtest::DialogRun& tree, const Lines& script,
                        const std::vector<std::string>& extra = {});

// One line per entry under dir: "d name", "f SIZE name [content hash]",
// "l name -> target", "p name", "s name", sorted; for before/after checks.
std::string Snapshot(const std::string& dir);

}  // namespace hostile
