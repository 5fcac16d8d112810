// Long random streams of keys and mouse events through the whole dialog on
// a temporary tree, with fixed seeds: the program ends normally, with no
// sanitizer report and nothing left on the heap, and the disk is exactly as
// it was. Two kinds of stream: anything at all on a read-only drive, and on
// a writable drive anything but what confirms a change (Enter and the Ok
// buttons of the sub-dialogs), so that no change can be made. Neither
// kind accepts (Alt+O, Open, a double click on a file) or cancels before
// its end, so every stream is played in full.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/start/settings.h"
#include "platform/pc/internal.h"
#include "tests/hostile/live_run.h"
#include "tests/support/dialog_harness.h"

using namespace dlgtest;
using hostile::Lines;
namespace fs = std::filesystem;

namespace {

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
                s.push_back("wait 30");  // presses stay apart: a double click on a file would end the run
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
    for (int i = 0; i < 300; ++i) run.File("c/MANY/F" + std::to_string(i) + ".DAT", std::to_string(i));
    run.File("c/caf\xe9.txt", "not UTF-8");
    run.File("c/" + std::string(250, 'n') + ".long", "255 bytes");
    run.File("c/.hidden", "hidden");
    run.File("c/SUB/what?.txt", "question");
    symlink("nowhere", run.Path("c/dangling").c_str());
    symlink("loop", run.Path("c/loop").c_str());
    symlink("/", run.Path("c/SUB/out").c_str());
    symlink("..", run.Path("c/SUB/up").c_str());
    mkfifo(run.Path("c/pipe").c_str(), 0644);
}

// The contents of the files of a snapshot ("f SIZE NAME HASH" lines: the
// size and hash), counted.
std::map<std::string, int> FileContents(const std::string& snapshot) {
    std::map<std::string, int> n;
    std::istringstream in(snapshot);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("f ", 0) != 0) continue;
        std::string size = line.substr(2, line.find(' ', 2) - 2), hash = line.substr(line.rfind(' ') + 1);
        ++n[size + ":" + hash];
    }
    return n;
}

// Unchanged: the tree is as it was. Otherwise only what the dialog's four
// operations can do: every file left holds the contents of a file that was
// there (moved or renamed, never altered or copied), and nothing outside
// the drive changed.
void CheckRun(DialogRun& run, const RunResult& r, const std::string& before, const std::string& outside,
              uint64_t seed, bool unchanged) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", script " + run.Path("run/script.txt"));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_FALSE(run.LoadShot("reached.png").Empty()) << "the dialog ended before the stream did";
    EXPECT_EQ(r.Err.find("Sanitizer"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("runtime error"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("heap blocks still in use"), std::string::npos) << r.Err;
    const std::string after = hostile::Snapshot(run.Path("c"));
    EXPECT_EQ(hostile::Snapshot(run.Path("outside")), outside);
    if (unchanged) {
        EXPECT_EQ(after, before);
        return;
    }
    std::map<std::string, int> had = FileContents(before);
    for (auto& [content, count] : FileContents(after))
        EXPECT_LE(count, had[content]) << "contents that no file had before: " << content << "\n" << after;
}

// One stream per seed, each on a fresh tree; settings added to the run.
void RunSeeds(std::initializer_list<uint64_t> seeds, int events, bool mayConfirm, bool readOnly,
              const std::vector<std::string>& extra = {}) {
    for (uint64_t seed : seeds) {
        DialogRun run;
        RandomTree(run);
        run.File("outside/SENTINEL.TXT", "beside the drive");
        const std::string before = hostile::Snapshot(run.Path("c"));
        const std::string outside = hostile::Snapshot(run.Path("outside"));
        std::vector<std::string> settings = extra;
        if (readOnly) settings.insert(settings.end(), {"--mount", "C:=" + run.Path("c") + ",ro"});
        RunResult r = hostile::Play(run, RandomStream(seed, events, mayConfirm), settings);
        CheckRun(run, r, before, outside, seed, readOnly || !mayConfirm);
    }
}

}  // namespace

TEST(HostileRandom, AnythingOnAReadOnlyDrive) {
    RunSeeds({1, 2, 3, 4, 5, 6, 7, 8}, 8000, true, true);
}

TEST(HostileRandom, NothingConfirmedOnAWritableDrive) {
    RunSeeds({11, 12, 13, 14, 15, 16, 17, 18}, 8000, false, false);
}

// Everything, confirmations included, on a writable drive: files are
// renamed, moved and deleted, directories made and removed, and still no
// file ends up with contents it did not have.
TEST(HostileRandom, ConfirmedChangesOnlyMoveOrRemove) {
    RunSeeds({41, 42, 43, 44, 45, 46}, 8000, true, false);
}

