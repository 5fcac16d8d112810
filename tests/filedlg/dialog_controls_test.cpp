// Pressing the dialog's buttons by caption (ClickButton): each click lands
// on the caption the program draws, pressing a drive button by its caption
// changes the drive, and a caption that no button has fails the test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/dialog_harness.h"

using namespace dlgtest;

namespace {

struct Point {
    int x = -1, y = -1;
};
Point Where(const std::string& click) {
    Point p;
    if (std::sscanf(click.c_str(), "click %d %d", &p.x, &p.y) != 2) p = Point{};
    return p;
}

}  // namespace

TEST(DialogControls, EachClickLandsOnTheCaptionAsDrawn) {
    DialogRun run;
    run.File("c/README.TXT", "hello");
    RunResult r = run.Play({"wait 2", "shot start.png", "key alt+c"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot s = run.LoadShot("start.png");
    ASSERT_FALSE(s.Empty());
    for (const char* caption :
         {"Open", "Rename", "Delete", "MkDir", "RmDir", "Cancel", "\\..", "*.*", "C:", "Y:"}) {
        const std::string click = ClickButton(caption);
        const Point p = Where(click);
        ASSERT_GE(p.y, 3) << caption << ": " << click;
        // A caption's text starts 3 rows above the middle of its button.
        const int textX = FindText(s, p.y - 3, caption);
        EXPECT_GE(textX, 0) << caption << " is not drawn on the row of " << click;
        EXPECT_GE(p.x, textX) << caption << ": " << click;
        EXPECT_LT(p.x, textX + 5 * static_cast<int>(std::string(caption).size())) << caption << ": " << click;
    }
    EXPECT_EQ(std::string(at::ClickOpen), ClickButton("Open"));
}

TEST(DialogControls, ADriveButtonByItsCaption) {
    DialogRun run;
    run.File("c/ON.C", "c");
    run.File("d/ON.D", "d");
    RunResult r = run.Play({ClickButton("D:", "CDY"), "wait 2", "shot d.png", "key alt+c"},
                           {"--mount", "D:=" + run.Path("d")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Shot s = run.LoadShot("d.png");
    EXPECT_EQ(Trim(ReadText(s, at::PathX, at::PathY, 38)), "D:\\");
    EXPECT_EQ(Trim(ReadText(s, at::ListX, at::RowY(1), 13)), "On.d");
}

TEST(DialogControls, ACaptionThatNoButtonHasFails) {
    EXPECT_NONFATAL_FAILURE(ClickButton("Format"), "has no button \"Format\"");
    EXPECT_NONFATAL_FAILURE(ClickButton("D:"), "on drives CY has no button \"D:\"");
}
