// The frame rhythm between the PC's devices and the display: a recording
// display stands in for the host's, so each device call is seen arriving
// at the entry it must reach; without one, frames pass on the clock and a
// key read ends the run; at the end the display closes after every hook.
#include "platform/pc/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/bios.h"
#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/system.h"
#include "platform/pc/vga.h"
#include "tests/platform/child.h"

namespace {

std::string Calls;  // what the recording display was asked, one letter a call

void RecEndFrame() {
    Calls += 'F';
}
void RecPump() {
    Calls += 'P';
}
void RecWaitForKey() {
    Calls += 'W';
    bios::PushKey('k', 0);  // the key the read waits for comes in this frame
}
void RecMode(uint8_t mode) {
    Calls += mode == vga::ModeGraphics ? 'G' : 'T';
}
void RecClose() {
    Calls += 'C';
    frame::RemoveHost();
}

bool RecAvailable() {
    Calls += 'A';
    return true;
}
bool RecMissing() {
    Calls += 'A';
    return false;
}

frame::HostEntries Recorder(bool available) {
    return {RecEndFrame, RecPump, RecWaitForKey, RecMode, RecClose, available ? RecAvailable : RecMissing};
}

class FrameRhythm : public ::testing::Test {
protected:
    void SetUp() override {
        Calls.clear();
        bios::FlushKeys();
        frame::RemoveHost();
    }
    void TearDown() override {
        frame::RemoveHost();
        bios::FlushKeys();
        clk::UseVirtualClock(false);
    }
};

TEST_F(FrameRhythm, EachDeviceCallReachesItsEntry) {
    struct Case {
        const char* what;
        void (*call)();
        const char* calls;  // what the display is asked, in order
    } cases[] = {
        {"the retrace ends a frame", [] { vga::WaitRetrace(); }, "F"},
        {"a 100 ms pause is 7 frames", [] { bios::Delay(100); }, "FFFFFFF"},
        {"a key test pumps", [] { bios::KeyPressed(); }, "P"},
        {"a flush pumps", [] { bios::FlushKeys(); }, "P"},
        {"graphics mode", [] { vga::SetVideoMode(vga::ModeGraphics); }, "G"},
        {"text mode", [] { vga::SetVideoMode(vga::ModeText); }, "T"},
        {"a mode that does not exist", [] { vga::SetVideoMode(0x12); }, ""},
        {"the display combination asks the display", [] { vga::ReadDisplayCombination(0); }, "A"},
        // The read waits once: the display's wait brings the key.
        {"a key read waits for a key", [] { EXPECT_EQ(bios::ReadKey(), 'k'); }, "W"},
    };
    frame::InstallHost(Recorder(true));
    for (const Case& c : cases) {
        Calls.clear();
        c.call();
        EXPECT_EQ(Calls, c.calls) << c.what;
    }
}

TEST_F(FrameRhythm, TheDisplayCombinationFollowsTheInstalledDisplay) {
    EXPECT_EQ(vga::ReadDisplayCombination(0x10), 0x10) << "no display installed";
    frame::InstallHost(Recorder(true));
    EXPECT_EQ(vga::ReadDisplayCombination(0x10), 0x08);
    frame::InstallHost(Recorder(false));  // an invisible display: none attached
    EXPECT_EQ(vga::ReadDisplayCombination(0x10), 0x10);
    frame::RemoveHost();
    EXPECT_EQ(vga::ReadDisplayCombination(0x10), 0x10);
}

TEST_F(FrameRhythm, WithoutADisplayFramesPassOnTheClockAlone) {
    frame::InstallHost(Recorder(true));
    frame::RemoveHost();
    clk::UseVirtualClock(true);
    clk::SetTimeOfDay(0);
    for (int i = 0; i < 70; ++i) vga::WaitRetrace();
    bios::Delay(1000);
    vga::SetVideoMode(vga::ModeGraphics);
    bios::KeyPressed();
    EXPECT_EQ(clk::MillisOfDay(), 2000u) << "140 frames of the virtual clock";
    EXPECT_EQ(Calls, "") << "a removed display is asked nothing";
}

TEST_F(FrameRhythm, WithoutADisplayAKeyReadEndsTheRun) {
    testchild::Outcome o = testchild::Run([] {
        bios::ReadKey();
        std::exit(8);  // not reached
    });
    EXPECT_EQ(o.exitCode, sys::ExitNoInput);
    EXPECT_NE(o.err.find("a key is needed, but there is no input (exit code 1)"), std::string::npos) << o.err;
}

void PrintHook() {
    std::printf("hook ");
}

TEST_F(FrameRhythm, TheEndClosesTheDisplayOnceAfterTheHooks) {
    for (int code : {0, 3}) {
        testchild::Outcome o = testchild::Run([code] {
            frame::InstallHost({RecEndFrame, RecPump, RecWaitForKey, RecMode,
                                [] {
                                    std::printf("closed ");
                                    frame::RemoveHost();
                                },
                                RecAvailable});
            sys::ExitProc = PrintHook;
            sys::Halt(code);
        });
        EXPECT_EQ(o.exitCode, code);
        EXPECT_EQ(o.out, "hook closed ") << "code " << code;
    }
    testchild::Outcome o = testchild::Run([] {
        frame::InstallHost(Recorder(true));
        frame::CloseDisplay();
        frame::CloseDisplay();  // closed already: nothing more
        std::printf("%s", Calls.c_str());
    });
    EXPECT_EQ(o.out, "C");
}

}  // namespace
