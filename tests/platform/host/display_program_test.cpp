// The whole program under its displays, run as a user would: a headless
// script gives the same screenshots twice, a faulty script stops before the
// start with its line, and without any display "/VGA" runs invisibly until
// it ends like a used-up script.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/png_read.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

class Program : public ::testing::Test {
protected:
    fs::path dir;
    std::string program = std::string(FDIALOG_BINARY_DIR) + "/fdialog";

    void SetUp() override {
        if (!fs::exists(program)) GTEST_SKIP() << "no " << program;
        dir = scratch::MakeTempDir("fd_program_");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // Runs the program in sub (made in dir) with the host root not mounted
    // (its own directory is, read-only, for the font) and C:, the start
    // directory, with fixed disk figures; returns the exit code, and its
    // standard error in err (and its standard output in out).
    int RunIn(const fs::path& sub, const std::string& args, std::string& err, const std::string& env = "",
              const std::string& input = "/dev/null", std::string* out = nullptr) {
        fs::create_directories(sub);
        using scratch::Quote;
        std::string cmd = "cd " + Quote(sub.string()) + " && " + env + " timeout 60 " + Quote(program) +
                          " --mount C:=.,size=4G,free=4G --mount Z:=none --mount " +
                          Quote("Y:=" + std::string(FDIALOG_BINARY_DIR) + ",ro") + " " + args + " <" +
                          Quote(input) + " >" + Quote((dir / "stdout").string()) + " 2>" +
                          Quote((dir / "stderr").string());
        int status = std::system(cmd.c_str());
        err = Read(dir / "stderr");
        if (out) *out = Read(dir / "stdout");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream f(p);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};

TEST_F(Program, TwoHeadlessRunsOfOneScriptGiveIdenticalScreenshots) {
    const std::string text = "clock 08:30:00\nwait 3\nmove 40 30\nwait 2\nshot a.png\nview b.png\nwait 2\n";
    std::vector<uint8_t> shots[2], views[2];
    for (int run = 0; run < 2; ++run) {
        fs::path sub = dir / ("run" + std::to_string(run));
        fs::create_directories(sub);
        std::ofstream(sub / "s.txt") << text;
        std::string err;
        RunIn(sub, "--headless --script s.txt", err);
        shots[run] = testpng::FileBytes((sub / "a.png").string());
        views[run] = testpng::FileBytes((sub / "b.png").string());
        ASSERT_FALSE(shots[run].empty()) << "run " << run << ": " << err;
        ASSERT_FALSE(views[run].empty()) << "run " << run << ": " << err;
    }
    EXPECT_EQ(shots[0], shots[1]);
    EXPECT_EQ(views[0], views[1]);
    testpng::Image shot;
    std::string err;
    ASSERT_TRUE(testpng::ReadPng((dir / "run0" / "a.png").string(), shot, err)) << err;
    int colours[256] = {};
    for (uint8_t p : shot.pixels) colours[p] = 1;
    int used = 0;
    for (int c : colours) used += c;
    EXPECT_GT(used, 2) << "the screen after start-up is not drawn";
}

TEST_F(Program, AFaultyScriptStopsBeforeTheStartWithItsLine) {
    std::ofstream(dir / "bad.txt") << "wait 1\n# fine\nkey nothing\n";
    std::string err;
    EXPECT_EQ(RunIn(dir, "--headless --script bad.txt", err), 2);
    EXPECT_NE(err.find("line 3"), std::string::npos) << err;
    EXPECT_NE(err.find("unknown key"), std::string::npos) << err;
}

// What the program quotes from a script, its file name or a shot's file
// name reaches standard error with control bytes escaped, never as a
// sequence the terminal would act on.
TEST_F(Program, MessagesQuotingTheScriptShowControlBytesEscaped) {
    auto rawControls = [](const std::string& s) {
        for (char c : s)
            if ((static_cast<uint8_t>(c) < 0x20 && c != '\n') || c == 0x7F) return true;
        return false;
    };
    struct Case {
        const char* what;
        std::string script;  // written to s.txt; empty: the script file is missing
        std::string scriptName;
        int code;
        std::string shown;
    };
    const Case cases[] = {
        {"a line",
         "wait 1\n\x1b[2J\x07"
         "bad\n",
         "s.txt", 2, "line 2: unknown command \"\\x1b[2J\\x07bad\""},
        {"typed text", "type x\x1b[31my\n", "s.txt", 2, "\"\\x1b\" is a control character"},
        {"a shot's name", "shot nodir/\x1b[31m.png\nwait 1\n", "s.txt", 3, "nodir/\\x1b[31m.png: "},
        {"the script's name", "", "\x1b[2Jmissing.txt", 2, "cannot read the script \\x1b[2Jmissing.txt"},
    };
    for (const Case& c : cases) {
        if (!c.script.empty()) std::ofstream(dir / c.scriptName) << c.script;
        std::string err;
        EXPECT_EQ(RunIn(dir, "--headless --script '" + c.scriptName + "'", err), c.code)
            << c.what << ": " << err;
        EXPECT_NE(err.find(c.shown), std::string::npos) << c.what << ": " << testing::PrintToString(err);
        EXPECT_FALSE(rawControls(err)) << c.what << ": " << testing::PrintToString(err);
    }
}

// A script is a file to read: a directory is refused before the start
// (not played as an empty script), and a byte-order mark before the first
// command is no part of it.
TEST_F(Program, AScriptIsReadAsAFileFromItsFirstCommand) {
    fs::create_directory(dir / "adir");
    std::ofstream(dir / "bom.txt") << "\xEF\xBB\xBFwait 1\n";
    std::ofstream(dir / "bomonly.txt") << "\xEF\xBB\xBF";
    std::ofstream(dir / "late.txt") << "wait 1\n\xEF\xBB\xBFwait 1\n";
    struct Case {
        const char* script;
        int code;
        const char* said;
    };
    const Case cases[] = {
        {"adir", 2, "cannot read the script adir: it is a directory"},
        {"bom.txt", 3, "no more commands"},
        {"bomonly.txt", 3, "no more commands"},
        {"late.txt", 2, "line 2: unknown command"},  // only a leading one is skipped
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(RunIn(dir, std::string("--headless --script ") + c.script, err), c.code)
            << c.script << ": " << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.script << ": " << err;
    }
}

// A screenshot goes to a new file beside its target and is renamed over
// it only when complete: a write that fails leaves the target as it was and
// nothing beside it. A target that is not a regular file stops the script
// before anything is written (so nothing blocks on a FIFO, and nothing is
// removed); a symlink to a file keeps its link, and its file is replaced.
TEST_F(Program, AScreenshotReplacesOnlyARegularFileAndOnlyWhenComplete) {
    const fs::path run = dir / "run";
    fs::create_directories(run / "adir.png");
    ASSERT_EQ(mkfifo((run / "fifo.png").c_str(), 0644), 0);
    fs::create_symlink("nowhere", run / "dangle.png");
    struct Refused {
        const char* name;
        const char* fault;
    };
    for (const Refused& c :
         {Refused{"fifo.png", "is not a regular file"}, Refused{"adir.png", "is a directory"},
          Refused{"dangle.png", "is a symlink that leads to nothing"}}) {
        std::ofstream(run / "s.txt") << "shot first.png\nwait 1\nshot " << c.name << "\nwait 1\n";
        std::string err;
        EXPECT_EQ(RunIn(run, "--headless --script s.txt", err), 2) << c.name << ": " << err;
        EXPECT_NE(err.find(std::string("line 3: \"") + c.name + "\" " + c.fault), std::string::npos)
            << c.name << ": " << err;
        EXPECT_FALSE(fs::exists(run / "first.png")) << c.name << ": written before the refusal";
    }
    EXPECT_TRUE(fs::is_fifo(run / "fifo.png"));
    EXPECT_TRUE(fs::is_directory(run / "adir.png"));
    EXPECT_TRUE(fs::is_symlink(run / "dangle.png"));
    for (const char* gone : {"fifo.png", "adir.png", "dangle.png"}) fs::remove(run / gone);

    // A write that fails (the file size limit) keeps the old picture.
    std::ofstream(run / "keep.png") << "precious";
    std::ofstream(run / "s.txt") << "wait 3\nshot keep.png\nwait 1\n";
    std::string err;
    EXPECT_EQ(RunIn(run, "--headless --script s.txt", err, "trap '' XFSZ; ulimit -f 1;"), 3) << err;
    EXPECT_NE(err.find("cannot write " + (run / "keep.png").string() + ": "), std::string::npos) << err;
    EXPECT_EQ(Read(run / "keep.png"), "precious");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(run)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"keep.png", "s.txt"})) << "something left beside it";

    // Through a symlink: the link stays, its file gets the picture.
    fs::create_symlink("keep.png", run / "link.png");
    std::ofstream(run / "s.txt") << "wait 3\nshot link.png\nwait 1\n";
    EXPECT_EQ(RunIn(run, "--headless --script s.txt", err), 3) << err;
    EXPECT_TRUE(fs::is_symlink(run / "link.png"));
    EXPECT_EQ(Read(run / "keep.png").substr(0, 4), "\x89PNG");
}

