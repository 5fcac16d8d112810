// Long random streams of keys and mouse events through the whole dialog on
// a temporary tree, with fixed seeds: the program ends normally, with no
// sanitizer report and nothing left on the heap, and the disk is exactly as
// it was. Two kinds of stream: anything at all on a read-only drive, and on
// a writable drive anything but what confirms a change (Enter and the Ok
// buttons of the sub-dialogs), so that no change can be made. Neither
// kind accepts (Alt+O, Open, a double click on a file) or cancels before
// its end, so every stream is played in full.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/hostile/live_run.h"
#include "tests/support/dialog_harness.h"

using namespace dlgtest;
using hostile::Lines;

namespace {

const bool BinaryDirSet = [] { return setenv("FDIALOG_BINARY_DIR", FDIALOG_BINARY_DIR, 0) == 0; }();

// xorshift64*: the same stream on every machine.
struct Rng {
    uint64_t s;
    uint32_t Next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return static_cast<uint32_t>((s * 2685821657736338717ull) >> 32);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

constexpr const char* Keys[] = {"left",  "right",     "home",  "end",   "backspace", "delete", "insert",
                                "tab",   "shift+tab", "up",    "down",  "esc",       "space",  "alt+r",
                                "alt+d", "alt+m",     "alt+i", "alt+x", "a",         "z",      "*",
                                "?",     ".",         "\\",    ":",     "1",         "~",      "é"};
constexpr const char* Texts[] = {"*.TXT",       "..",  "\\", "SUB",      "C:\\SUB\\DEEP",
                                 "A.TXT",       "*.*", "Y:", "\\..\\..", "LONGNAME.EXTENSION",
                                 "???????????", "NEW"};

// Where a click would end the run early or confirm a change.
bool Avoided(int x, int y, bool confirmsToo) {
    bool openOrCancel = x >= 60 && x <= 98 && ((y >= 19 && y <= 29) || (y >= 69 && y <= 79));
    bool okButtons = x >= 138 && x <= 186 && y >= 108 && y <= 146;
    return openOrCancel || (confirmsToo && okButtons);
}

Lines RandomStream(uint64_t seed, int events, bool mayConfirm) {
    Rng rng{seed * 0x9E3779B97F4A7C15ull + 1};
    Lines s;
    auto point = [&](int& x, int& y) {
        do {
            x = rng.Below(320);
            y = rng.Below(200);
        } while (Avoided(x, y, !mayConfirm));
    };
    for (int i = 0; i < events; ++i) {
        int x, y;
        switch (rng.Below(10)) {
            case 0:
            case 1:
            case 2:
                point(x, y);
                s.push_back("click " + std::to_string(x) + " " + std::to_string(y));
                s.push_back("wait 30");   // presses stay apart: a double click on a file would end the run
                break;
            case 3: {  // a drag, possibly out of the list
                point(x, y);
                s.push_back("move " + std::to_string(x) + " " + std::to_string(y));
                s.push_back("down");
                for (int k = rng.Below(4); k >= 0; --k) {
                    point(x, y);
                    s.push_back("move " + std::to_string(x) + " " + std::to_string(y));
                    s.push_back("wait " + std::to_string(rng.Below(5)));
                }
                point(x, y);
                s.push_back("move " + std::to_string(x) + " " + std::to_string(y));
                s.push_back("up");
                s.push_back("wait 30");
                break;
            }
            case 4:
            case 5:
            case 6:
                s.push_back(std::string("key ") + Keys[rng.Below(std::size(Keys))]);
                break;
            case 7:
                s.push_back(std::string("type ") + Texts[rng.Below(std::size(Texts))]);
                break;
            case 8:
                s.push_back(mayConfirm ? "key enter" : "wait " + std::to_string(rng.Below(12)));
                break;
            default:
                s.push_back("wait " + std::to_string(rng.Below(40)));
                break;
        }
    }
    // Out of whatever is open (message box, sub-dialog, prompt), then Cancel.
    s.insert(s.end(),
             {"up", "wait 2", "shot reached.png", "key esc", "key esc", "key esc", "key esc", "wait 3",
              "key alt+c", "wait 3", "key esc", "key esc", "key alt+c", "wait 3", "key alt+c"});
    return s;
}

void RandomTree(DialogRun& run) {
    run.File("c/A.TXT", "alpha");
    run.File("c/B.DOC", "bravo");
    run.File("c/with space.txt", "space");
    run.File("c/README.TXT", "upper");
    run.File("c/readme.txt", "lower");
    run.File("c/SUB/DEEP/FILE.TXT", "deep");
    run.File("c/SUB/NOTE.TXT", "note");
    run.Dir("c/EMPTY");
    run.Dir("c/LONG DIRECTORY NAME");
    for (int i = 0; i < 40; ++i) run.File("c/MANY/F" + std::to_string(i) + ".DAT", std::to_string(i));
}

void CheckRun(DialogRun& run, const RunResult& r, const std::string& before, uint64_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", script " + run.Path("run/script.txt"));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_FALSE(run.LoadShot("reached.png").Empty()) << "the dialog ended before the stream did";
    EXPECT_EQ(r.Err.find("Sanitizer"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("runtime error"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("heap blocks still in use"), std::string::npos) << r.Err;
    EXPECT_EQ(hostile::Snapshot(run.Path("c")), before);
}

}  // namespace

TEST(HostileRandom, AnythingOnAReadOnlyDrive) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        DialogRun run;
        RandomTree(run);
        const std::string before = hostile::Snapshot(run.Path("c"));
        RunResult r = run.Play(RandomStream(seed, 4000, true), {"--mount", "C:=" + run.Path("c") + ",ro"});
        CheckRun(run, r, before, seed);
    }
}

TEST(HostileRandom, NothingConfirmedOnAWritableDrive) {
    for (uint64_t seed : {11u, 12u, 13u, 14u, 15u, 16u}) {
        DialogRun run;
        RandomTree(run);
        const std::string before = hostile::Snapshot(run.Path("c"));
        RunResult r = run.Play(RandomStream(seed, 4000, false));
        CheckRun(run, r, before, seed);
    }
}
