// The dialog's purposes and captions as the settings give them: a Save
// dialog (new names, replacing only when the user agrees, the names it
// refuses and why, a suggested name), a directory's, a filter over long
// names, and any caption with its hot key. Whole-program runs on temporary
// trees, read back from screenshots; nothing a Save dialog answers is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dialog_harness.h"
#include "tests/support/dialog_steps.h"

using namespace dlgtest;
using Lines = std::vector<std::string>;

namespace {

constexpr int AcceptY = 21;  // caption row of the accept button
// The asking box's buttons, in the middle of the screen.
const std::string ClickAskCancel = "click 177 107";

// The accept button sits where Open does, whatever its caption.
std::string ClickAccept() {
    return ClickButton("Open");
}

// The focused prompt holding "*.*" (or up to n characters) made empty.
Lines Cleared(int n = 3) {
    Lines l = {"key end"};
    for (int i = 0; i < n; ++i) l.push_back("key backspace");
    return l;
}

// Pixels of the hot key's red in one 5 x 7 cell.
int RedPixels(const Shot& s, int x, int y) {
    int n = 0;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c) n += s.At(x + c, y + r) == 4;
    return n;
}

Lines Join(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void Tree(DialogRun& run) {
    run.Dir("c/DOCS/OLD");
    run.File("c/DOCS/report.txt", "report");
    run.File("c/DOCS/Holiday Photo.JPEG", "jpeg");
    run.File("c/DOCS/scan.png", "png");
    run.File("c/DOCS/notes.tar.gz", "gz");
    run.File("c/README.TXT", "readme");
}

}  // namespace

// [SECTION] Save

// A name that does not exist is the answer, as the host path the drive
// would give it (small letters); Enter on a plain name saves as the button
// does. Nothing is made. The listing shows every file, the prompt the name.
TEST(DialogSave, ANewNameIsAnsweredAndNothingIsMade) {
    struct Case {
        const char* what;
        Lines script;
        std::string answer;  // relative to the run's root
    };
    const Case cases[] = {
        {"Enter", {"key enter"}, "c/DOCS/new.txt"},
        {"the button", {"key alt+s"}, "c/DOCS/new.txt"},
        {"a subdirectory", Join(Cleared(7), {"type OLD\\NEW.TXT", "key enter"}), "c/DOCS/OLD/new.txt"},
        {"the root", Join(Cleared(7), {"type \\Top.Txt", ClickAccept()}), "c/top.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRun run;
        Tree(run);
        RunResult r = run.Play(Join({"wait 2", "shot start.png"}, c.script),
                               {"--save", "--start", run.Path("c/DOCS"), "--pattern", "new.txt", "--print"});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, run.Path(c.answer) + "\n");
        EXPECT_FALSE(run.Exists(c.answer)) << "nothing is made";
        Shot s = run.LoadShot("start.png");
        ASSERT_FALSE(s.Empty());
        EXPECT_EQ(PromptText(s), "NEW.TXT");
        EXPECT_EQ(Rows(s, 1, 7),
                  (Lines{"\\..", "\\OLD", "Holida~1.jpe", "Notest~1.gz", "Report.txt", "Scan.png", ""}))
            << "a name in the prompt, every file in the list";
        int x = FindText(s, AcceptY, "Save");
        ASSERT_GE(x, 63);
        EXPECT_EQ(TextColour(s, x, AcceptY, 1), 4) << "Alt+S";
    }
}