TEST_F(Program, AScriptThatRunsOutEndsWithCode3) {
    std::ofstream(dir / "s.txt") << "wait 5\n";
    std::string err;
    EXPECT_EQ(RunIn(dir, "--headless --script s.txt", err), 3);
    EXPECT_NE(err.find("no more commands"), std::string::npos) << err;
    // The same from standard input, with a screenshot on the way.
    std::ofstream(dir / "in.txt") << "wait 5\nshot from-stdin.png\nwait 1\n";
    EXPECT_EQ(RunIn(dir, "--headless --script -", err, "", (dir / "in.txt").string()), 3) << err;
    EXPECT_TRUE(fs::exists(dir / "from-stdin.png"));
}

TEST_F(Program, WithoutAnyDisplayVgaRunsInvisiblyAndEndsAsAUsedUpScript) {
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    std::string err;
    EXPECT_EQ(RunIn(dir, "/VGA", err, noDisplay), 3) << err;
    EXPECT_NE(err.find("no more commands"), std::string::npos) << err;
    EXPECT_EQ(RunIn(dir, "", err, noDisplay), 1) << "the VGA check passed without a display: " << err;
}

// Without a display the system's VGA check fails as on a PC without a VGA,
// and standard error says why: which variable is unset, or which display
// could not be opened and SDL's reason, and how to run without one. With
// "/VGA" nobody asks, and nothing is said.
TEST_F(Program, WithoutADisplayStandardErrorSaysWhy) {
    struct Case {
        const char* what;
        std::string env;
        std::string said;  // a piece of standard error
    };
    const std::string clean =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=/nonexistent";
    const Case cases[] = {
        {"no variable", clean, "fdialog: no display found: neither DISPLAY nor WAYLAND_DISPLAY is set\n"},
        {"a display that is not there", clean + " DISPLAY=:59999",
         "fdialog: no display found: the display DISPLAY=\":59999\" could not be opened (SDL: "},
        {"a Wayland display that is not there", clean + " WAYLAND_DISPLAY=fd-none-here",
         "the display WAYLAND_DISPLAY=\"fd-none-here\" could not be opened (SDL: "},
        {"a display name with a control byte", clean + " DISPLAY=$(printf ':5\\033[2J')",
         "DISPLAY=\":5\\x1b[2J\" could not be opened"},
        {"SDL's dummy driver", clean + " SDL_VIDEODRIVER=dummy",
         "fdialog: no display found: SDL's video driver SDL_VIDEODRIVER=\"dummy\" shows no window and takes "
         "no input\n"},
        {"SDL's off-screen driver", clean + " SDL_VIDEODRIVER=offscreen",
         "SDL_VIDEODRIVER=\"offscreen\" shows no window and takes no input"},
    };
    for (const Case& c : cases) {
        std::string err, out;
        EXPECT_EQ(RunIn(dir, "", err, c.env, "/dev/null", &out), 1) << c.what << ": " << err;
        EXPECT_EQ(out, "VGA compatible required.\n") << c.what;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.what << ": " << testing::PrintToString(err);
        EXPECT_NE(err.find("fdialog: without a display, run it with --headless --script FILE\n"),
                  std::string::npos)
            << c.what << ": " << err;
        EXPECT_EQ(err.find('\x1b'), std::string::npos) << c.what << ": a raw escape reached standard error";
    }
    std::string err;
    std::ofstream(dir / "s.txt") << "wait 1\n";
    EXPECT_EQ(RunIn(dir, "/VGA --script s.txt", err, clean), 3) << err;
    EXPECT_EQ(err.find("no display found"), std::string::npos) << err;
}

}  // namespace
