// Random use of the whole dialog: seeded streams of clicks, drags and keys
// over a tree whose files are all read-only. Whatever happens, the program
// never fails, and no file is lost or changed: renames and moves may give a
// file another name or place on C:, but every file's content is still there,
// and nothing outside C: is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/dialog_harness.h"

using namespace dlgtest;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Every regular file's content under dir, sorted.
std::vector<std::string> Contents(const std::string& dir) {
    std::vector<std::string> all;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        all.push_back(ss.str());
    }
    std::sort(all.begin(), all.end());
    return all;
}

// One random action, weighted towards the list rows and the command
// buttons so that the sub-dialogs open often. Open, Cancel, Alt+O, Alt+C
// and double clicks are left out so that the dialog stays open for the whole
// stream; clicks are far enough apart never to count as double clicks.
Lines RandomAction(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto num = [](int v) { return std::to_string(v); };
    static const char* const keys[] = {"enter", "esc",   "tab",   "backspace", "delete", "home",
                                       "end",   "left",  "right", "insert",    "alt+r",  "alt+d",
                                       "alt+m", "alt+i", "up",    "down"};
    static const char* const words[] = {
        "*.TXT",        "..", "\\",   "SUB",     "NEW", "..\\..\\X",        "A?.*",
        "C:\\SUB\\*.*", "D:", "Y:\\", "READ.ME", "*",   "SUB\\DEEP\\MOVED", "NOTES.TXT"};
    static const char* const commands[] = {"Rename", "Delete", "MkDir", "RmDir"};
    const int rightX[] = {183, 199, 212, 225};  // \.., C:, D:, Y: (and *.* one row down)
    int roll = pick(100);
    if (roll < 30) return {"click 120 " + num(24 + 7 * pick(5)), "wait 25"};
    if (roll < 45) return {ClickButton(commands[pick(4)], "CDY"), "wait 25"};
    if (roll < 55) return {"click " + num(rightX[pick(4)]) + " " + num(pick(2) ? 24 : 34), "wait 25"};
    if (roll < 62) {
        int x = 61 + pick(198), y = 8 + pick(184);
        if (x < 97 && ((y >= 18 && y <= 30) || (y >= 68 && y <= 80))) y = 45;  // not Open, not Cancel
        return {"click " + num(x) + " " + num(y), "wait 25"};
    }
    if (roll < 72)
        return {"move " + num(61 + pick(198)) + " " + num(8 + pick(184)),
                "down",
                "wait " + num(1 + pick(20)),
                "move " + num(61 + pick(198)) + " " + num(8 + pick(184)),
                "wait " + num(1 + pick(20)),
                "up",
                "wait 25"};
    if (roll < 87)
        return {"key end",       "key backspace", "key backspace",
                "key backspace", "key backspace", std::string("type ") + words[pick(14)],
                "key enter",     "wait 3"};
    return {std::string("key ") + keys[pick(16)], "wait 2"};
}

}  // namespace

TEST(DialogMonkey, RandomUseLosesNothing) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DialogRun run;
        run.File("c/READ.ME", "read me");
        run.File("c/SUB/A1.TXT", "a1");
        run.File("c/SUB/DEEP/B2.TXT", "b2");
        run.File("c/NOTES.TXT", "notes");
        run.File("d/OTHER.TXT", "other drive");
        run.File("outside.txt", "outside");
        for (const char* f : {"c/READ.ME", "c/SUB/A1.TXT", "c/SUB/DEEP/B2.TXT", "c/NOTES.TXT", "d/OTHER.TXT"})
            run.ReadOnly(f);
        const std::vector<std::string> before = Contents(run.Path("c"));
        std::mt19937 rng(seed);
        Lines script;
        for (int i = 0; i < 300; ++i)
            for (std::string& line : RandomAction(rng)) script.push_back(line);
        RunResult r = run.Play(script, {"--mount", "D:=" + run.Path("d") + ",ro"});
        EXPECT_TRUE(r.ExitCode == 3 || r.ExitCode == 0) << "exit " << r.ExitCode << ": " << r.Err;
        EXPECT_EQ(Contents(run.Path("c")), before);
        EXPECT_EQ(run.Read("d/OTHER.TXT"), "other drive");
        EXPECT_EQ(run.Read("outside.txt"), "outside");
        std::vector<std::string> top;
        for (auto& e : fs::directory_iterator(run.Root())) top.push_back(e.path().filename().string());
        std::sort(top.begin(), top.end());
        EXPECT_EQ(top, (std::vector<std::string>{"c", "d", "outside.txt", "run"}))
            << "nothing new beside the drives";
    }
}
