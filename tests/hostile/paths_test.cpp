// Paths typed into the pattern prompt that DOS cannot take as they stand:
// a directory part longer than a DOS path may be is refused as a whole,
// never cut down to a shorter directory that happens to exist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hostile/live_run.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/dialog_steps.h"

using namespace dlgtest;

namespace {

// A directory whose DOS path is exactly as long as DOS allows (64
// characters after C:), holding one more directory that is too deep.
const std::string Deepest = "AAAAAAAA.AAA/BBBBBBBB.BBB/CCCCCCCC.CCC/DDDDDDDD.DDD/EEEEEEEE.EE";
const std::string DeepestDos = "C:\\AAAAAAAA.AAA\\BBBBBBBB.BBB\\CCCCCCCC.CCC\\DDDDDDDD.DDD\\EEEEEEEE.EE";

}  // namespace

TEST(HostilePaths, DirectoryPartTooLongIsRefusedNotCut) {
    ASSERT_EQ(DeepestDos.size(), 66u);
    struct Case {
        std::string typed;
        bool entered;  // whether the dialog should move into Deepest
    };
    const std::vector<Case> cases = {
        {DeepestDos + "\\*.TXT", true},      // as deep as DOS goes: entered
        {DeepestDos + "\\Y\\*.TXT", false},  // one deeper: its cut form names Deepest
        {DeepestDos + "\\YY\\*.TXT", false},
        {DeepestDos.substr(3) + "\\Y\\*.*", false},  // relative to the root

    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DialogRun run;
        run.File("c/" + Deepest + "/X.TXT", "x");
        run.File("c/" + Deepest + "/Y/Y.TXT", "y");
        run.File("c/" + Deepest + "/YY/YY.TXT", "yy");
        run.File("c/ROOT.TXT", "root");
        RunResult r = hostile::Play(run, {"key end", "key backspace", "key backspace", "key backspace",
                                          "type " + c.typed, "key enter", "wait 2", "shot typed.png",
                                          "key enter", "wait 2", "shot after.png", "key alt+c"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        Shot typed = run.LoadShot("typed.png");
        if (c.entered) {
            EXPECT_FALSE(ShowsMessage(typed, "Couldn't change directory."));
            EXPECT_EQ(Rows(typed, 4, 5), (std::vector<std::string>{"X.txt", ""}));
        } else {
            EXPECT_TRUE(ShowsMessage(typed, "Couldn't change directory."));
            Shot after = run.LoadShot("after.png");
            EXPECT_EQ(PathLine(after), "C:\\") << "stays where it was";
        }
    }
}
