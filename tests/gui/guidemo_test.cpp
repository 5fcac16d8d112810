// The toolkit in the running demonstration program, headless: a scripted
// session whose screenshots show the sample window (a pressed toggle, a
// focused prompt with its caret, the scroll bar), the message box over it
// and the fatal report, and the report's pause, key discarding and wait
// for Enter as a user meets them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/guiloop.h"
#include "tests/support/png_read.h"
#include "tests/support/scratch.h"
#include "tests/support/screentext.h"

namespace fs = std::filesystem;

namespace {

class GuidemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratch::MakeTempDir("guidemo_test_");
        ASSERT_FALSE(dir.empty());
        guiloop::StartGui();  // for the ROM font
        if (!fs::exists(std::string(FDIALOG_BINARY_DIR) + "/guidemo"))
            GTEST_SKIP() << "build the guidemo target first";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the demo on the script; returns its exit code.
    int Run(const std::string& script) {
        std::ofstream(dir + "/script.txt") << script;
        std::string cmd = "cd " + scratch::Quote(dir) + " && " +
                          scratch::Quote(std::string(FDIALOG_BINARY_DIR) + "/guidemo") +
                          " --headless --mount C:=none --script script.txt >out.txt 2>&1";
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    testpng::Image Shot(const std::string& name) {
        testpng::Image img;
        std::string err;
        EXPECT_TRUE(testpng::ReadPng(dir + "/" + name, img, err)) << name << ": " << err;
        if (img.width != 320 || img.height != 200 || !img.palette)
            ADD_FAILURE() << name << " is not a 320 x 200 palette image";
        return img;
    }
    bool Exists(const std::string& name) { return fs::exists(dir + "/" + name); }

    std::string dir;
};

const uint8_t* Pixels(const testpng::Image& img) {
    return img.pixels.data();
}

void ExpectFrame(const testpng::Image& img, int x1, int y1, int x2, int y2, uint8_t colour,
                 const char* what) {
    for (int x = x1; x <= x2; ++x) {
        EXPECT_EQ(img.Index(x, y1), colour) << what << " top x " << x;
        EXPECT_EQ(img.Index(x, y2), colour) << what << " bottom x " << x;
    }
    for (int y = y1; y <= y2; ++y) {
        EXPECT_EQ(img.Index(x1, y), colour) << what << " left y " << y;
        EXPECT_EQ(img.Index(x2, y), colour) << what << " right y " << y;
    }
}

TEST_F(GuidemoTest, SampleWindowAndMessageBox) {
    int rc =
        Run("wait 5\n"
            "click 101 82\n"  // the Mark toggle: pressed look from now on
            "wait 3\n"
            "click 90 42\n"  // focus the name prompt
            "type abc\n"
            "key left\n"
            "wait 1\n"
            "shot sample.png\n"
            "key alt+m\n"  // the message box over the window
            "wait 5\n"
            "shot box.png\n"
            "key esc\n"
            "wait 3\n"
            "shot after.png\n"
            "key alt+q\n"
            "wait 10\n");
    ASSERT_EQ(rc, 0) << "demo failed";
    const gfx::FontRec& font = guiloop::Font5x7();

    testpng::Image sample = Shot("sample.png");
    // The name prompt at 64,38, 16 cells, focused, caret bar before the 8th character.
    EXPECT_EQ(screentext::ReadText(Pixels(sample), 65, 39, 7, font, 15), "Helloab");
    for (int y = 39; y <= 45; ++y) {
        uint8_t p = sample.Index(64 + 7 * 5 + 1, y);
        EXPECT_TRUE(p == (15 ^ 3) || p == (0 ^ 3)) << "caret at y " << y << " is " << int{p};
    }
    // Mark (80,76 .. 111,84) pressed: dark top and left, face inside them; Message raised.
    EXPECT_EQ(sample.Index(80, 76), 8);
    EXPECT_EQ(sample.Index(80, 84), 8);
    EXPECT_EQ(sample.Index(81, 77), 7);
    EXPECT_EQ(screentext::ReadTextOnBg(Pixels(sample), 82, 78, 6, font, 7), " Mark ");
    EXPECT_EQ(sample.Index(24, 76), 15);
    EXPECT_EQ(screentext::ReadCell(Pixels(sample), 25 + 5, 77, font, 4), 'M') << "hot key letter in colour 4";

    testpng::Image box = Shot("box.png");
    // "Hello from the box." with the 5 x 7 font: 114 x 33 at 103,83.
    ExpectFrame(box, 103, 83, 216, 115, 8, "box outline");
    for (int x = 103; x <= 216; ++x) {
        EXPECT_EQ(box.Index(x, 92), 8) << "separator x " << x;
    }
    EXPECT_EQ(screentext::ReadText(Pixels(box), 125, 85, 14, font, 15), "System Message");
    EXPECT_EQ(screentext::ReadText(Pixels(box), 112, 94, 19, font, 14), "Hello from the box.");
    EXPECT_EQ(box.Index(104, 84), 0) << "black inside";
    EXPECT_EQ(box.Index(144, 103), 15) << "button's lit corner";
    EXPECT_EQ(box.Index(175, 111), 8) << "button's dark corner";
    EXPECT_EQ(screentext::ReadTextOnBg(Pixels(box), 145, 104, 6, font, 7), " Okay ");
    EXPECT_EQ(screentext::ReadCell(Pixels(box), 150, 104, font, 4), 'O');

    // Closing the box puts every pixel under it back.
    testpng::Image after = Shot("after.png");
    for (int y = 83; y <= 115; ++y)
        for (int x = 103; x <= 216; ++x) {
            ASSERT_EQ(after.Index(x, y), sample.Index(x, y)) << x << "," << y;
        }
}

// The demo ties its list to its bar: the wheel over the list scrolls it
// three items a notch and reports the bar, as its arrow does.
TEST_F(GuidemoTest, TheWheelOverTheListScrollsIt) {
    int rc = Run("wait 5\nmove 220 80\nwheel 2\nshot down.png\nwheel -1\nshot up.png\nkey alt+q\nwait 10\n");
    ASSERT_EQ(rc, 0) << "demo failed";
    const gfx::FontRec& font = guiloop::Font5x7();
    testpng::Image down = Shot("down.png"), up = Shot("up.png");
    EXPECT_EQ(screentext::ReadTextOnBg(Pixels(down), 200, 40, 10, font, 15), "Item 7    ");
    EXPECT_EQ(screentext::ReadTextOnBg(Pixels(up), 200, 40, 10, font, 15), "Item 4    ");
    EXPECT_EQ(screentext::ReadText(Pixels(down), 24, 172, 12, font, 14), "Event \"list\"");
}

TEST_F(GuidemoTest, FatalReportPausesDiscardsEarlyKeysAndWaitsForEnter) {
    struct Case {
        const char* name;
        const char* afterPause;  // keys typed once the second is over
        int wantExit;
    } cases[] = {
        {"Enter after the pause ends the program with code 1", "key x\nwait 2\nkey enter\n", 1},
        {"without an Enter after the pause it keeps waiting", "key x\nwait 30\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir + "/fatal.png");
        // Alt+F asks for a prompt id the window lacks; Enter during the pause is discarded.
        std::string script =
            std::string("wait 3\nkey alt+f\nwait 20\nkey enter\nwait 70\nshot fatal.png\n") + c.afterPause;
        EXPECT_EQ(Run(script), c.wantExit);
        ASSERT_TRUE(Exists("fatal.png")) << "the early Enter ended the report";
    }
    testpng::Image img = Shot("fatal.png");
    // Four lines, the longest 20: half sizes 80 and 32.
    ExpectFrame(img, 76, 64, 243, 135, 8, "outer");
    ExpectFrame(img, 77, 65, 242, 134, 15, "white");
    ExpectFrame(img, 78, 66, 241, 133, 7, "grey");
    ExpectFrame(img, 79, 67, 240, 132, 8, "inner");
    const gfx::FontRec& f = guiloop::Font8x16();
    const char* lines[] = {"GUI Unit Error:", "GetPromptPtr", "Id String not found.", "\"missing\""};
    for (int i = 0; i < 4; ++i) {
        int n = static_cast<int>(std::string(lines[i]).size());
        EXPECT_EQ(screentext::ReadText(Pixels(img), 159 - (8 * n - 1) / 2, 68 + 16 * i, n, f, 14), lines[i]);
    }
    EXPECT_EQ(img.Index(0, 0), 0) << "shaded: x + y even";
    EXPECT_EQ(img.Index(2, 10), 0);
    EXPECT_NE(img.Index(1, 0), 0) << "the texture shows between";
    EXPECT_EQ(img.colors[1][2] >> 2, 168 >> 2) << "standard colour 1 loaded";
}

}  // namespace
