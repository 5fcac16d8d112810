// The whole program driven as a user would: headless scripts of clicks,
// drags, hot keys and typing on temporary host trees mounted as drives
// (the default drives replaced or removed). Each test checks the disk and
// what the screen shows, read back cell by cell with the 5 x 7 font.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "filedlg/internal.h"
#include "mouse/mouse.h"
#include "platform/host/start/settings.h"
#include "platform/pc/internal.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/dialog_steps.h"
#include "tests/support/png_read.h"

using namespace dlgtest;
using Lines = std::vector<std::string>;

namespace {

using at::ClickAllFiles;
using at::ClickCancel;
using at::ClickDelete;
using at::ClickMkDir;
using at::ClickOpen;
using at::ClickParent;
using at::ClickRename;
using at::ClickRmDir;
using at::Pause;

// Thirteen cells hold the widest entry: a backslash, eight characters, a dot and three more.
// Trailing blanks are kept, so a caller either trims the result or compares it with a padded
// literal.
std::string Row(const Shot& s, int row) {
    return ReadText(s, at::ListX, at::RowY(row), 13);
}
std::string PanelLine(const Shot& s, int line) {  // 1 name, 2 size, 3 date, 4 time
    return ReadText(s, at::InfoX, at::FileInfoY + 7 * line, 13);
}
// Looks only for the box's title on pixel row 85, so it answers whether a message is up at all.
// ShowsMessage is the check for one particular text.
bool ShowsBox(const Shot& s) {
    return FindText(s, 85, "System Message") >= 0;
}

// Clears a focused prompt of up to n characters.
void ClearPrompt(Lines& script, int n) {
    // Backspace takes the character left of the caret, so the caret has to go to the end first or
    // the tail of the text would stay.
    script.push_back("key end");
    // n is an upper bound: extra backspaces on an emptied prompt do nothing, as where five are
    // sent for the three characters of "*.*".
    for (int i = 0; i < n; ++i) script.push_back("key backspace");
}

// A small tree on C: shared by most tests.
void SampleTree(DialogRun& run) {
    // The tests depend on this content: README.TXT has five bytes and a fixed 1999 date, which the
    // panel checks read back, and the two directories and two files decide which row each click
    // hits. An added entry at the root would shift the row numbers.
    run.Dir("c/DATA");
    run.File("c/DATA/A.TXT", "a");
    run.File("c/DATA/B.TXT", "bb");
    run.File("c/DATA/NOTES.DOC", "notes");
    run.Dir("c/ARCHIVE.OLD");
    run.File("c/README.TXT", "hello", 1999);
    run.File("c/AUTOEXEC.BAT", "@echo off\r\n");
}

// The root as the list draws it: directories first with a backslash and in capitals, then files
// with only the first letter large, each group sorted by name. Rows count from 1, so \DATA is row
// 2 and Readme.txt row 4.
const std::vector<std::string> SampleRoot = {"\\ARCHIVE.OLD", "\\DATA", "Autoexec.bat", "Readme.txt"};

}  // namespace

// [SECTION] The dialog at start