// Without a mouse driver the clicks go nowhere and the keys do everything.
TEST(HostileRandom, KeysAloneWithoutAMouse) {
    RunSeeds({21, 22, 23}, 8000, true, true, {"--no-mouse"});
}

// A heap just large enough for the dialog (the least the settings allow;
// 300 entries need more): listings, sub-dialogs and message boxes run out
// at random places.
TEST(HostileRandom, AHeapThatRunsOut) {
    for (uint32_t more : {0u, 2u, 4u, 8u, 16u}) {
        const std::string kib = std::to_string(host::MinHeapKib + more);
        SCOPED_TRACE("--heap " + kib);
        RunSeeds({31, 32}, 4000, true, true, {"--heap", kib});
    }
}

// Random streams while the tree changes under them: every 500 events the
// program is held and the test removes, renames, adds or swaps an entry
// for a link, while the stream itself confirms changes too. Whatever is on
// the screen, the program keeps going and ends normally with the heap free.
TEST(HostileRandom, TreeChangingUnderTheStream) {
    const std::vector<std::string> names = {"new.txt", "NEW.TXT", "caf\xe9", "with space", "...",
                                            ".dot",    "x*y?",    "DIR",     "z"};
    for (uint64_t seed : {51u, 52u, 53u, 54u, 55u, 56u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DialogRun run;
        RandomTree(run);
        Lines stream = RandomStream(seed, 6000, true), s;
        constexpr int Every = 500;
        int holds = 0;
        for (size_t i = 0; i < stream.size(); ++i) {
            if (i % Every == Every - 1) s.push_back("hold h" + std::to_string(holds++));
            s.push_back(stream[i]);
        }
        hostile::LiveRun live(run, s);
        Rng rng{seed};
        for (int h = 0; h < holds; ++h) {
            const std::string name = "h" + std::to_string(h);
            ASSERT_TRUE(live.Reached(name)) << name << ": " << live.Finish().Err;
            std::vector<fs::path> entries;
            for (const auto& e : fs::recursive_directory_iterator(run.Path("c"))) entries.push_back(e.path());
            std::error_code ec;
            const fs::path victim =
                entries.empty() ? fs::path(run.Path("c/x")) : entries[rng.Below(entries.size())];
            const fs::path dir = fs::is_directory(fs::symlink_status(victim)) ? victim : victim.parent_path();
            const std::string fresh = names[rng.Below(names.size())];
            switch (rng.Below(5)) {
                case 0:
                    fs::remove_all(victim, ec);
                    break;
                case 1:
                    fs::rename(victim, victim.parent_path() / fresh, ec);
                    break;
                case 2:
                    run.File(fs::relative(dir / fresh, run.Root()).string(), "new");
                    break;
                case 3:
                    fs::create_directory(dir / fresh, ec);
                    break;
                default:
                    fs::remove_all(victim, ec);
                    fs::create_symlink(rng.Below(2) ? "/" : "nowhere", victim, ec);
                    break;
            }
            ASSERT_TRUE(live.Release(name)) << name;
        }
        RunResult r = live.Finish();
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_FALSE(run.LoadShot("reached.png").Empty()) << "the dialog ended before the stream did";
        EXPECT_EQ(r.Err.find("Sanitizer"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find("runtime error"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find("heap blocks still in use"), std::string::npos) << r.Err;
    }
}

// A directory with more entries than the heap holds: the listing stops where
// memory does, and scrolling, highlighting and the operations go on over
// what it holds.
TEST(HostileRandom, AListingLargerThanTheHeap) {
    for (uint64_t seed : {61u, 62u}) {
        DialogRun run;
        RandomTree(run);
        for (int i = 0; i < 15000; ++i) run.File("c/HUGE/H" + std::to_string(i) + ".DAT");
        run.File("outside/SENTINEL.TXT", "beside the drive");
        const std::string before = hostile::Snapshot(run.Path("c"));
        const std::string outside = hostile::Snapshot(run.Path("outside"));
        // Into \HUGE first (rows \EMPTY, \HUGE, ...), then anything.
        Lines s = {"click 120 " + std::to_string(at::RowClickY(2)), "wait 30"};
        Lines stream = RandomStream(seed, 4000, true);
        s.insert(s.end(), stream.begin(), stream.end());
        RunResult r = hostile::Play(run, s, {"--heap", "256"});
        CheckRun(run, r, before, outside, seed, false);
    }
}
