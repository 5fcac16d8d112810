// The dialog as the program's settings open it: --title is the accept
// button's caption and hot key, --pattern the initial pattern, --start the
// drive, directory and file it opens on. Whole-program runs on temporary
// trees, read back from screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/dialog_harness.h"
#include "tests/support/dialog_steps.h"

using namespace dlgtest;

namespace {

constexpr int AcceptY = 21;  // caption row of the accept button

std::string Row(const Shot& s, int row) {
    return Trim(ReadText(s, at::ListX, at::RowY(row), 13));
}

void Tree(DialogRun& run) {
    run.Dir("c/DOCS/OLD");
    run.File("c/DOCS/REPORT.TXT", "report");
    run.File("c/DOCS/NOTES.TXT", "notes");
    run.File("c/DOCS/PLAN.DOC", "plan");
    run.File("c/README.TXT", "readme");
}

TEST(DialogSettings, TitleIsTheAcceptButtonAndItsHotKey) {
    struct Case {
        std::string title;
        std::string caption;  // as the button shows it
        std::string key;      // Alt plus the first letter
    };
    const Case cases[] = {
        {"Open", "Open", "alt+o"},           // the default, given
        {"Select file", "Select", "alt+s"},  // the first 6 characters
        {"pick", "pick", "alt+p"},           // any case
        {"9Lives", "9Lives", "alt+9"},       // a digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DialogRun run;
        Tree(run);
        RunResult r = run.Play({"wait 2", "shot start.png", "key " + c.key},
                               {"--title", c.title, "--start", run.Path("c/README.TXT"), "--print"});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, run.Path("c/README.TXT") + "\n") << "the hot key accepts the prompt's name";
        Shot s = run.LoadShot("start.png");
        ASSERT_FALSE(s.Empty());
        int x = FindText(s, AcceptY, c.caption);
        ASSERT_GE(x, 63) << "the button shows its caption";
        EXPECT_LE(x + 5 * static_cast<int>(c.caption.size()), 95) << "within the button";
        EXPECT_EQ(TextColour(s, x, AcceptY, 1), 4) << "the first letter is the red hot key";
        EXPECT_EQ(TextColour(s, x + 5, AcceptY, 1), 0) << "the rest is black";
    }
}

TEST(DialogSettings, ATitleTakesAltOAway) {
    DialogRun run;
    Tree(run);
    RunResult r = run.Play({"key alt+o", "wait 5", "shot still.png", "key alt+c"},
                           {"--title", "Save", "--start", run.Path("c/README.TXT")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_FALSE(run.LoadShot("still.png").Empty()) << "the dialog was still open after Alt+O";
}

TEST(DialogSettings, PatternIsTheInitialListingAndPrompt) {
    struct Case {
        std::string pattern;
        std::string prompt;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"*.*", "*.*", {"\\..", "\\OLD", "Notes.txt", "Plan.doc", "Report.txt", ""}},
        {"*.txt", "*.TXT", {"\\..", "\\OLD", "Notes.txt", "Report.txt", ""}},
        {"plan.doc", "PLAN.DOC", {"\\..", "\\OLD", "Plan.doc", ""}},  // a plain name: that file
        {"*.XLS", "*.XLS", {"\\..", "\\OLD", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        DialogRun run;
        Tree(run);
        RunResult r = run.Play({"wait 2", "shot start.png", "key alt+c"},
                               {"--pattern", c.pattern, "--start", run.Path("c/DOCS")});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        Shot s = run.LoadShot("start.png");
        ASSERT_FALSE(s.Empty());
        EXPECT_EQ(PromptText(s), c.prompt);
        std::vector<std::string> rows;
        for (int i = 1; i <= static_cast<int>(c.rows.size()); ++i) rows.push_back(Row(s, i));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(PathLine(s), "C:\\DOCS");
    }
}

// --start on a file: its directory is current, its DOS name is the pattern
// and the prompt's text, so the listing holds it and Open chooses it; the
// all-files button shows the rest of the directory.
TEST(DialogSettings, StartOnAFileOpensOnItsDirectoryWithItsName) {
    DialogRun run;
    Tree(run);
    RunResult r =
        run.Play({"wait 2", "shot start.png", at::ClickAllFiles, "wait 5", "shot all.png", "key alt+c"},
                 {"--start", run.Path("c/DOCS/NOTES.TXT")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    Shot s = run.LoadShot("start.png");
    ASSERT_FALSE(s.Empty());
    EXPECT_EQ(PromptText(s), "NOTES.TXT");
    EXPECT_EQ(PathLine(s), "C:\\DOCS");
    EXPECT_EQ(Row(s, 3), "Notes.txt");
    EXPECT_EQ(Row(s, 4), "");
    Shot all = run.LoadShot("all.png");
    EXPECT_EQ(Row(all, 5), "Report.txt");

    RunResult open = run.Play({"wait 2", "key alt+o"}, {"--start", run.Path("c/DOCS/NOTES.TXT"), "--print"});
    EXPECT_EQ(open.ExitCode, 0) << open.Err;
    EXPECT_EQ(open.Out, run.Path("c/DOCS/NOTES.TXT") + "\n");
}

}  // namespace
