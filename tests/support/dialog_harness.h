// End-to-end runs of the whole program for the dialog's tests: a temporary
// host tree mounted as C: (the default drives replaced or removed), a
// headless script, the exit code, the output, and the screenshots read back
// as text cell by cell with the 5 x 7 font or compared with the pictures of
// docs/screenshots.
//
//   DialogRun run;                      // makes /tmp/fdlg-XXXXXX with c/ inside
//   run.File("c/README.TXT", "hello");  // the tree, relative to the root
//   RunResult r = run.Play({"click 120 24", "shot a.png", "key alt+c"}, {"--print"});
//   Shot s = run.LoadShot("a.png");
//   EXPECT_EQ(ReadText(s, 98, 21, 13), "Readme.txt   ");
//
// The program's own directory is mounted read-only as Y: so that its font is
// found; nothing outside the temporary root is ever a drive. With
// FDIALOG_KEEP_RUNS set the root stays, to look at its screenshots.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace dlgtest {

// The disk figures C: declares in every run, whatever the host's disk
// holds: a large disk with all of it free, which the panel shows at DOS's
// 2 GB limit, as the pictures of docs/screenshots show it.
inline constexpr const char* DiskFigures = ",size=4G,free=4G";
// A host directory as --mount takes it: each comma doubled.
std::string MountDir(const std::string& dir);

// A 320 x 200 screenshot of palette indices ("shot" in a script).
struct Shot {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;  // row-major palette indices
    uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
    bool Empty() const { return Pixels.empty(); }
};

// Reads a palette PNG; an empty Shot when the file is missing or not one.
Shot LoadPalettePng(const std::string& path);

// The text of `cells` 5 x 7 cells from (x, y), each cell matched against
// every glyph of the program's font (any two colours); '?' where no glyph
// fits. Printable ASCII wins where glyphs look alike.
std::string ReadText(const Shot& shot, int x, int y, int cells);
// The foreground colour of the first cell at (x, y) that is not blank, or
// -1 when all are blank.
int TextColour(const Shot& shot, int x, int y, int cells);
// The colour most pixels of the cells have: a row's background.
int Background(const Shot& shot, int x, int y, int cells);
// A number drawn in four groups with 3-pixel gaps (the panel's sizes), read
// back as its 10 characters.
std::string ReadGrouped(const Shot& shot, int x, int y);
// The x at which text starts on row y, at any pixel column; -1 when absent.
int FindText(const Shot& shot, int y, const std::string& text);
// Trailing spaces removed.
std::string Trim(std::string s);

// The build directory that holds fdialog and its font: $FDIALOG_BINARY_DIR,
// else the one this test was built in.
std::string BinaryDir();
#ifdef FDIALOG_BINARY_DIR
// Puts the build this test was built in into $FDIALOG_BINARY_DIR when that
// is unset, so that the program and its children find fdialog outside CTest
// too.
inline const bool BinaryDirSet = [] { return setenv("FDIALOG_BINARY_DIR", FDIALOG_BINARY_DIR, 0) == 0; }();
#endif
// s in single quotes for a shell command line.
using scratch::Quote;
// A whole file's bytes ("" when it cannot be read).
std::string Slurp(const std::string& path);
// The source tree (docs/screenshots lives there).
std::string SourceDir();

struct RunResult {
    int ExitCode = -1;
    std::string Out, Err;
};

class DialogRun {
public:
    DialogRun();
    ~DialogRun();
    DialogRun(const DialogRun&) = delete;
    DialogRun& operator=(const DialogRun&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& rel) const { return root_ + "/" + rel; }

    // The tree, paths relative to the root (c/ is drive C:). Every entry
    // that the tree holds when a run starts has a fixed time: 7 March of
    // mtimeYear, 13:45, or of DefaultYear when none is given, so that no
    // picture shows the day the test ran.
    static constexpr int DefaultYear = 2001;
    void File(const std::string& rel, const std::string& content = "", int mtimeYear = 0);
    void Dir(const std::string& rel, int mtimeYear = 0);
    void ReadOnly(const std::string& rel);
    bool Exists(const std::string& rel) const;
    std::string Read(const std::string& rel) const;

    // Runs build/fdialog headless with the script lines, from a scratch
    // directory outside every drive (shots land there), with C: = c/ and
    // its DiskFigures, Z: removed, Y: = the program's directory, then
    // `extra` settings.
    RunResult Play(const std::vector<std::string>& script, const std::vector<std::string>& extra = {});
    Shot LoadShot(const std::string& name) const;
    // The shot is the picture docs/screenshots/<as>: compared with it pixel
    // for pixel (size and the colour of every pixel), a failure of the test
    // when they differ, with the shot copied to <build>/golden/<stem>-ACTUAL.png.
    // With FDIALOG_SHOTS_DIR set, copied there instead (to make the pictures
    // anew). The panel's disk figures in them are Play's DiskFigures.
    void Keep(const std::string& name, const std::string& as) const;

private:
    void PinTimes() const;
    std::string root_;
    std::map<std::string, int> years_;  // entries given a year, by path relative to the root
};

// The script line "click X Y" at the centre of the dialog's button with
// this caption ("Open" for the title's button, "\\..", "C:"), with the
// 5 x 7 font on the drives named by their letters, the current one first
// (a DialogRun has C: and Y:, and whatever --mount adds). The place comes
// from the toolkit's button list of the dialog as the program builds it (in
// a child process, once for each set of drives). A caption that no button,
// or more than one, has fails the test.
std::string ClickButton(const std::string& caption, const std::string& drives = "CY");

// A ClickButton line named before it is used: it becomes the script line
// where a std::string is wanted.
struct ButtonClick {
    const char* Caption;
    operator std::string() const { return ClickButton(Caption); }
};

// Screen places of the dialog with the 5 x 7 font.
namespace at {
constexpr int ListX = 98, ListY = 21, RowH = 7, Rows = 23;
inline int RowY(int row) {
    return ListY + (row - 1) * RowH;
}
inline int RowClickY(int row) {
    return RowY(row) + 3;
}
constexpr int PromptX = 104, PromptY = 11;
// Script lines that press the dialog's buttons (ClickButton), on the drives
// of a DialogRun without further mounts.
inline const ButtonClick ClickOpen{"Open"};
inline const ButtonClick ClickRename{"Rename"};
inline const ButtonClick ClickDelete{"Delete"};
inline const ButtonClick ClickMkDir{"MkDir"};
inline const ButtonClick ClickRmDir{"RmDir"};
inline const ButtonClick ClickCancel{"Cancel"};
inline const ButtonClick ClickParent{"\\.."};
inline const ButtonClick ClickAllFiles{"*.*"};
// Frames enough to keep two clicks from counting as a double click.
inline const std::string Pause = "wait 30";
constexpr int PathX = 63, PathY = 184;
constexpr int FilesX = 63, FilesY = 80;
constexpr int InfoX = 175, InfoY = 42, FileInfoY = 86;
constexpr int MessageY = 94;  // message row of a box of up to 20 characters
}  // namespace at

}  // namespace dlgtest
