// The graphics layer's start-up: the four options (case, whole words, once
// each, pass order, values of platform settings that must not count), the
// system fonts, the text defaults, the VGA check, the hook and heap policy,
// and the S3 search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/local.h"
#include "platform/host/display/display.h"
#include "platform/host/start/settings.h"
#include "platform/pc/heap.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/system.h"
#include "platform/pc/vga.h"
#include "tests/gfx/capture.h"

namespace {

using namespace gfx;

// Every field GraphicsInit sets, set to what it never gives.
void DirtyStartState() {
    static const uint8_t junk[16] = {};
    SysFont8x16 = SysFont8x14 = SysFont8x8 = FontRec{3, 5, junk};
    S3Detected = true;
    TextForeground = 1, TextBackground = 2, HorizJustify = 0, VertJustify = 1;
    PrevExitProc = nullptr;
}

// What GraphicsInit finds in a child: a machine with or without a display
// (said to the display itself, so that a live DISPLAY of the caller has no
// say), the arguments the system would see, and every field it sets dirty.
void PrepareStart(const std::vector<std::string>& args, bool display) {
    std::string err;
    display::DisplaySettings ds;
    ds.headless = display;
    ds.noDisplay = !display;
    display::OpenDisplay(ds, err);
    sys::SetArguments("C:\\FDIALOG.EXE", args);
    DirtyStartState();
}

// GraphicsInit in a child, with the arguments the system would see, on a
// machine with or without a display; afterwards the child writes a line
// with the state it left.
testcap::Outcome Start(std::vector<std::string> args, bool display) {
    return testcap::RunCaptured([&] {
        PrepareStart(args, display);
        GraphicsInit();
        std::printf("state fonts=%d s3=%d text=%d,%d,%d,%d\n", SysFont8x16.Bitmap != nullptr, S3Detected,
                    TextForeground, TextBackground, HorizJustify, VertJustify);
        std::fflush(stdout);
    });
}

const std::string FontsLine = "Finding System Font Pointers overrid.";
const std::string VgaLine = "VGA detection overrid.";
const std::string CpuLine = "CPU detection overrid.";
const std::string S3Line = "S3 detection overrid.";
const std::string Defaults = "text=15,0,-1,-1";

struct OptionCase {
    std::vector<std::string> args;
    bool display;
    std::vector<std::string> lines;  // standard output, the state line last
    int code;
};

std::string Show(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) s += "[" + a + "]";
    return s.empty() ? "(no arguments)" : s;
}

TEST(GraphicsInitOptions, LinesOrderAndEffects) {
    const OptionCase cases[] = {
        {{}, true, {"state fonts=1 s3=0 " + Defaults}, testcap::Returned},
        {{"/s3", "/SysFonts"},
         true,
         {FontsLine, S3Line, "state fonts=0 s3=0 " + Defaults},
         testcap::Returned},
        {{"/S3", "/CPU", "/vga", "/SYSFONTS"},
         true,
         {FontsLine, VgaLine, CpuLine, S3Line, "state fonts=0 s3=0 " + Defaults},
         testcap::Returned},
        {{"/cpu", "/CPU", "/Cpu"}, true, {CpuLine, "state fonts=1 s3=0 " + Defaults}, testcap::Returned},
        {{"other", "/VGA", "file.txt"},
         false,
         {VgaLine, "state fonts=1 s3=0 " + Defaults},
         testcap::Returned},
        {{}, false, {"VGA compatible required."}, 1},
        {{"/VGAX", "/VG", "VGA", " /VGA", "/vga/"}, false, {"VGA compatible required."}, 1},
        {{"/SYSFONTS", "/CPU"}, false, {FontsLine, "VGA compatible required."}, 1},
    };
    for (const OptionCase& c : cases) {
        const testcap::Outcome o = Start(c.args, c.display);
        EXPECT_EQ(o.code, c.code) << Show(c.args);
        EXPECT_EQ(o.Lines(), c.lines) << Show(c.args);
    }
}

TEST(GraphicsInitOptions, ValuesOfPlatformSettingsDoNotCount) {
    const char* argv[] = {"fdialog", "--script", "/vga", "--heap", "64", "/s3"};
    host::Settings s;
    std::vector<std::string> rest;
    std::string err;
    ASSERT_TRUE(host::ParseSettings(6, argv, s, rest, err)) << err;
    EXPECT_EQ(rest, std::vector<std::string>{"/s3"});
    const testcap::Outcome o = Start(rest, false);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.Lines(), std::vector<std::string>{"VGA compatible required."})
        << "the script's name is no option, and the S3 pass never comes";
}

TEST(GraphicsInit, SystemFontsHookAndHeapPolicy) {
    const testcap::Outcome o = testcap::RunCaptured([] {
        PrepareStart({}, true);
        heap::SetNilOnFailure(false);
        sys::ExitProc = nullptr;
        GraphicsInit();
        const bool fonts =
            SysFont8x16.Bitmap == vga::GetRomFont(6) && SysFont8x16.Width == 8 && SysFont8x16.Height == 16 &&
            SysFont8x14.Bitmap == vga::GetRomFont(2) && SysFont8x14.Width == 8 && SysFont8x14.Height == 14 &&
            SysFont8x8.Bitmap == vga::GetRomFont(3) && SysFont8x8.Width == 8 && SysFont8x8.Height == 8;
        std::printf("fonts %d hook %d nil %d\n", fonts, sys::ExitProc == ExitReport,
                    heap::GetMem(heap::MaxBlock + 1) == nullptr);
        std::fflush(stdout);
    });
    EXPECT_EQ(o.out, "fonts 1 hook 1 nil 1\n");
}

void HookBefore() {}

// The hook that was installed before stays in the chain, whatever an
// earlier start-up left in PrevExitProc.
TEST(GraphicsInit, ChainsTheHookInstalledBefore) {
    const testcap::Outcome o = testcap::RunCaptured([] {
        PrepareStart({}, true);
        PrevExitProc = ExitReport;
        sys::ExitProc = HookBefore;
        GraphicsInit();
        std::printf("hook %d prev %d\n", sys::ExitProc == ExitReport, PrevExitProc == HookBefore);
        std::fflush(stdout);
    });
    EXPECT_EQ(o.out, "hook 1 prev 1\n");
}

TEST(S3Search, OnlyTheCapitalPairWithASpaceInTheFirst512Bytes) {
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, std::string>> texts;  // offset, bytes
        bool found;
    } cases[] = {
        {"nothing", {}, false},
        {"' S3' inside", {{100, " S3"}}, true},
        {"'S3 ' inside", {{100, "S3 "}}, true},
        {"'S3' as the first two bytes", {{0, "S3"}}, true},
        {"'S3' with no space", {{100, "XS3X"}}, false},
        {"lower case", {{100, " s3 "}}, false},
        {"' S3' ending at byte 511", {{509, " S3"}}, true},
        {"'S3 ' needing byte 512", {{510, "S3 "}}, false},
        {"at offset 200h", {{512, " S3 "}}, false},
        {"'S 3'", {{100, "S 3"}}, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> rom(1024, 'x');
        for (const auto& [ofs, text] : c.texts) std::memcpy(rom.data() + ofs, text.data(), text.size());
        EXPECT_EQ(FindS3(rom.data(), static_cast<uint32_t>(rom.size())), c.found) << c.what;
    }
    EXPECT_FALSE(DetectS3()) << "our video ROM names no S3 chip";
}

}  // namespace