// An existing file: "File exists. Replace?" first; Cancel (the box's
// button, or Esc) goes back to the dialog with the name still there, Ok
// (or Enter) answers the file. Its content is untouched.
TEST(DialogSave, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    DialogRun run;
    Tree(run);
    RunResult r =
        run.Play({"wait 2", "key alt+s", "wait 2", "shot ask.png", ClickAskCancel, "wait 2", "shot back.png",
                  "key alt+s", "wait 2", "key esc", "wait 2", "key alt+s", "wait 2", "key enter"},
                 {"--save", "--start", run.Path("c/DOCS/report.txt"), "--print"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, run.Path("c/DOCS/report.txt") + "\n");
    EXPECT_EQ(run.Read("c/DOCS/report.txt"), "report");
    Shot ask = run.LoadShot("ask.png");
    ASSERT_FALSE(ask.Empty());
    EXPECT_TRUE(ShowsMessage(ask, "File exists. Replace?"));
    EXPECT_GE(FindText(ask, 104, "Ok"), 127);
    EXPECT_GE(FindText(ask, 104, "Cancel"), 162);
    run.Keep("ask.png", "replace.png");
    Shot back = run.LoadShot("back.png");
    EXPECT_FALSE(ShowsMessage(back, "File exists. Replace?")) << "Cancel closed the box";
    EXPECT_EQ(PromptText(back), "REPORT.TXT");
}

// What cannot be saved under is refused in the box, saying why, and the
// dialog stays open: Cancel then ends it with nothing printed.
TEST(DialogSave, NamesThatCannotBeSavedAreRefusedSayingWhy) {
    struct Case {
        const char* why;
        Lines script;
        Lines extra;
        const char* readOnly;  // made read-only before the run; "" for none
    };
    const Case cases[] = {
        {"Drive is read-only.", {"key enter"}, {"--pattern", "new.txt", "--mount", "C:=<c>,ro"}, ""},
        {"Directory is read-only.", {"key enter"}, {"--pattern", "new.txt"}, "c/DOCS"},
        {"File is read-only.", {"key enter"}, {"--pattern", "report.txt"}, "c/DOCS/report.txt"},
        {"That name is a directory.", {"key alt+s"}, {"--pattern", "old"}, ""},
        {"That entry is no file.", {"key enter"}, {"--pattern", "out.txt"}, ""},  // a link out of the drive
        {"Not a valid name or path.", Join(Cleared(), {"type TOOLONGNAME.TXT", "key enter"}), {}, ""},
        {"Not a valid name or path.", Join(Cleared(), {"type NODIR\\NEW.TXT", "key enter"}), {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DialogRun run;
        Tree(run);
        if (*c.readOnly) run.ReadOnly(c.readOnly);
        run.File("outside.txt", "not on a drive");
        std::filesystem::create_symlink(run.Path("outside.txt"), run.Path("c/DOCS/out.txt"));
        Lines extra = {"--save", "--start", run.Path("c/DOCS"), "--print"};
        for (std::string e : c.extra) {
            if (size_t at = e.find("<c>"); at != std::string::npos) e.replace(at, 3, run.Path("c"));
            extra.push_back(e);
        }
        RunResult r = run.Play(
            Join(Join({"wait 2"}, c.script),
                 {"wait 2", "shot why.png", "key enter", "wait 2", "shot after.png", at::ClickCancel}),
            extra);
        EXPECT_EQ(r.ExitCode, 1) << r.Err;
        EXPECT_EQ(r.Out, "");
        Shot why = run.LoadShot("why.png");
        ASSERT_FALSE(why.Empty());
        EXPECT_TRUE(ShowsMessage(why, c.why));
        EXPECT_FALSE(ShowsMessage(run.LoadShot("after.png"), c.why)) << "Enter closed the box";
        EXPECT_FALSE(run.Exists("c/DOCS/new.txt"));
    }
}

// --start DIR/NAME where NAME does not exist: the prompt shows the DOS name
// the drive would give it (the first free alias for a long one); accepted
// unchanged it answers NAME as given, changed the name typed.
TEST(DialogSave, ASuggestedNameShowsAsItsDosNameAndAnswersAsGiven) {
    struct Case {
        std::string name;
        std::string prompt;
        Lines script;
        std::string answer;
    };
    const Case cases[] = {
        {"My Report.odt", "MYREPO~2.ODT", {"key alt+s"}, "c/DOCS/My Report.odt"},  // ~1 is taken
        {"My Report.odt", "MYREPO~2.ODT", Join(Cleared(12), {"type MINE.ODT", "key enter"}),
         "c/DOCS/mine.odt"},
        {"Notes.TXT", "NOTES.TXT", {"key enter"}, "c/DOCS/Notes.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.answer);
        DialogRun run;
        Tree(run);
        run.File("c/DOCS/My Report One.odt", "one");
        RunResult r = run.Play(Join({"wait 2", "shot start.png"}, c.script),
                               {"--save", "--start", run.Path("c/DOCS/" + c.name), "--print0"});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, run.Path(c.answer) + std::string(1, '\0'));
        EXPECT_FALSE(run.Exists(c.answer));
        Shot s = run.LoadShot("start.png");
        ASSERT_FALSE(s.Empty());
        EXPECT_EQ(PromptText(s), c.prompt);
        EXPECT_EQ(PathLine(s), "C:\\DOCS");
        if (c.name == "My Report.odt" && c.answer == "c/DOCS/My Report.odt")
            run.Keep("start.png", "save.png");
    }
    DialogRun run;
    Tree(run);
    RunResult missing = run.Play({"key alt+c"}, {"--save", "--start", run.Path("c/NODIR/x.txt")});
    EXPECT_EQ(missing.ExitCode, 2) << "a suggestion needs its directory";
    RunResult open = run.Play({"key alt+c"}, {"--start", run.Path("c/DOCS/new.txt")});
    EXPECT_EQ(open.ExitCode, 2) << "only a Save dialog starts on a name that does not exist";
    std::filesystem::create_symlink(run.Path("elsewhere/x.txt"), run.Path("c/DOCS/ghost.txt"));
    RunResult ghost = run.Play({"key alt+c"}, {"--save", "--start", run.Path("c/DOCS/ghost.txt")});
    EXPECT_EQ(ghost.ExitCode, 2) << "a dangling symlink is no free name: the answer would follow it";
}

// [SECTION] Directory

// Only directories are listed; accepting answers the directory the prompt
// names, or the current one when it holds a pattern.
TEST(DialogDirectory, ListsDirectoriesAndAnswersOne) {
    struct Case {
        const char* what;
        std::string start;
        Lines script;
        std::string answer;  // "" = refused, the dialog then cancelled
    };
    const Case cases[] = {
        {"the current one", "c/DOCS", {"key alt+s"}, "c/DOCS"},
        {"one entered", "c/DOCS", {ClickRow(3), "wait 2", "key alt+s"}, "c/DOCS/OLD"},
        {"one typed", "c/DOCS", Join(Cleared(), {"type OLD", ClickAccept()}), "c/DOCS/OLD"},
        {"the root", "c", {"key alt+s"}, "c"},
        {"beside a file", "c/DOCS/report.txt", {"key alt+s"}, "c/DOCS"},
        {"one missing", "c/DOCS",
         Join(Cleared(),
              {"type NONE", "key alt+s", "wait 2", "shot why.png", "key enter", "wait 2", at::ClickCancel}),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRun run;
        Tree(run);
        run.Dir("c/DOCS/NEW");
        RunResult r = run.Play(Join({"wait 2", "shot start.png"}, c.script),
                               {"--directory", "--start", run.Path(c.start), "--print"});
        if (c.answer.empty()) {
            EXPECT_EQ(r.ExitCode, 1) << r.Err;
            EXPECT_EQ(r.Out, "");
            EXPECT_TRUE(ShowsMessage(run.LoadShot("why.png"), "Couldn't change directory."));
            continue;
        }
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, run.Path(c.answer) + "\n");
        if (c.start != "c/DOCS") continue;
        Shot s = run.LoadShot("start.png");
        ASSERT_FALSE(s.Empty());
        EXPECT_EQ(Rows(s, 1, 4), (Lines{"\\..", "\\NEW", "\\OLD", ""})) << "no files";
        EXPECT_GE(FindText(s, AcceptY, "Select"), 63);
        run.Keep("start.png", "directory.png");
    }
}

// [SECTION] Filter

// The first filter decides: only files whose long names match one of its
// globs, in any case, beside the pattern; directories always. The *.*
// button, or *.* typed, shows every file again.
TEST(DialogFilter, ListsTheFilesWhoseLongNamesMatch) {
    struct Case {
        const char* what;
        Lines settings;
        Lines script;
        Lines rows;
    };
    const Lines all = {"\\..", "\\OLD", "Holida~1.jpe", "Notest~1.gz", "Report.txt", "Scan.png", ""};
    const Case cases[] = {
        {"the first filter",
         {"--filter", "Pictures | *.jpeg *.PNG", "--filter", "All | *"},
         {},
         {"\\..", "\\OLD", "Holida~1.jpe", "Scan.png", ""}},
        {"what no DOS pattern says",
         {"--filter", "Archives | *.tar.gz"},
         {},
         {"\\..", "\\OLD", "Notest~1.gz", ""}},
        {"a set", {"--filter", "[r-s]*"}, {}, {"\\..", "\\OLD", "Report.txt", "Scan.png", ""}},
        {"and the pattern",
         {"--filter", "Pictures | *.jpeg *.png", "--pattern", "s*.*"},
         {},
         {"\\..", "\\OLD", "Scan.png", ""}},
        {"*.* button", {"--filter", "Pictures | *.png"}, {at::ClickAllFiles, "wait 2"}, all},
        {"*.* typed",
         {"--filter", "Pictures | *.png"},
         Join(Cleared(), {"type *.*", "key enter", "wait 2"}),
         all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogRun run;
        Tree(run);
        Lines settings = {"--start", run.Path("c/DOCS")};
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        RunResult r =
            run.Play(Join(Join({"wait 2"}, c.script), {"shot list.png", at::ClickCancel}), settings);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        Shot s = run.LoadShot("list.png");
        ASSERT_FALSE(s.Empty());
        EXPECT_EQ(Rows(s, 1, static_cast<int>(c.rows.size())), c.rows);
        if (std::string(c.what) == "the first filter") run.Keep("list.png", "filter.png");
    }
    // A filtered file chosen: its host path, long name and all.
    DialogRun run;
    Tree(run);
    RunResult r = run.Play({"wait 2", "dblclick 120 " + std::to_string(at::RowClickY(3))},
                           {"--start", run.Path("c/DOCS"), "--filter", "*.jpeg", "--print"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, run.Path("c/DOCS/Holiday Photo.JPEG") + "\n");
}

// [SECTION] Captions

// Any caption: its hot key is its first letter or digit that no other
// button has for its own, in red; none when it has no such letter.
TEST(DialogCaptions, AnyCaptionTakesItsFirstFreeLetter) {
    struct Case {
        std::string title;
        std::string shown;  // the cells read back; "?" where a glyph is no ASCII one
        int hot;            // cell of the red letter, -1 for none
        std::string key;    // what accepts
    };
    const Case cases[] = {
        {"Upload", "Upload", 0, "key alt+u"},
        {"Choose", "Choose", 1, "key alt+h"},  // C is Cancel's
        {"Cancel", "Cancel", 1, "key alt+a"},  // and the Cancel button still cancels (below)
        {"Import", "Import", 2, "key alt+p"},  // I is RmDir's, M MkDir's: the p
        {"\xc3\x96"
         "ffnen",
         "?ffnen", 1, "key alt+f"},
        {"A:", "A:", 0, "key alt+a"},
        {"\xe4\xb8\x8a\xe4\xbc\xa0", "??", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DialogRun run;
        Tree(run);
        RunResult r = run.Play({"wait 2", "shot start.png", c.key.empty() ? ClickAccept() : c.key},
                               {"--title", c.title, "--start", run.Path("c/README.TXT"), "--print"});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, run.Path("c/README.TXT") + "\n");
        Shot s = run.LoadShot("start.png");
        ASSERT_FALSE(s.Empty());
        const int w = 5 * static_cast<int>(c.shown.size());
        const int x = 63 + (32 - w - 1) / 2 + 1;  // centred in the button, x 63 to 95
        std::string read = ReadText(s, x, AcceptY, static_cast<int>(c.shown.size()));
        for (size_t i = 0; i < read.size(); ++i)
            if (c.shown[i] == '?') read[i] = '?';
        EXPECT_EQ(read, c.shown);
        for (int i = 0; i < static_cast<int>(c.shown.size()); ++i)
            EXPECT_EQ(RedPixels(s, x + 5 * i, AcceptY) > 0, i == c.hot) << "cell " << i;
    }
    DialogRun run;
    Tree(run);
    RunResult r = run.Play({"wait 2", at::ClickCancel}, {"--title", "Cancel", "--print"});
    EXPECT_EQ(r.ExitCode, 1) << "the Cancel button cancels beside an accept button of the same caption";
    EXPECT_EQ(r.Out, "");
}
