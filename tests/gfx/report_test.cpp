// The heap-overflow report, the number forms of every report, and the
// termination hook with its error classes, its chain and its mode switch.
#include <gtest/gtest.h>

#include "gfx/gfx.h"
#include "gfx/local.h"
#include "platform/pc/console.h"
#include "platform/pc/heap.h"
#include "platform/pc/system.h"
#include "platform/pc/vga.h"
#include "tests/gfx/capture.h"

namespace {

using namespace gfx;

// Kilobytes are bytes / 1024 rounded to one decimal. 51 / 1024 = 0.0498 gives "0.0" and 52 / 1024
// = 0.0508 gives "0.1", so the pair pins the rounding border. The sign survives even when the
// figure rounds to zero: -5 bytes reads "-0.0K".
TEST(ReportNumbers, OneDecimalRoundedWithASign) {
    const struct {
        int64_t bytes;
        const char* k;
    } cases[] = {
        {1120, "1.1"},  {65528, "64.0"}, {0, "0.0"},
        {51, "0.0"},    {52, "0.1"},     {1023, "1.0"},
        {-120, "-0.1"}, {-2048, "-2.0"}, {2147483647, "2097152.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(KiloText(c.bytes).Str(), c.k) << c.bytes;
    EXPECT_EQ(BytesText(1120).Str(), "1120 bytes (1.1K).");
    EXPECT_EQ(BytesText(-5).Str(), "-5 bytes (-0.0K).");
}

// The report for a failed allocation of size, with the heap figures F and B
// as they are at the time.
std::vector<std::string> ExpectedOverflow(int32_t size, int32_t F, int32_t B) {
    std::vector<std::string> l = {"Internal Error: Heap overflow.",
                                  "Failed on allocation of " + BytesText(size).Str()};
    // Only sizes above the limit get this line, so the report has eight lines for 65529 and seven
    // for 65528.
    if (size > 65528) l.push_back("Maximum single allocation Size: 65528 bytes (64.0K).");
    l.push_back("Please free more conventional memory.");
    l.push_back("Current total heap space: " + BytesText(F).Str());
    l.push_back("Current maximum contiguous block on heap: " + BytesText(B).Str());
    // The excess is negative when the request is smaller than the largest block, and the report
    // prints it as it is.
    l.push_back("Exceeded by: " + BytesText(int64_t(size) - B).Str());
    l.push_back("Program terminated.");
    return l;
}

TEST(HeapOverflowReport, LinesForSizesAroundTheBlockLimit) {
    // 65529 and 65528 lie on either side of the limit line; 1120 and 1 would fit the largest block
    // and so give a negative excess.
    for (int32_t size : {70000, 65529, 65528, 1120, 1}) {
        const testcap::Outcome o = testcap::RunCaptured([size] {
            heap::InitHeap(64);
            heap::SetNilOnFailure(true);
            // The 1000-byte block stays allocated behind this one. It keeps the later hole from
            // merging with the free rest of the heap, which would make both figures equal again.
            void* a = heap::GetMem(8000);
            heap::GetMem(1000);
            heap::FreeMem(a, 8000);  // a hole in front: free total and largest block differ
            // The figures exist only in the child's heap, so the child prints them for the parent
            // to build its expectation from. The flush puts them ahead of the report.
            std::printf("%d %d\n", heap::MemAvail(), heap::MaxAvail());
            std::fflush(stdout);
            HeapOverflow(size);
        });
        EXPECT_EQ(o.code, 1) << size;
        std::vector<std::string> lines = o.Lines();
        ASSERT_FALSE(lines.empty());
        int F = 0, B = 0;
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "%d %d", &F, &B), 2);
        // Equal figures would let a report that swaps total and largest block pass unnoticed.
        EXPECT_NE(F, B);
        // Drops the figures line, leaving the report alone for the comparison.
        lines.erase(lines.begin());
        EXPECT_EQ(lines, ExpectedOverflow(size, F, B)) << size;
    }
}

// With 1000 bytes left, 1120 - 1000 = 120 bytes, or 0.117K, shown as 0.1K; 500 - 1000 = -500
// bytes, or -0.488K, shown as -0.5K.
TEST(HeapOverflowReport, ExcessAgainstALargestBlockOf1000) {
    const struct {
        int32_t size;
        const char* excess;
    } cases[] = {{1120, "Exceeded by: 120 bytes (0.1K)."}, {500, "Exceeded by: -500 bytes (-0.5K)."}};
    for (const auto& c : cases) {
        const int32_t size = c.size;
        const testcap::Outcome o = testcap::RunCaptured([size] {
            heap::InitHeap(1);  // 1,024 bytes, 24 of them taken: 1,000 left in one block
            heap::SetNilOnFailure(true);
            heap::GetMem(24);
            HeapOverflow(size);
        });
        const std::vector<std::string> lines = o.Lines();
        // Both sizes are below 65528, so the limit line is absent; the fixed indices below depend
        // on that.
        ASSERT_EQ(lines.size(), 7u) << o.out;
        EXPECT_EQ(lines[3], "Current total heap space: 1000 bytes (1.0K).");
        EXPECT_EQ(lines[4], "Current maximum contiguous block on heap: 1000 bytes (1.0K).");
        EXPECT_EQ(lines[5], c.excess);
    }
}

TEST(HeapOverflowReport, SwitchesToTextMode) {
    const testcap::Outcome o = testcap::RunCaptured([] {
        SetGraphicsMode();
        // ExitReport is not installed here, so the mode change must come from HeapOverflow itself;
        // a plain Halt leaves mode 19 in place, as NormalEndsWriteNothing shows.
        sys::ExitProc = [] { std::printf("mode %d\n", vga::BiosVideoMode()); };
        HeapOverflow(10);
    });
    EXPECT_NE(o.out.find("mode 3\n"), std::string::npos) << o.out;
}

// [SECTION] ExitReport

// The hook chain as GraphicsInit leaves it, over a hook of the test that
// shows it still runs and in which mode.
void InstallOverTestHook() {
    sys::ExitProc = [] {
        std::printf("[previous hook, mode %d]\n", vga::BiosVideoMode());
        std::fflush(stdout);
    };
    // The old hook must be saved before the next line replaces it; in the other order PrevExitProc
    // would hold ExitReport itself.
    PrevExitProc = sys::ExitProc;
    sys::ExitProc = ExitReport;
}

// The numbers sit on both sides of each class border: 99 and 100, 149 and 150, 199 and 200.
TEST(ExitReportHook, ClassTextsByErrorNumber) {
    const struct {
        uint8_t n;
        const char* cls;
    } cases[] = {
        {1, "Dos Error: "},     {99, "Dos Error: "},       {100, "I/O Error: "},      {103, "I/O Error: "},
        {149, "I/O Error: "},   {150, "Critical Error: "}, {199, "Critical Error: "}, {200, "Fatal Error: "},
        {216, "Fatal Error: "}, {255, "Fatal Error: "},
    };
    for (const auto& c : cases) {
        const uint8_t n = c.n;
        const testcap::Outcome o = testcap::RunCaptured([n] {
            SetTextMode();
            InstallOverTestHook();
            sys::RunError(n);
        });
        // The exit code is 1 for every error number; the number itself appears only in the text.
        EXPECT_EQ(o.code, 1) << int(n);
        // The class, unbroken, then the run-time's own message on that line.
        const std::string start = std::string(c.cls) + "[previous hook, mode 3]\n";
        EXPECT_EQ(o.out.substr(0, start.size()), start) << int(n) << ": " << o.out;
        // The search begins behind the checked prefix, so the digit of "mode 3" cannot pass for
        // the error number.
        EXPECT_NE(o.out.find(std::to_string(n), start.size()), std::string::npos) << o.out;
    }
}

TEST(ExitReportHook, GraphicsModeIsLeftForTextMode) {
    const testcap::Outcome o = testcap::RunCaptured([] {
        SetGraphicsMode();
        InstallOverTestHook();
        sys::RunError(103);
    });
    // 35 is the length of the expected text: 11 characters of class and 24 of hook line, newline
    // included.
    EXPECT_EQ(o.out.substr(0, 35), "I/O Error: [previous hook, mode 3]\n");
}

// An exit code of 1 from Halt is not a run-time error, so ExitReport adds no class text and leaves
// the mode alone: a graphics run still shows mode 19 in the hook.
TEST(ExitReportHook, NormalEndsWriteNothing) {
    for (int code : {0, 1}) {
        for (bool graphics : {false, true}) {
            const testcap::Outcome o = testcap::RunCaptured([code, graphics] {
                if (graphics)
                    SetGraphicsMode();
                else
                    SetTextMode();
                InstallOverTestHook();
                sys::Halt(code);
            });
            EXPECT_EQ(o.code, code);
            EXPECT_EQ(o.out, std::string("[previous hook, mode ") + (graphics ? "19" : "3") + "]\n")
                << "code " << code << (graphics ? " graphics" : " text");
        }
    }
}

}  // namespace