TEST(DialogStart, ShowsLayoutListingAndPanel) {
    DialogRun run;
    SampleTree(run);
    // Alt+C has to end the script: a script that runs out while the dialog is open exits with 3.
    // Without --print a cancelled dialog exits with 0, which the next line relies on.
    RunResult r = run.Play({"wait 2", "shot start.png", "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot s = run.LoadShot("start.png");
    ASSERT_FALSE(s.Empty());
    run.Keep("start.png", "start.png");

    EXPECT_EQ(ReadText(s, 63, 11, 8), "Pattern:");
    EXPECT_EQ(PromptText(s), "*.*");
    const char* buttons[] = {"Open", "Rename", "Delete", "MkDir", "RmDir", "Cancel"};
    // The captions stand 10 pixels apart, from row 21 for Open to row 71 for Cancel. FindText
    // gives a negative number for a missing text, so the one comparison with 63 checks both that
    // the caption is there and that it lies inside the button.
    for (int i = 0; i < 6; ++i) EXPECT_GE(FindText(s, 21 + 10 * i, buttons[i]), 63) << buttons[i];
    EXPECT_EQ(ReadText(s, at::FilesX, at::FilesY, 6), "Files:");
    // The count takes in directories as well as files, two of each here, and is right-aligned in
    // five cells.
    EXPECT_EQ(ReadText(s, at::FilesX, at::FilesY + 7, 5), "    4");
    // The blank fifth row is part of the check: it shows that the list ends after the four
    // entries.
    EXPECT_EQ(Rows(s, 1, 5),
              (std::vector<std::string>{"\\ARCHIVE.OLD", "\\DATA", "Autoexec.bat", "Readme.txt", ""}));
    EXPECT_EQ(PathLine(s), "C:\\");
    EXPECT_EQ(ReadText(s, 176, 21, 3), "\\..");
    EXPECT_EQ(ReadText(s, 176, 31, 3), "*.*");
    // A run without --mount has the drives C: and Y:, whose buttons stand 13 pixels apart. Another
    // drive between them would move Y:, which is why ClickButton is given the drive letters when a
    // test mounts more.
    EXPECT_EQ(ReadText(s, 194, 21, 2), "C:");
    EXPECT_EQ(ReadText(s, 207, 21, 2), "Y:");
    EXPECT_EQ(ReadText(s, at::InfoX, at::InfoY, 13), "Volume Label:");
    // A drive without a label shows eleven blanks, the full width of a label such as MYDISKLABEL
    // in the next test.
    EXPECT_EQ(ReadText(s, at::InfoX, at::InfoY + 7, 11), "           ");
    EXPECT_EQ(ReadText(s, at::InfoX, at::InfoY + 14, 10), "Disk Size:");
    EXPECT_EQ(ReadText(s, at::InfoX, at::InfoY + 28, 10), "Disk Free:");
    EXPECT_EQ(ReadText(s, at::InfoX, at::FileInfoY, 16), "File Information");
    EXPECT_EQ(ReadText(s, at::InfoX, at::FileInfoY + 37, 7), "Memory:");
    EXPECT_EQ(Trim(PanelLine(s, 1)), "") << "the entry half is blank until a row is highlighted";
    // Directories and files alike in light grey on black.
    EXPECT_EQ(TextColour(s, at::ListX, at::RowY(1), 13), 7);
}

TEST(DialogStart, VolumeLabelAndUnreadyDriveFigures) {
    // E: is mounted on a host directory that was not made and is marked removable, which gives a
    // drive that exists but has no disk in it. Its button is therefore drawn, and the failure
    // comes only when it is pressed.
    DialogRun run;
    run.File("c/ONLY.TXT");
    // "CEY" names the drives of this run so that the click is worked out for the row of buttons
    // with E: in the middle. Enter answers the message box before Alt+C cancels the dialog.
    RunResult r = run.Play({"wait 2", "shot e.png", ClickButton("E:", "CEY"), "wait 2", "shot box.png",
                            "key enter", "wait 2", "key alt+c"},
                           {"--mount", "C:=" + MountDir(run.Path("c")) + ",label=MYDISKLABEL" + DiskFigures,
                            "--mount", "E:=" + run.Path("missing") + ",removable"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot s = run.LoadShot("e.png");
    EXPECT_EQ(ReadText(s, at::InfoX, at::InfoY + 7, 11), "MYDISKLABEL");
    Shot box = run.LoadShot("box.png");
    EXPECT_TRUE(ShowsBox(box));
    EXPECT_TRUE(ShowsMessage(box, "Drive not ready.")) << "E: has no ready disk";
    run.Keep("box.png", "message.png");
}

// The panel shows the figures the mount declares, not the host's; a
// second run after the first has written files shows the same.
TEST(DialogStart, TheDeclaredDiskFiguresAreShown) {
    DialogRun run;
    run.File("c/ONLY.TXT");
    // Both passes use the same tree. The first leaves a file of 100000 bytes behind, so figures
    // taken from the host's files would differ in the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        // One figure is given in plain bytes and the other with a K suffix, so both ways of
        // writing a size are covered.
        RunResult r = run.Play({"wait 2", "shot fig.png", "key alt+c"},
                               {"--mount", "C:=" + MountDir(run.Path("c")) + ",size=1457664,free=712K"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        Shot s = run.LoadShot("fig.png");
        EXPECT_EQ(ReadGrouped(s, at::InfoX, at::InfoY + 21), "   1457664") << "pass " << pass;
        // 712K is 712 x 1024 = 729088 bytes, right-aligned in ten places.
        EXPECT_EQ(ReadGrouped(s, at::InfoX, at::InfoY + 35), "    729088") << "pass " << pass;
        run.File("c/MORE" + std::to_string(pass) + ".TXT", std::string(100000, 'x'));
    }
}

TEST(DialogStart, HiddenRowsAreDarkGreyPlainAndHighlighted) {
    DialogRun run;
    // The leading dot is what makes the drive show this host file as hidden. No attribute is set
    // here.
    run.File("c/.hidden", "h");
    run.File("c/VISIBLE.TXT", "v");
    // Which row holds the hidden file is known only once the picture is read, so the script holds
    // the button on row 1, drags to row 2 with it still down and takes a shot of each. The right
    // one is chosen afterwards.
    RunResult r =
        run.Play({"wait 1", "shot plain.png", "move 120 " + std::to_string(at::RowClickY(1)), "down",
                  "wait 1", "shot held1.png", "move 120 " + std::to_string(at::RowClickY(2)), "wait 1",
                  "shot held2.png", "up", Pause, "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot plain = run.LoadShot("plain.png");
    // The hidden file's generated name is the platform's; find its row by colour.
    int hiddenRow = TextColour(plain, at::ListX, at::RowY(1), 13) == 8 ? 1 : 2;
    // The rows are 1 and 2, so taking one from 3 gives the other.
    int visibleRow = 3 - hiddenRow;
    EXPECT_EQ(TextColour(plain, at::ListX, at::RowY(hiddenRow), 13), 8);
    EXPECT_EQ(TextColour(plain, at::ListX, at::RowY(visibleRow), 13), 7);
    EXPECT_EQ(Trim(Row(plain, visibleRow)), "Visible.txt");
    // Each held shot shows only the row then under the pointer as highlighted, so the shot has to
    // match the row found above.
    Shot held = run.LoadShot(hiddenRow == 1 ? "held1.png" : "held2.png");
    // Palette colour 1 is the blue of a highlighted row, 0 the black of a plain one.
    EXPECT_EQ(Background(held, at::ListX, at::RowY(hiddenRow), 13), 1);
    EXPECT_EQ(TextColour(held, at::ListX, at::RowY(hiddenRow), 13), 8)
        << "dark grey on blue when highlighted";
    // The letters RHSA start at InfoX + 40 and are 5 pixels wide each: R at 40, H at 45, S at 50,
    // A at 55. A set attribute is white (15), a clear one dark grey (8).
    EXPECT_EQ(TextColour(held, at::InfoX + 45, at::FileInfoY + 28, 1), 15) << "H set in the panel";
    EXPECT_EQ(TextColour(held, at::InfoX + 40, at::FileInfoY + 28, 1), 8) << "R clear";
}

TEST(DialogStart, EmptyDirectoryShowsThePlaceholder) {
    // Nothing is put on C:, so its root has no entries and, being a root, no \.. row either. The
    // placeholder is then the only thing the list draws.
    DialogRun run;
    // Two clicks that must do nothing: a press and release on the placeholder itself, shot while
    // held and afterwards, and a click on row 5, where the list is blank.
    RunResult r = run.Play({"wait 1", "shot empty.png", "move 120 " + std::to_string(at::RowClickY(1)),
                            "down", "wait 1", "shot held.png", "up", "wait 1", "shot after.png", Pause,
                            ClickRow(5), Pause, "shot below.png", "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot empty = run.LoadShot("empty.png");
    // The text has eleven characters and the two blanks fill the row's thirteen cells.
    EXPECT_EQ(Row(empty, 1), "<Empty Dir>  ");
    EXPECT_EQ(TextColour(empty, at::ListX, at::RowY(1), 13), 7);
    EXPECT_EQ(Trim(Row(empty, 2)), "");
    // The placeholder is drawn like an entry but is not counted as one.
    EXPECT_EQ(ReadText(empty, at::FilesX, at::FilesY + 7, 5), "    0");
    Shot held = run.LoadShot("held.png");
    EXPECT_EQ(Trim(PanelLine(held, 1)), "") << "the placeholder is never shown in the panel";
    Shot after = run.LoadShot("after.png");
    EXPECT_EQ(PromptText(after), "*.*") << "releasing on the placeholder picks nothing";
    Shot below = run.LoadShot("below.png");
    EXPECT_EQ(Trim(PanelLine(below, 1)), "");
    EXPECT_EQ(PromptText(below), "*.*");
}

TEST(DialogStart, AHeapWithoutRoomForTheDialogIsABadSetting) {
    // At a byte a pixel, 198 x 184 is 36432 bytes, more than the 32768 of a 32 KiB heap.
    DialogRun run;
    SampleTree(run);
    // 32 KiB cannot hold the 198 x 184 pixels saved under the dialog: the
    // setting is refused before anything starts, naming the least that
    // works, instead of a dialog that ends at once as if cancelled.
    RunResult r = run.Play({"wait 100"}, {"--heap", "32", "--print"});
    // Exit code 2 sets a refused setting apart from the other ways to end: with --print a
    // cancelled dialog would give 1, and a script that ran out with the dialog open would give 3.
    EXPECT_EQ(r.ExitCode, 2) << r.Err;
    EXPECT_EQ(r.Out, "");
    // The number comes from the program's own constant, so the test follows a change of the least
    // heap size. Only the wording around it is fixed here.
    EXPECT_NE(r.Err.find("at least " + std::to_string(host::MinHeapKib) + " KiB"), std::string::npos)
        << r.Err;
}

// [SECTION] Picking a file

TEST(DialogPick, ClickShowsPanelThenAcceptReturnsTheName) {
    DialogRun run;
    SampleTree(run);
    const std::string y = std::to_string(at::RowClickY(4));
    // Press and release are sent separately so that a shot can be taken while the button is down:
    // the highlight and the panel belong to the held row, the name in the prompt to the release.
    RunResult r = run.Play({"move 120 " + y, "down", "wait 1", "shot held.png", "up", "wait 1",
                            "shot picked.png", Pause, ClickOpen},
                           {"--print"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The answer is the host path with the name spelled as on the host, README.TXT, although the
    // list and the prompt show Readme.txt.
    EXPECT_EQ(r.Out, run.Path("c/README.TXT") + "\n");

    Shot held = run.LoadShot("held.png");
    run.Keep("held.png", "highlighted.png");
    EXPECT_EQ(Trim(Row(held, 4)), "Readme.txt");
    EXPECT_EQ(Background(held, at::ListX, at::RowY(4), 13), 1) << "the held row is highlighted in blue";
    EXPECT_EQ(Background(held, at::ListX, at::RowY(3), 13), 0);
    EXPECT_EQ(PanelLine(held, 1), "Readme.txt   ");
    // The size of "hello", five bytes, right-aligned in ten places.
    EXPECT_EQ(ReadGrouped(held, at::InfoX, at::FileInfoY + 14), "         5");
    EXPECT_EQ(Trim(PanelLine(held, 3)), "Mar  7, 1999");
    // The time is on a 12-hour clock with a single letter for the half of the day and a blank for
    // the missing first digit of the hour.
    EXPECT_EQ(ReadText(held, at::InfoX, at::FileInfoY + 28, 6), " 1:45p");
    EXPECT_EQ(ReadText(held, at::InfoX + 40, at::FileInfoY + 28, 4), "RHSA");
    EXPECT_EQ(TextColour(held, at::InfoX + 40, at::FileInfoY + 28, 1), 8) << "R clear";
    EXPECT_EQ(TextColour(held, at::InfoX + 55, at::FileInfoY + 28, 1), 15) << "A set";

    Shot picked = run.LoadShot("picked.png");
    EXPECT_EQ(PromptText(picked), "Readme.txt");
    EXPECT_EQ(Background(picked, at::ListX, at::RowY(4), 13), 0) << "the released row is drawn plainly";
}

TEST(DialogPick, DoubleClickReturnsAtOnce) {
    DialogRun run;
    SampleTree(run);
    // No Open and no Alt+C follow. If the double click did not accept the file, the script would
    // run out and the exit code would be 3.
    RunResult r = run.Play({"dblclick 120 " + std::to_string(at::RowClickY(3))}, {"--print"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, run.Path("c/AUTOEXEC.BAT") + "\n");
}

// Two quick presses are a double click only on one row showing one entry.
// After a press anywhere else (a button, another row, a place off the
// controls, the same row once the list has moved under it) a quick press on
// a file is a first click: it names the file and the dialog stays open.
TEST(DialogPick, QuickPressesElsewhereMakeNoDoubleClick) {
    // The presses in before come directly ahead of the press on row 4. Only a first press on the
    // same row with the same entry may turn the pair into a double click.
    struct Case {
        const char* name;
        Lines before;  // straight before the press on row 4, well within the double-click time
        bool accepted;
    };
    // Written out for the last case, which needs the press, the drag and the release as separate
    // steps and cannot use ClickRow.
    const std::string y4 = std::to_string(at::RowClickY(4));
    // In the last case the button goes down on row 4 and is dragged to y 195, below the list,
    // where the list scrolls by itself. Back on row 4 the release meets another entry, so the next
    // press there is on the same row but not on the entry first pressed.
    const Case cases[] = {
        {"the same row", {ClickRow(4)}, true},
        {"the all-files button", {ClickAllFiles}, false},
        {"the parent button at the root", {ClickParent}, false},
        {"another file", {ClickRow(3)}, false},
        {"a place off the controls", {"click 220 150"}, false},
        {"the same row once the list moved under it",
         {"move 120 " + y4, "down", "move 120 195", "wait 2", "move 120 " + y4, "up", "wait 1"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run;
        // Forty files are more than the 23 rows of the list, which the scrolling case needs. They
        // are named F10 to F49, so at the start row 4 shows F13.TXT.
        for (int i = 0; i < 40; ++i) run.File("c/F" + std::to_string(10 + i) + ".TXT");
        Lines script = {"wait 1"};
        script.insert(script.end(), c.before.begin(), c.before.end());
        // Alt+C ends the runs in which the dialog stays open. Where the double click is accepted
        // the program has already answered by then.
        script.insert(script.end(), {ClickRow(4), "wait 1", "shot second.png", "key alt+c"});
        RunResult r = run.Play(script, {"--print"});
        ASSERT_EQ(r.ExitCode, c.accepted ? 0 : 1) << r.Err;  // with --print, 1 is nothing chosen
        if (c.accepted) {
            EXPECT_EQ(r.Out, run.Path("c/F13.TXT") + "\n");
            continue;
        }
        EXPECT_EQ(r.Out, "") << "no file was accepted";
        Shot s = run.LoadShot("second.png");
        // Compared with what row 4 shows in the same shot, not with a fixed name, because the
        // scrolling case leaves a different entry there.
        EXPECT_EQ(PromptText(s), Trim(Row(s, 4))) << "the press named the file on its row";
        // Without this the check above would leave open that the press had done nothing and that
        // the prompt still held its pattern.
        EXPECT_NE(PromptText(s), "*.*");
    }
}

TEST(DialogPick, TypedNameWithTheKeyboardAlone) {
    DialogRun run;
    SampleTree(run);
    // The prompt has the focus from the start, so typing works without a click. The three
    // backspaces remove the "*.*" it holds.
    Lines script = {"wait 1"};
    ClearPrompt(script, 3);
    // Enter on a plain name only narrows the listing to that name. Accepting takes the separate
    // Alt+O.
    script.insert(script.end(), {"type readme.txt", "key enter", "wait 2", "shot typed.png", "key alt+o"});
    RunResult r = run.Play(script, {"--print", "--no-mouse"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, run.Path("c/README.TXT") + "\n");
    Shot s = run.LoadShot("typed.png");
    EXPECT_EQ(PromptText(s), "README.TXT") << "typed letters become upper case";
    // The directories stay in the list although they do not match the typed name: it restricts
    // files only.
    EXPECT_EQ(Rows(s, 1, 4), (std::vector<std::string>{"\\ARCHIVE.OLD", "\\DATA", "Readme.txt", ""}))
        << "a plain file name lists just that file";
}

// With --no-mouse there is no click to give the focus back, so Enter and Esc must leave it in the
// prompt. With a mouse, Enter takes the focus away, as a later test has to allow for.
TEST(DialogPick, TheKeyboardAloneKeepsThePromptAfterEnter) {
    DialogRun run;
    SampleTree(run);
    Lines script = {"wait 1"};
    ClearPrompt(script, 3);
    script.insert(script.end(), {"type data", "key enter", "wait 2"});
    // Entering DATA put "*.*" back into the prompt, so three backspaces are enough again, although
    // four letters had been typed.
    ClearPrompt(script, 3);
    // The x typed after Esc lands in front of A.TXT, so the caret is then at the start of the
    // text. The backspace takes that letter out again, and Alt+O accepts the name unharmed.
    script.insert(script.end(), {"type a.txt", "key enter", "wait 2", "key esc", "wait 2", "type x", "wait 2",
                                 "shot typed.png", "key backspace", "key alt+o"});
    RunResult r = run.Play(script, {"--print", "--no-mouse"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, run.Path("c/DATA/A.TXT") + "\n") << "entered DATA by name, then picked A.TXT";
    EXPECT_EQ(PromptText(run.LoadShot("typed.png")), "XA.TXT") << "typing still reaches the prompt after Esc";
}

// A pattern names no file, so accepting it gives exit code 1 like a cancelled dialog. What tells
// the two apart is the note on the error output: cancelling leaves that empty.
TEST(DialogPick, AcceptingAPatternPrintsNothing) {
    DialogRun run;
    SampleTree(run);
    RunResult r = run.Play({"wait 1", "key alt+o"}, {"--print"});
    ASSERT_EQ(r.ExitCode, 1) << "nothing chosen: " << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("*.*"), std::string::npos) << "a short note names what was chosen: " << r.Err;
}

TEST(DialogCancel, ButtonAndAltCReturnNothing) {
    // Both entries are made std::string so that the braced list has a single element type. Its
    // strings live until the loop ends, which lets how be a reference.
    for (const std::string& how : {std::string(ClickCancel), std::string("key alt+c")}) {
        DialogRun run;
        SampleTree(run);
        // A file is picked first, so the prompt holds a valid name when the dialog is cancelled.
        // It still must not be printed.
        RunResult r = run.Play({ClickRow(4), Pause, how}, {"--print"});
        EXPECT_EQ(r.ExitCode, 1) << how << ": " << r.Err;
        EXPECT_EQ(r.Out, "") << how;
        EXPECT_EQ(r.Err, "") << how;
    }
}

TEST(DialogCancel, EscDoesNotCloseTheDialog) {
    DialogRun run;
    SampleTree(run);
    // Esc is sent twice because the first one may only take the focus from the prompt. Leaving out
    // Alt+C is deliberate: exit code 3 then shows that neither press closed the dialog.
    RunResult r = run.Play({"wait 1", "key esc", "key esc", "wait 5"});
    EXPECT_EQ(r.ExitCode, 3) << "the script ran out with the dialog still open: " << r.Err;
}

// [SECTION] Navigation

TEST(DialogNavigate, EnterAndLeaveDirectories) {
    DialogRun run;
    SampleTree(run);
    // The same row number means different things on the way: at the root row 2 is \DATA, inside it
    // row 1 is \.., and the last parent click is made when the dialog is already at the root.
    RunResult r = run.Play({ClickRow(2), Pause, "shot data.png", ClickParent, Pause, "shot back.png",
                            ClickRow(2), Pause, ClickRow(1), Pause, "shot row.png", ClickParent, Pause,
                            "shot root.png", "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot data = run.LoadShot("data.png");
    EXPECT_EQ(PathLine(data), "C:\\DATA");
    EXPECT_EQ(Rows(data, 1, 5), (std::vector<std::string>{"\\..", "A.txt", "B.txt", "Notes.doc", ""}));
    EXPECT_EQ(PromptText(data), "*.*") << "entering a directory leaves the prompt alone";
    Shot back = run.LoadShot("back.png");
    EXPECT_EQ(PathLine(back), "C:\\");
    // Coming back gives the listing of the start again, read afresh from the drive with no trace
    // of DATA's entries.
    EXPECT_EQ(Rows(back, 1, 4), SampleRoot);
    Shot row = run.LoadShot("row.png");
    EXPECT_EQ(PathLine(row), "C:\\") << "the \\.. row leads up as well";
    Shot root = run.LoadShot("root.png");
    EXPECT_EQ(PathLine(root), "C:\\");
    EXPECT_FALSE(ShowsBox(root)) << "\\.. at the root is ignored without a message";
}

TEST(DialogNavigate, DoubleClickOnADirectoryEntersWithTheFirstClick) {
    DialogRun run;
    SampleTree(run);
    // The script ends without Alt+C, so the expected exit code 3 shows that the double click did
    // not accept the directory as an answer.
    RunResult r = run.Play({"dblclick 120 " + std::to_string(at::RowClickY(2)), "wait 2", "shot data.png"});
    EXPECT_EQ(r.ExitCode, 3) << "the dialog is still open: " << r.Err;
    Shot data = run.LoadShot("data.png");
    EXPECT_EQ(PathLine(data), "C:\\DATA");
    EXPECT_EQ(PromptText(data), "*.*") << "the second press does nothing in the new listing";
}

// The first press of a double click on a directory enters it; the second
// then meets a new listing and does nothing: it neither goes back up through
// the \.. of row 1 nor enters the directory that now shows on its row, nor
// highlights or shows anything. The next press is a first click again.
TEST(DialogNavigate, TheSecondPressOfADoubleClickOnADirectoryDoesNothing) {
    // row is the one clicked both times, and path is where the dialog must be after the pair: one
    // level down, neither back at the root nor two levels deep.
    struct Case {
        const char* name;
        int row;
        const char* path;  // after the double click
    };
    const Case cases[] = {
        {"row 1, where the new listing shows \\..", 1, "C:\\ALPHA"},
        {"row 2, where the new listing shows another directory", 2, "C:\\BETA"},
    };
    // At the root the rows are \ALPHA, \BETA and Top.txt. ALPHA is empty, so inside it row 1 is
    // \.. and nothing else. BETA holds INNER, which comes up on row 2, exactly where BETA was
    // clicked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run;
        run.Dir("c/ALPHA");
        run.Dir("c/BETA/INNER");
        run.File("c/BETA/INNER/DEEP.TXT");
        run.File("c/TOP.TXT");
        const std::string y = std::to_string(at::RowClickY(c.row));
        // The single click follows only one wait after the pair and on the same row. If the
        // dropped second press were remembered, this one could pair with it.
        RunResult r = run.Play({"wait 1", "dblclick 120 " + y, "wait 1", "shot twice.png", "click 120 " + y,
                                "wait 1", "shot third.png", "key alt+c"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        Shot twice = run.LoadShot("twice.png");
        EXPECT_EQ(PathLine(twice), c.path);
        EXPECT_EQ(PromptText(twice), "*.*");
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(Background(twice, at::ListX, at::RowY(row), 13), 0)
                << "row " << row << " is not highlighted";
        // substr(2) cuts off the drive letter and colon: "C:\ALPHA" becomes "\ALPHA", the form in
        // which the panel names a directory.
        EXPECT_EQ(Trim(PanelLine(twice, 1)), std::string(c.path).substr(2))
            << "the panel still shows the entry entered";
        // A quick press after the dropped one is a first click: on \.. it goes up, on INNER it enters.
        Shot third = run.LoadShot("third.png");
        // From row 1 the press goes up through \.. to the root, from row 2 it goes down into
        // INNER.
        EXPECT_EQ(PathLine(third), c.row == 1 ? "C:\\" : "C:\\BETA\\INNER");
    }
}

TEST(DialogNavigate, DeepDirectoriesAndTheShortenedPathLine) {
    DialogRun run;
    // Seven names of eight characters with six separators make 62, and "C:\" in front makes 65.
    // The eighth directory would bring the path to 74.
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG";
    run.Dir("c/" + deep + "/HHHHHHHH");
    Lines script = {"wait 1"};
    ClearPrompt(script, 3);
    // The whole path is typed at once, so the dialog gets there in one step. Row 2 is then
    // \HHHHHHHH, the level that must be refused, and Enter closes the message.
    script.insert(script.end(),
                  {"type \\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG", "key enter",
                   "wait 2", "shot deep.png", ClickRow(2), Pause, "shot refused.png", "key enter", "wait 2",
                   "shot after.png", "key alt+c"});
    RunResult r = run.Play(script);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot d = run.LoadShot("deep.png");
    // Whole directories are dropped, never parts of a name: the last three stay behind "C:\..\".
    EXPECT_EQ(PathLine(d), "C:\\..\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG") << "65 characters shortened from the left";
    EXPECT_EQ(Rows(d, 1, 3), (std::vector<std::string>{"\\..", "\\HHHHHHHH", ""}));
    Shot refused = run.LoadShot("refused.png");
    EXPECT_TRUE(ShowsMessage(refused, "Couldn't change directory.")) << "one level deeper than DOS paths go";
    Shot after = run.LoadShot("after.png");
    // A refused change has to leave both the path and the listing as they were, so they are
    // compared with the shot from before the attempt.
    EXPECT_EQ(PathLine(after), PathLine(d));
    EXPECT_EQ(Rows(after, 1, 3), Rows(d, 1, 3));
}

TEST(DialogNavigate, PatternWithADriveAndPath) {
    DialogRun run;
    SampleTree(run);
    // DATA exists on both drives with different content, so a listing taken from the wrong drive
    // would show at once.
    run.Dir("d/DATA/SUB");
    run.File("d/DATA/X.TXT");
    run.File("d/DATA/Y.TXT");
    run.File("d/DATA/Z.DOC");
    Lines script = {"wait 1"};
    ClearPrompt(script, 3);
    // One typed line carries drive, directory and pattern. The dialog moves to the first two and
    // keeps only the pattern in the prompt. "CDY" tells ClickButton which drive buttons this run
    // draws.
    script.insert(script.end(), {"type D:\\DATA\\*.TXT", "key enter", "wait 2", "shot d.png", ClickAllFiles,
                                 Pause, "shot all.png", ClickButton("C:", "CDY"), Pause, "shot c.png",
                                 ClickButton("D:", "CDY"), Pause, "shot d2.png", "key alt+c"});
    RunResult r = run.Play(script, {"--mount", "D:=" + run.Path("d")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot d = run.LoadShot("d.png");
    EXPECT_EQ(PathLine(d), "D:\\DATA");
    EXPECT_EQ(PromptText(d), "*.TXT");
    // SUB is listed although it does not match *.TXT, while Z.DOC is left out.
    EXPECT_EQ(Rows(d, 1, 5), (std::vector<std::string>{"\\..", "\\SUB", "X.txt", "Y.txt", ""}));
    Shot all = run.LoadShot("all.png");
    EXPECT_EQ(PromptText(all), "*.*");
    // With every file shown, the rows are \.., \SUB, X, Y and Z, so the file that the pattern hid
    // is on row 5.
    EXPECT_EQ(Trim(Row(all, 5)), "Z.doc");
    Shot c = run.LoadShot("c.png");
    EXPECT_EQ(PathLine(c), "C:\\");
    EXPECT_EQ(Rows(c, 1, 4), SampleRoot);
    Shot d2 = run.LoadShot("d2.png");
    EXPECT_EQ(PathLine(d2), "D:\\DATA") << "each drive keeps its own directory";
}

TEST(DialogNavigate, TypedSubdirectoryAndMissingDirectory) {
    DialogRun run;
    SampleTree(run);
    Lines script = {"wait 1"};
    ClearPrompt(script, 3);
    script.insert(script.end(), {"type data", "key enter", "wait 2", "shot sub.png"});
    // The prompt lost the focus with Enter; a click gives it back.
    script.insert(script.end(), {"click 200 14", "wait 1"});
    // The prompt holds "*.*" again after DATA was entered, so five is more than needed and the
    // surplus does nothing.
    ClearPrompt(script, 5);
    // The directory part fails and the pattern part does not. After the message is closed the
    // dialog stays in DATA and lists it by *.DOC.
    script.insert(script.end(), {"type \\NOWHERE\\*.DOC", "key enter", "wait 2", "shot nowhere.png",
                                 "key enter", "wait 2", "shot after.png", "key alt+c"});
    RunResult r = run.Play(script);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot sub = run.LoadShot("sub.png");
    EXPECT_EQ(PathLine(sub), "C:\\DATA");
    EXPECT_EQ(PromptText(sub), "*.*");
    Shot nowhere = run.LoadShot("nowhere.png");
    EXPECT_TRUE(ShowsMessage(nowhere, "Couldn't change directory."));
    Shot after = run.LoadShot("after.png");
    EXPECT_EQ(PathLine(after), "C:\\DATA") << "the name part still applies where the dialog is";
    EXPECT_EQ(PromptText(after), "*.DOC");
    // Of DATA's three files only NOTES.DOC matches.
    EXPECT_EQ(Rows(after, 1, 3), (std::vector<std::string>{"\\..", "Notes.doc", ""}));
}

// [SECTION] Modes and their pointers

namespace {

// The pointer in a "view" picture, hot spot at (x, y) over black: a pixel is
// white exactly where the shape's cursor mask has a bit.
void ExpectPointer(const std::string& file, int x, int y, const mouse::MouseShape& shape, const char* what) {
    testpng::Image img;
    std::string err;
    // In a helper this ASSERT ends the helper only. The calling test goes on with its next check.
    ASSERT_TRUE(testpng::ReadPng(file, img, err)) << err;
    // Wrong pixels are counted over the whole shape, so a bad pointer gives one failure with a
    // number instead of up to 256 of them.
    int wrong = 0;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            // The shape's upper left corner is its hot spot's offset away from (x, y). The red
            // part alone is enough to tell white from the black behind the pointer.
            bool white = img.Rgb(x - shape.HotX + col, y - shape.HotY + row)[0] == 255;
            // Each mask row is 16 bits with the leftmost pixel in the highest bit: column 0 is bit
            // 15, column 15 is bit 0.
            bool want = (shape.CursorMask[row] >> (15 - col)) & 1;
            wrong += white != want;
        }
    EXPECT_EQ(wrong, 0) << what;
}

}  // namespace

TEST(DialogModes, PointersAndHowModesEnd) {
    DialogRun run;
    run.Dir("c/SUB");
    run.File("c/ONE.TXT");
    // Rows: \SUB, One.txt; the list is black from row 3 down.
    const std::string over = "move 120 120";
    // The pointer is moved to the black part of the list before each view picture, since
    // ExpectPointer needs black behind the shape. A sub-dialog takes two Esc to close, and the
    // mode's pointer can be judged only after that.
    RunResult r =
        run.Play({ClickDelete, Pause, over, "wait 1", "view del.png",
                  // Rename while deleting switches to renaming.
                  ClickRename, Pause, over, "wait 1", "view ren.png", ClickRow(2), "wait 2",
                  "shot renaming.png", "key esc", "key esc", "wait 2", over, "wait 1", "view after.png",
                  // Any other control ends a mode: a click on the file then only picks it.
                  ClickRename, Pause, ClickAllFiles, Pause, ClickRow(2), Pause, "shot picked.png",
                  // RmDir: a file is picked as without the mode, which stays on.
                  ClickRmDir, Pause, ClickRow(2), Pause, over, "wait 1", "view rd.png", ClickRow(1), "wait 2",
                  "shot rmdir.png", "key esc", "key esc", "wait 2", "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // View pictures are read from the run directory by full path, because ReadPng takes a file
    // name where LoadShot takes the shot's name.
    ExpectPointer(run.Path("run/del.png"), 120, 120, filedlg::DeleteMouseShape, "delete mode");
    ExpectPointer(run.Path("run/ren.png"), 120, 120, filedlg::RenameMouseShape, "rename mode");
    EXPECT_EQ(ReadText(run.LoadShot("renaming.png"), 142, 102, 12), "Rename File:");
    ExpectPointer(run.Path("run/after.png"), 120, 120, mouse::DefaultMouseShape,
                  "the sub-dialog ended the mode");
    Shot picked = run.LoadShot("picked.png");
    // The all-files button ended rename mode, so the click on One.txt must not have opened the
    // rename sub-dialog. The next line shows that it picked the file instead.
    EXPECT_NE(ReadText(picked, 142, 102, 12), "Rename File:");
    EXPECT_EQ(PromptText(picked), "One.txt");
    ExpectPointer(run.Path("run/rd.png"), 120, 120, filedlg::RmDirMouseShape,
                  "remove-directory mode stays on");
    // The mode had survived the click on a file, so the click on \SUB opens its sub-dialog without
    // RmDir being pressed again.
    EXPECT_EQ(ReadText(run.LoadShot("rmdir.png"), 142, 102, 17), "Remove Directory:");
}

// [SECTION] File operations

TEST(DialogFiles, RenameRefusesAnExistingNameThenRenames) {
    DialogRun run;
    SampleTree(run);
    // B.TXT is the name that the rename must not overwrite. Its content is compared later, because
    // a replaced file would still exist under that name.
    run.File("c/B.TXT", "keep me");
    // Rows: \ARCHIVE.OLD, \DATA, Autoexec.bat, B.txt, Readme.txt.
    Lines script = {
        ClickRename,          Pause,       ClickRow(5), "wait 2",    "key enter", "wait 2",
        "shot unchanged.png", ClickRename, Pause,       ClickRow(5), "wait 2",    "shot rename.png"};
    // "Readme.txt", which the prompt offers as the new name, has ten characters.
    ClearPrompt(script, 10);
    script.insert(script.end(),
                  {"type B.TXT", "key enter", "wait 2", "shot taken.png", "key enter", "wait 2"});
    // After the refusal the sub-dialog is still open with the typed "B.TXT" in it, five
    // characters, so the second name is typed without another click on Rename.
    ClearPrompt(script, 5);
    script.insert(script.end(), {"type NEW.TXT", "key enter", "wait 2", "shot renamed.png", "key alt+c"});
    RunResult r = run.Play(script);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;

    Shot unchanged = run.LoadShot("unchanged.png");
    EXPECT_NE(ReadText(unchanged, 142, 102, 12), "Rename File:") << "Enter on the same name closes it";
    EXPECT_NE(Trim(PanelLine(unchanged, 2)), "RENAMED") << "and changes nothing";
    Shot rename = run.LoadShot("rename.png");
    run.Keep("rename.png", "rename.png");
    EXPECT_EQ(ReadText(rename, 142, 102, 12), "Rename File:");
    EXPECT_EQ(ReadText(rename, 142, 109, 19), "Old Name:Readme.txt");
    EXPECT_EQ(ReadText(rename, 142, 117, 9), "New Name:");
    // The field starts one pixel after the nine cells of "New Name:", 142 + 45 + 1 = 188. The two
    // blanks at the end show that nothing follows the offered name.
    EXPECT_EQ(ReadText(rename, 188, 117, 12), "Readme.txt  ");
    Shot taken = run.LoadShot("taken.png");
    EXPECT_TRUE(ShowsMessage(taken, "Couldn't rename file."));
    EXPECT_EQ(run.Read("c/B.TXT"), "keep me") << "rename never replaces a file";
    Shot renamed = run.LoadShot("renamed.png");
    EXPECT_EQ(PanelLine(renamed, 2), "   RENAMED   ");
    // The note stands on the size line in yellow, colour 14.
    EXPECT_EQ(TextColour(renamed, at::InfoX, at::FileInfoY + 14, 13), 14);
    // New.txt is found in its sorted place after B.txt, so the list was read again after the
    // rename.
    EXPECT_EQ(Rows(renamed, 3, 6), (std::vector<std::string>{"Autoexec.bat", "B.txt", "New.txt", ""}));
    EXPECT_FALSE(run.Exists("c/README.TXT"));
    // The host file has small letters although capitals were typed: names made through the drive
    // are written that way.
    EXPECT_EQ(run.Read("c/new.txt"), "hello");
}

TEST(DialogFiles, DeleteMarksTheEntryAndRefusesReadOnlyFiles) {
    DialogRun run;
    SampleTree(run);
    run.File("c/RO.TXT", "guarded");
    // Ro.txt sorts after Readme.txt, so once that is deleted it moves up to row 4. The script
    // clicks the same row twice and hits a different file each time.
    run.ReadOnly("c/RO.TXT");
    // Rows: \ARCHIVE.OLD, \DATA, Autoexec.bat, Readme.txt, Ro.txt.
    RunResult r =
        run.Play({ClickDelete,       Pause,      ClickRow(4),        "wait 2",    "shot delete.png",
                  "key enter",       "wait 2",   "shot deleted.png", ClickDelete, Pause,
                  ClickRow(4),       "wait 2",   "key enter",        "wait 2",    "shot refused.png",
                  "key enter",       "wait 2",   "key esc",          "key esc",   "wait 2",
                  "shot closed.png", "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot del = run.LoadShot("delete.png");
    run.Keep("delete.png", "delete.png");
    EXPECT_EQ(ReadText(del, 142, 102, 12), "Delete File:");
    EXPECT_EQ(ReadText(del, 143, 110, 13), "Readme.txt   ");
    Shot deleted = run.LoadShot("deleted.png");
    EXPECT_EQ(PanelLine(deleted, 2), "   DELETED   ");
    EXPECT_EQ(PanelLine(deleted, 1), "Readme.txt   ") << "the other lines still show the deleted file";
    EXPECT_EQ(Trim(PanelLine(deleted, 3)), "Mar  7, 1999");
    // Ro.txt has taken the row of the deleted file, which the second click on row 4 depends on.
    EXPECT_EQ(Rows(deleted, 3, 5), (std::vector<std::string>{"Autoexec.bat", "Ro.txt", ""}));
    EXPECT_FALSE(run.Exists("c/README.TXT"));
    Shot refused = run.LoadShot("refused.png");
    EXPECT_TRUE(ShowsMessage(refused, "Couldn't delete file."));
    EXPECT_EQ(run.Read("c/RO.TXT"), "guarded");
    // Neither the deletion nor the refused one may touch a neighbouring row's file.
    EXPECT_EQ(run.Read("c/AUTOEXEC.BAT"), "@echo off\r\n");
    Shot closed = run.LoadShot("closed.png");
    EXPECT_FALSE(ShowsBox(closed));
    EXPECT_NE(ReadText(closed, 142, 102, 12), "Delete File:") << "two Esc close the sub-dialog";
}

// The glyph of 13 typed into the delete prompt must not be Enter: a script
// that types it is refused before the dialog starts, with the key to write
// instead, and the file stays. The same script with the key Enter deletes,
// so the typed glyph did reach the prompt.
TEST(DialogFiles, TypedTextInTheDeletePromptIsNeverEnter) {
    // code is the exit code: 0 for a run ended by Alt+C, 2 for a script refused before the dialog
    // starts. In the refused cases the file stays because no line of the script was carried out.
    struct Case {
        const char* what;
        const char* line;
        int code;
        bool deleted;
    };
    // The line sent to the program is written as UTF-8 bytes, so it does not depend on the
    // compiler's character set. U+266A, for instance, is E2 99 AA.
    const Case cases[] = {
        {"key enter", "key enter", 0, true},
        {"type \u266A", "type \xE2\x99\xAA", 2, false},
        {"key \u266A", "key \xE2\x99\xAA", 2, false},
        {"type \u2190", "type \xE2\x86\x90", 2, false},  // the glyph of Esc
    };
    for (const Case& c : cases) {
        DialogRun run;
        SampleTree(run);
        // Rows: \ARCHIVE.OLD, \DATA, Autoexec.bat, Readme.txt.
        RunResult r = run.Play({ClickDelete, Pause, ClickRow(4), "wait 2", c.line, "wait 2", "key alt+c"});
        EXPECT_EQ(r.ExitCode, c.code) << c.what << ": " << r.Err;
        // A file still there would mean "not deleted", hence the negation. Both directions are
        // checked, so the first case proves that the same clicks do reach the delete prompt.
        EXPECT_EQ(!run.Exists("c/README.TXT"), c.deleted) << c.what;
        if (c.code == 2) {
            EXPECT_NE(r.Err.find("line 6"), std::string::npos) << c.what << ": " << r.Err;
        }
    }
}

TEST(DialogFiles, NamesTypedIntoThePromptsStayInsideTheDrive) {
    DialogRun run;
    SampleTree(run);
    // This file lies beside the directory mounted as C:, so only a path that climbs out of the
    // drive could reach it.
    run.File("outside.txt", "not on any drive");
    // Rows: \ARCHIVE.OLD, \DATA, Autoexec.bat, Readme.txt.
    Lines script = {ClickDelete, Pause, ClickRow(3), "wait 2"};
    // "Autoexec.bat", the name offered for row 3, has twelve characters. After each refusal the
    // prompt keeps the rejected text, so the later counts are the lengths of "*.*" and "DATA".
    ClearPrompt(script, 12);
    script.insert(script.end(), {"type *.*", "key enter", "wait 2", "shot wild.png", "key enter", "wait 2"});
    ClearPrompt(script, 3);
    script.insert(script.end(), {"type DATA", "key enter", "wait 2", "shot dir.png", "key enter", "wait 2"});
    ClearPrompt(script, 4);
    // No shot is taken of this refusal: its outcome is checked on the disk by outside.txt still
    // being there. Each Enter after a refusal closes the message, and two Esc then close the
    // sub-dialog before the next command button is clicked.
    script.insert(script.end(), {"type ..\\..\\OUTSIDE.TXT",
                                 "key enter",
                                 "wait 2",
                                 "key enter",
                                 "wait 2",
                                 "key esc",
                                 "key esc",
                                 "wait 2",
                                 ClickMkDir,
                                 Pause,
                                 "type \\..\\..\\ESCAPE",
                                 "key enter",
                                 "wait 2",
                                 "shot mkdir.png",
                                 "key enter",
                                 "wait 2",
                                 "key esc",
                                 "key esc",
                                 "wait 2",
                                 ClickRename,
                                 Pause,
                                 ClickRow(4),
                                 "wait 2"});
    ClearPrompt(script, 10);
    // The prompt held "Readme.txt", so this asks for a move to the parent of C:'s root under a new
    // name.
    script.insert(script.end(), {"type ..\\MOVED.TXT", "key enter", "wait 2", "shot rename.png", "key enter",
                                 "wait 2", "key esc", "key esc", "wait 2", "shot end.png", "key alt+c"});
    RunResult r = run.Play(script);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot wild = run.LoadShot("wild.png");
    EXPECT_TRUE(ShowsMessage(wild, "Couldn't delete file.")) << "no wildcards in a delete";
    EXPECT_TRUE(ShowsMessage(run.LoadShot("dir.png"), "Couldn't delete file.")) << "nor a directory";
    // "*.*" and DATA were both refused, so DATA must still hold its files.
    EXPECT_TRUE(run.Exists("c/DATA/B.TXT"));
    // README.TXT is in the list too, so the rename with ".." must not have taken it from its
    // place.
    for (const char* f : {"c/AUTOEXEC.BAT", "c/README.TXT", "c/DATA/A.TXT", "outside.txt"})
        EXPECT_TRUE(run.Exists(f)) << f;
    // ".." beyond the root is refused, or stays at the root: either way
    // whatever was made or moved is on C:.
    EXPECT_TRUE(ShowsMessage(run.LoadShot("mkdir.png"), "Couldn't create directory.") ||
                run.Exists("c/escape"));
    EXPECT_TRUE(ShowsMessage(run.LoadShot("rename.png"), "Couldn't rename file.") ||
                run.Exists("c/moved.txt"));
    // These names are relative to the directory that holds c, and "../" looks one level higher
    // still. Both spellings are tried because the drive writes small letters and the host may tell
    // the two apart.
    for (const char* f :
         {"ESCAPE", "escape", "MOVED.TXT", "moved.txt", "../ESCAPE", "../escape", "../moved.txt"})
        EXPECT_FALSE(run.Exists(f)) << f;
}

TEST(DialogFiles, MakeAndRemoveDirectories) {
    // The script leans on row 1 changing its meaning: it is \EMPTY, then \FULL once EMPTY is
    // removed, and after the plain click on it has entered FULL it is \.., which the last RmDir is
    // aimed at.
    DialogRun run;
    run.Dir("c/EMPTY");
    run.Dir("c/FULL");
    run.File("c/FULL/KEEP.TXT", "keep");
    // Rows: \EMPTY, \FULL.
    RunResult r = run.Play({ClickMkDir,
                            Pause,
                            "key enter",
                            "wait 2",
                            "shot nothing.png",
                            ClickMkDir,
                            Pause,
                            "shot mkdir.png",
                            "type NEWDIR",
                            "key enter",
                            "wait 2",
                            "shot made.png",
                            ClickRmDir,
                            Pause,
                            ClickRow(1),
                            "wait 2",
                            "shot rmdir.png",
                            "key enter",
                            "wait 2",
                            "shot removed.png",
                            ClickRmDir,
                            Pause,
                            ClickRow(1),
                            "wait 2",
                            "key enter",
                            "wait 2",
                            "shot full.png",
                            "key enter",
                            "wait 2",
                            "key esc",
                            "key esc",
                            "wait 2",
                            ClickMkDir,
                            Pause,
                            "type full",
                            "key enter",
                            "wait 2",
                            "shot exists.png",
                            "key enter",
                            "wait 2",
                            "key esc",
                            "key esc",
                            "wait 2",
                            ClickRow(1),
                            Pause,
                            ClickRmDir,
                            Pause,
                            ClickRow(1),
                            "wait 2",
                            "key enter",
                            "wait 2",
                            "shot parent.png",
                            "key enter",
                            "wait 2",
                            "key esc",
                            "key esc",
                            "wait 2",
                            "shot inside.png",
                            "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot nothing = run.LoadShot("nothing.png");
    // Enter was pressed at once on the empty prompt, so there was no name to make and nothing to
    // complain about.
    EXPECT_FALSE(ShowsBox(nothing)) << "an empty name closes without a message";
    Shot mkdir = run.LoadShot("mkdir.png");
    run.Keep("mkdir.png", "mkdir.png");
    EXPECT_EQ(ReadText(mkdir, 142, 102, 15), "Make Directory:");
    Shot made = run.LoadShot("made.png");
    EXPECT_EQ(Rows(made, 1, 4), (std::vector<std::string>{"\\EMPTY", "\\FULL", "\\NEWDIR", ""}));
    // The list shows \NEWDIR in capitals while the host directory is named in small letters.
    EXPECT_TRUE(std::filesystem::is_directory(run.Path("c/newdir")));
    Shot rmdir = run.LoadShot("rmdir.png");
    run.Keep("rmdir.png", "rmdir.png");
    EXPECT_EQ(ReadText(rmdir, 142, 102, 17), "Remove Directory:");
    // The sub-dialog gives the directory without the backslash it has in the list.
    EXPECT_EQ(Trim(ReadText(rmdir, 143, 110, 16)), "EMPTY");
    Shot removed = run.LoadShot("removed.png");
    EXPECT_EQ(PanelLine(removed, 2), "   REMOVED   ");
    EXPECT_EQ(Rows(removed, 1, 3), (std::vector<std::string>{"\\FULL", "\\NEWDIR", ""}));
    EXPECT_FALSE(run.Exists("c/EMPTY"));
    Shot full = run.LoadShot("full.png");
    EXPECT_TRUE(ShowsMessage(full, "Couldn't remove directory."));
    // The refusal has to come before anything inside is removed, so the content is checked and not
    // only the message.
    EXPECT_EQ(run.Read("c/FULL/KEEP.TXT"), "keep");
    Shot exists = run.LoadShot("exists.png");
    // "full" was typed in small letters, yet it collides with FULL: case makes no difference to
    // the drive.
    EXPECT_TRUE(ShowsMessage(exists, "Couldn't create directory."));
    Shot parent = run.LoadShot("parent.png");
    EXPECT_TRUE(ShowsMessage(parent, "Couldn't remove directory.")) << "\\.. cannot be removed";
    Shot inside = run.LoadShot("inside.png");
    // The dialog is still inside FULL after the refused removal of \.., with its one file listed.
    EXPECT_EQ(PathLine(inside), "C:\\FULL");
    EXPECT_EQ(Rows(inside, 1, 3), (std::vector<std::string>{"\\..", "Keep.txt", ""}));
}

// [SECTION] Long listings

TEST(DialogScroll, ArrowThumbDragAndAutoScroll) {
    DialogRun run;
    for (int i = 0; i < 40; ++i) {
        // "c/F00.TXT" takes nine characters and the closing zero, so 16 bytes are ample.
        char name[16];
        std::snprintf(name, sizeof name, "c/F%02d.TXT", i);
        run.File(name);
    }
    // The bar is clicked and dragged at x 169, and y 178 is its lower arrow. For the scrolling by
    // itself the button goes down inside the list and the pointer is then held above or below it;
    // 40 waits are more than the 17 steps from one end to the other.
    RunResult r =
        run.Play({"wait 1", "shot top.png", "click 169 178", "wait 2", "shot arrow.png",
                  // Drag the thumb to the bottom of the track.
                  "move 169 40", "down", "wait 1", "move 169 175", "wait 2", "up", "wait 2", "shot thumb.png",
                  // Drag from the list to above it: one entry a frame up to the top.
                  "move 120 100", "down", "wait 1", "move 120 10", "wait 40", "up", "wait 2", "shot up.png",
                  // And below it, down to the end.
                  "move 120 100", "down", "wait 1", "move 120 190", "wait 40", "up", "wait 2",
                  "shot down.png", "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot top = run.LoadShot("top.png");
    EXPECT_EQ(Trim(Row(top, 1)), "F00.txt");
    EXPECT_EQ(Trim(Row(top, 23)), "F22.txt");
    Shot arrow = run.LoadShot("arrow.png");
    EXPECT_EQ(Trim(Row(arrow, 1)), "F01.txt") << "one arrow click scrolls one entry";
    Shot thumb = run.LoadShot("thumb.png");
    // 40 entries less the 23 rows shown leave 17 as the furthest first entry, so the last row
    // shows F39 with no blank rows under it.
    EXPECT_EQ(Trim(Row(thumb, 1)), "F17.txt") << "the last page is full";
    EXPECT_EQ(Trim(Row(thumb, 23)), "F39.txt");
    Shot up = run.LoadShot("up.png");
    EXPECT_EQ(Trim(Row(up, 1)), "F00.txt");
    Shot down = run.LoadShot("down.png");
    EXPECT_EQ(Trim(Row(down, 23)), "F39.txt");
    // The button was released below the list, so the row that was highlighted during the drag has
    // to be drawn plainly again.
    for (int row = 1; row <= 23; ++row)
        EXPECT_EQ(Background(down, at::ListX, at::RowY(row), 13), 0) << "row " << row << " stays highlighted";
}

namespace {

// Sixty files F00.TXT .. F59.TXT on C:: the last page starts with F37.
void SixtyFiles(DialogRun& run) {
    // With 23 rows shown, the furthest first entry is 60 - 23 = 37. The numbers in the names equal
    // the scroll position, so row 1 tells directly how far the list has moved.
    for (int i = 0; i < 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "c/F%02d.TXT", i);
        run.File(name);
    }
}

// The first and last row of the scroll bar's thumb (x 165..173, the track
// rows 29..173), read down the bar's middle column.
struct Thumb {
    // Both stay -1 when the bar shows no thumb, so the checks against the track's ends then fail.
    int first = -1, last = -1;
    // Compares both ends, so equal means the same place and the same length.
    bool operator==(const Thumb&) const = default;
};
Thumb ThumbRows(const Shot& s) {
    Thumb t;
    // Whatever is not the track's blue counts as thumb. The first such row sets the upper end, and
    // each further one moves the lower end along.
    for (int y = 29; y <= 173; ++y)
        if (s.At(169, y) != 1) {  // blue: the track
            if (t.first < 0) t.first = y;
            t.last = y;
        }
    return t;
}

// A shot of the list and the entry its first row shows.
struct FirstRow {
    // shot is the picture's file name, first the text expected on row 1 and what the words shown
    // when a check fails.
    const char* shot;
    const char* first;
    const char* what;
};

// Row 1 of each shot; with plainRows also that every row of the list has
// the plain background (none highlighted).
void ExpectFirstRows(const DialogRun& run, std::span<const FirstRow> wants, bool plainRows) {
    for (const FirstRow& w : wants) {
        Shot s = run.LoadShot(w.shot);
        // This ends only the helper, not the test, which is why the callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_FALSE(s.Empty()) << w.shot;
        EXPECT_EQ(Trim(Row(s, 1)), w.first) << w.what;
        if (!plainRows) continue;
        for (int row = 1; row <= 23; ++row)
            EXPECT_EQ(Background(s, at::ListX, at::RowY(row), 13), 0) << w.what << ": row " << row;
    }
}

}  // namespace

// The wheel over the list or its bar scrolls three entries a notch, and the
// thumb follows; elsewhere it does nothing. The pattern prompt keeps the
// focus, and a notch ends a mode as a click on the bar's arrow does.
TEST(DialogScroll, TheWheelOverTheListAndItsBar) {
    DialogRun run;
    SixtyFiles(run);
    // Positive notches scroll down. The position goes 0, 3, 9, then 6 over the bar, and stays 6
    // through the two spots beside the list. Fifty notches would be 150 entries, so the list stops
    // at 37, and -100 brings it back to 0.
    RunResult r =
        run.Play({"wait 1", "shot top.png", "move 120 100", "wheel 1", "shot one.png", "wheel 2",
                  "shot three.png", "move 169 100", "wheel -1", "shot bar.png", "move 220 100", "wheel 5",
                  "move 60 150", "wheel 5", "shot outside.png", "move 120 100", "wheel 50", "shot end.png",
                  "type x", "wait 1", "shot typed.png", "wheel -100", "shot back.png",
                  // Rename mode, then a notch: the mode ends.
                  ClickRename, Pause, "move 120 100", "wheel 1", "move 200 95", "wait 1", "view mode.png",
                  "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const FirstRow wants[] = {
        {"top.png", "F00.txt", "at the start"},
        {"one.png", "F03.txt", "one notch towards the user: three entries down"},
        {"three.png", "F09.txt", "two more"},
        {"bar.png", "F06.txt", "a notch away over the bar: three up"},
        {"outside.png", "F06.txt", "over the panel and the command column: nothing"},
        {"end.png", "F37.txt", "many notches: the last page"},
        {"back.png", "F00.txt", "and back to the top"},
    };
    // The plain backgrounds are checked too, because the wheel is turned with the pointer resting
    // on a row and must not highlight it.
    ASSERT_NO_FATAL_FAILURE(ExpectFirstRows(run, wants, true));
    Shot end = run.LoadShot("end.png");
    EXPECT_EQ(Trim(Row(end, 23)), "F59.txt");
    // The thumb follows: from the top of the track to its bottom, a notch
    // moves it as three arrow steps do.
    const auto top = ThumbRows(run.LoadShot("top.png"));
    const auto one = ThumbRows(run.LoadShot("one.png"));
    EXPECT_EQ(top.first, 29);
    EXPECT_GT(one.first, top.first);
    // The length depends on how much of the list fits, not on the position, so scrolling may only
    // shift the thumb.
    EXPECT_EQ(one.last - one.first, top.last - top.first) << "the thumb keeps its length";
    EXPECT_EQ(ThumbRows(end).last, 173);
    // Scrolled back to the top, the thumb must stand exactly where it began, with no rounding left
    // over from the way down.
    EXPECT_TRUE(ThumbRows(run.LoadShot("back.png")) == top);
    // The x was typed after the wheel had turned, with no click on the prompt in between.
    EXPECT_EQ(PromptText(run.LoadShot("typed.png")), "X*.*") << "the prompt kept the focus";
    // The pointer is looked at off the list, at (200, 95), after a notch over the list and without
    // any click that could itself have ended the mode.
    ExpectPointer(run.Path("run/mode.png"), 200, 95, mouse::DefaultMouseShape, "a notch ended rename mode");
}

// PgDn and PgUp move the list by the rows shown less one, Ctrl+Home and
// Ctrl+End go to the first and the last page, with and without the focus
// in the pattern prompt, whose own editing keys stay as they were.
TEST(DialogScroll, PageKeys) {
    DialogRun run;
    SixtyFiles(run);
    // A page is 23 - 1 = 22 entries. The first row goes 0, 22, then 37 instead of 44, back to 15,
    // and to 0 and 37 with Ctrl. Without the focus, PgDn gives 22 and the second PgUp finds
    // nothing left to scroll.
    RunResult r = run.Play({"wait 1", "key pgdn", "wait 1", "shot pgdn.png", "key pgdn", "wait 1",
                            "shot pgdn2.png", "key pgup", "wait 1", "shot pgup.png", "key ctrl+home",
                            "wait 1", "shot home.png", "key ctrl+end", "wait 1", "shot end.png",
                            // The prompt's Home and End still move its caret.
                            "key home", "type a", "key end", "type b", "key ctrl+home", "type c", "wait 1",
                            "shot prompt.png",
                            // Esc takes the focus from the prompt; the keys still page.
                            "key esc", "wait 1", "key pgdn", "wait 1", "shot nofocus.png", "key pgup",
                            "key pgup", "wait 1", "shot nofocus2.png", "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const FirstRow wants[] = {
        {"pgdn.png", "F22.txt", "PgDn: 22 entries on, the old last row now the first"},
        {"pgdn2.png", "F37.txt", "PgDn again stops at the last page"},
        {"pgup.png", "F15.txt", "PgUp: 22 entries back"},
        {"home.png", "F00.txt", "Ctrl+Home: the first entry"},
        {"end.png", "F37.txt", "Ctrl+End: the last page"},
        {"prompt.png", "F00.txt", "Ctrl+Home while typing"},
        {"nofocus.png", "F22.txt", "PgDn without the focus"},
        {"nofocus2.png", "F00.txt", "PgUp stops at the first entry"},
    };
    // The rows' backgrounds are left out here: only the position is of interest for the keys.
    ASSERT_NO_FATAL_FAILURE(ExpectFirstRows(run, wants, false));
    // With F22 on row 1, row 23 shows entry 22 + 22 = 44.
    EXPECT_EQ(Trim(Row(run.LoadShot("pgdn.png"), 23)), "F44.txt");
    EXPECT_EQ(Trim(Row(run.LoadShot("end.png"), 23)), "F59.txt");
    // The caret may show after the text: six cells only.
    EXPECT_EQ(ReadText(run.LoadShot("prompt.png"), at::PromptX, at::PromptY, 6), "A*.*BC")
        << "Home and End in the prompt as before; Ctrl+Home leaves the caret";
    // The letters typed before are gone from the prompt as well, back to the pattern it held when
    // it got the focus.
    EXPECT_EQ(PromptText(run.LoadShot("nofocus.png")), "*.*") << "Esc put back the text of the focus";
}

TEST(DialogScroll, ListingLargerThanTheHeap) {
    DialogRun run;
    // 900 files are more than a 64 KiB heap can list, so the dialog has to show a part and say so.
    // The directory made below gives a short listing to compare with.
    for (int i = 0; i < 900; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "c/N%04d.TXT", i);
        run.File(name);
    }
    run.File("c/SMALL/ONE.TXT");
    RunResult r = run.Play({"wait 1", "shot heap.png", ClickRow(1), Pause, "shot small.png", "key alt+c"},
                           {"--heap", "64"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot s = run.LoadShot("heap.png");
    // 900 files and the directory SMALL: the count is of what the disk holds, not of what fits
    // into memory.
    EXPECT_EQ(ReadText(s, at::FilesX, at::FilesY + 7, 5), "  901");
    EXPECT_EQ(ReadText(s, at::FilesX, at::FilesY + 14, 6), "Shown:");
    // stoi skips the blanks in front of the number. A field without digits makes it throw, which
    // also fails the test.
    int shown = std::stoi(ReadText(s, at::FilesX, at::FilesY + 21, 5));
    // The exact number depends on how the heap is divided, so only the bounds are checked:
    // something is shown, but not everything.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 901);
    EXPECT_EQ(Trim(Row(s, 1)), "\\SMALL");
    EXPECT_EQ(Trim(Row(s, 2)), "N0000.txt") << "the first entries are the ones shown";
    Shot small = run.LoadShot("small.png");
    // \.. is counted as an entry, so the directory with one file shows 2.
    EXPECT_EQ(ReadText(small, at::FilesX, at::FilesY + 7, 5), "    2");
    EXPECT_EQ(ReadText(small, at::FilesX, at::FilesY + 14, 6), "      ") << "the Shown: lines go again";
    EXPECT_EQ(ReadText(small, at::FilesX, at::FilesY + 21, 6), "      ");
}
