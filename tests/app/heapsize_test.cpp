// The least heap the settings allow is the least the dialog works with: the
// whole run sequence is played at that size and at one KiB less, with all
// 26 drives (the most drive buttons), a short listing, and the deepest the
// dialog nests: the rename sub-dialog with its failure message over it.
// The smaller run is made in a child process that starts the PC as the
// program does and then gives it the smaller heap, which the settings
// refuse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/host/start/host.h"
#include "platform/host/start/settings.h"
#include "platform/pc/heap.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "tests/platform/child.h"
#include "tests/support/dialog_harness.h"

using namespace dlgtest;

namespace {

// Rename mode, a click on A.TXT (row 2), B.TXT as its new name: the rename
// fails, and its message box opens over the sub-dialog. Then the box, the
// sub-dialog and the dialog close. Built when first asked for: the button
// places come from a run of the dialog, which needs the platform's own
// statics, so not during static initialisation.
const std::vector<std::string>& Script() {
    static const std::vector<std::string> lines = {
        "wait 3",           at::ClickRename, at::Pause,       "click 120 31",  "wait 10",
        "shot listed.png",  "key end",       "key backspace", "key backspace", "key backspace",
        "key backspace",    "key backspace", "type B.TXT",    "key enter",     "wait 5",
        "shot message.png", "key enter",     "wait 5",        "key alt+c",     "wait 5",
        "key alt+c",        "wait 5"};
    return lines;
}

// The settings of both runs: C: the tree, Y: the program's directory (for
// the font), every other letter a drive too.
std::vector<std::string> Settings(const DialogRun& run) {
    std::vector<std::string> s = {"--headless",          "--script", run.Path("run/script.txt"), "--mount",
                                  "C:=" + run.Path("c"), "--mount",  "Y:=" + BinaryDir() + ",ro"};
    for (char d = 'A'; d <= 'Z'; ++d)
        if (d != 'C' && d != 'Y')
            s.insert(s.end(), {"--mount", std::string(1, d) + ":=" + run.Path("c/SUB")});
    return s;
}

// Whether the run got as far as the failure message, with the listing
// shown. On too small a heap one of them is missing: the listing keeps back
// room for the sub-dialogs, so it is the listing that gives way first.
void Check(const DialogRun& run, bool works) {
    Shot listed = run.LoadShot("listed.png"), message = run.LoadShot("message.png");
    ASSERT_FALSE(listed.Empty());
    bool shown = Trim(ReadText(listed, at::ListX, at::RowY(2), 13)) == "A.txt";
    bool opened = FindText(message, at::MessageY, "Couldn't rename file.") >= 0;
    if (works) {
        EXPECT_TRUE(shown);
        EXPECT_TRUE(opened);
    } else {
        EXPECT_FALSE(shown && opened);
    }
}

class HeapSize : public ::testing::Test {
protected:
    void SetUp() override {
        run.Dir("c/SUB");
        run.File("c/A.TXT", "a");
        run.File("c/B.TXT", "b");
    }

    // No shot of an earlier run may stand in for one this run did not take.
    void ForgetShots() {
        std::remove(run.Path("run/listed.png").c_str());
        std::remove(run.Path("run/message.png").c_str());
    }

    // The program's run sequence in a child process, on a heap of kib KiB.
    testchild::Outcome RunAt(uint32_t kib) {
        ForgetShots();
        std::string text;
        for (const std::string& line : Script()) text += line + "\n";
        run.File("run/script.txt", text);
        std::vector<std::string> args = Settings(run);
        args.insert(args.begin(), "fdialog");
        return testchild::Run([&] {
            if (chdir(run.Path("run").c_str()) != 0) std::_Exit(99);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            host::StartPlatform(static_cast<int>(args.size()), argv.data());
            sys::SetArguments(PString("Y:\\FDIALOG"), {});  // the font beside the program
            heap::InitHeap(kib);
            app::RunProgram();
        });
    }

    DialogRun run;
};

TEST_F(HeapSize, TheLeastHeapAllowedIsTheLeastThatWorks) {
    {
        SCOPED_TRACE("the program itself, --heap " + std::to_string(host::MinHeapKib));
        std::vector<std::string> s = Settings(run);
        s.erase(s.begin(), s.begin() + 3);  // Play gives its own --headless and --script
        s.insert(s.end(), {"--heap", std::to_string(host::MinHeapKib)});
        ForgetShots();
        RunResult r = run.Play(std::vector<std::string>(Script().begin() + 1, Script().end()), s);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        Check(run, true);
    }
    {
        SCOPED_TRACE("the run sequence on " + std::to_string(host::MinHeapKib) + " KiB");
        testchild::Outcome o = RunAt(host::MinHeapKib);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.err, "");
        Check(run, true);
    }
    {
        SCOPED_TRACE("one KiB less");
        testchild::Outcome o = RunAt(host::MinHeapKib - 1);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        Check(run, false);
    }
}

}  // namespace
