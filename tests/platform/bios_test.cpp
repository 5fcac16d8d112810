// The BIOS keyboard buffer, the clock behind the tick counter, and the pause.
#include "platform/pc/bios.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"

namespace {

// Keys are pushed into the keyboard buffer from the host's side and read back as a program would
// read them, and the tick counter and the pause are checked against a clock the tests set
// themselves. The buffer and the clock are shared by the whole process, so the fixtures put them
// in a known state before and after a test. With the virtual clock, time moves only by frames,
// delays and explicit settings, which makes exact results possible; the last test alone reads the
// host's real time.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override { bios::FlushKeys(); }
    void TearDown() override { bios::FlushKeys(); }
};

TEST_F(Keyboard, HoldsFifteenKeysAndDropsTheRest) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(bios::PushKey(static_cast<uint8_t>('a' + i), 0)) << i;
    // The refused key must not push out an older one: the loop below still reads all fifteen,
    // oldest first.
    EXPECT_FALSE(bios::PushKey('z', 0));
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(bios::KeyPressed()) << i;
        EXPECT_EQ(bios::ReadKey(), 'a' + i);
    }
    EXPECT_FALSE(bios::KeyPressed());
    // The ring wraps: room again after reading.
    EXPECT_TRUE(bios::PushKey('q', 0x10));
    EXPECT_EQ(bios::ReadKey(), 'q');
}

TEST_F(Keyboard, ExtendedKeyIsZeroThenScanCode) {
    bios::PushKey(0, 72);   // up arrow
    bios::PushKey(13, 28);  // Enter: the character only
    bios::PushKey(0, 15);   // Shift-Tab
    EXPECT_EQ(bios::ReadKey(), 0);
    EXPECT_TRUE(bios::KeyPressed());  // the scan code still waits
    EXPECT_EQ(bios::ReadKey(), 72);
    // Enter has a character, so its scan code 28 is never delivered; the next read is already the
    // 0 of Shift-Tab.
    EXPECT_EQ(bios::ReadKey(), 13);
    EXPECT_EQ(bios::ReadKey(), 0);
    EXPECT_EQ(bios::ReadKey(), 15);
    EXPECT_FALSE(bios::KeyPressed());
}

TEST_F(Keyboard, FlushDiscardsWaitingKeysAndAnOwedScanCode) {
    bios::PushKey(0, 80);
    bios::PushKey('x', 0);
    // This read takes the 0 and leaves 80 owed. If the flush emptied only the buffer, the read
    // after pushing 'y' would return 80.
    EXPECT_EQ(bios::ReadKey(), 0);
    bios::FlushKeys();
    EXPECT_FALSE(bios::KeyPressed());
    bios::PushKey('y', 0);
    EXPECT_EQ(bios::ReadKey(), 'y');
}

class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override { clk::UseVirtualClock(true); }
    void TearDown() override {
        // The time is put back to noon while the virtual clock is still the one in use, then the
        // host's clock takes over.
        clk::SetTimeOfDay(clk::VirtualStartMillis);
        clk::UseVirtualClock(false);
    }
};

TEST_F(VirtualClock, TicksFromMillis) {
    struct Case {
        uint32_t millis, ticks;
    };
    // Ticks are the day's share of 1573040, rounded down: 54 ms is 0.98 of a tick and gives 0, 55
    // ms is just over 1. The last millisecond therefore stays below a full day's count.
    const Case cases[] = {
        {0, 0},
        {54, 0},  // a tick is about 54.9 ms
        {55, 1},
        {1000, 18},
        {3600000, 65543},     // one hour
        {43200000, 786520},   // noon: half the day
        {86399999, 1573039},  // the last tick of the day
    };
    for (const Case& c : cases) {
        clk::SetTimeOfDay(c.millis);
        EXPECT_EQ(clk::MillisOfDay(), c.millis);
        EXPECT_EQ(bios::Ticks(), c.ticks) << c.millis << " ms";
    }
}

TEST_F(VirtualClock, StartsAtNoonAndMovesWithFrames) {
    clk::SetTimeOfDay(clk::VirtualStartMillis);
    EXPECT_EQ(clk::MillisOfDay(), 12u * 3600 * 1000);
    // A frame is 1000 / 70, about 14.29 ms. Adding a whole 14 ms each time would reach only 980
    // here, so the fraction has to be carried; frame 71 then lands on 1014.
    for (int i = 0; i < 70; ++i) clk::AdvanceFrame();
    EXPECT_EQ(clk::MillisOfDay(), 12u * 3600 * 1000 + 1000);  // 70 frames, exactly one second
    clk::AdvanceFrame();
    EXPECT_EQ(clk::MillisOfDay(), 12u * 3600 * 1000 + 1014);
}

TEST_F(VirtualClock, WrapsAtMidnight) {
    clk::SetTimeOfDay(clk::MillisPerDay - 100);  // 23:59:59.900
    uint32_t last = bios::Ticks();
    // 100 ms is about 1.8 ticks, so rounding down leaves the counter two short of the day's total.
    EXPECT_EQ(last, bios::TicksPerDay - 2);
    int frames = 0;
    // Midnight shows as the count falling below the previous one. The limit of 100 makes a clock
    // that never wraps fail the test instead of hanging it.
    while (bios::Ticks() >= last && frames < 100) {
        last = bios::Ticks();
        clk::AdvanceFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 7);  // 100 ms is exactly seven frames
    EXPECT_EQ(bios::Ticks(), 0u);
    EXPECT_LT(clk::MillisOfDay(), 100u);
    clk::SetTimeOfDay(clk::MillisPerDay + 5);  // a time past midnight is the next day's
    EXPECT_EQ(clk::MillisOfDay(), 5u);
}

TEST_F(VirtualClock, DelayIsWholeFramesRounded) {
    struct Case {
        uint16_t ms;
        uint32_t frames;
    };
    // Frames are ms * 70 / 1000 to the nearest: 7 ms is 0.49 and gives none, 8 ms is 0.56 and
    // gives one, 65535 ms is 4587.45 and gives 4587.
    const Case cases[] = {{0, 0}, {7, 0}, {8, 1}, {14, 1}, {1000, 70}, {500, 35}, {65535, 4587}};
    for (const Case& c : cases) {
        clk::SetTimeOfDay(0);
        bios::Delay(c.ms);
        EXPECT_EQ(clk::MillisOfDay(), c.frames * 1000 / clk::FramesPerSecond) << c.ms << " ms";
    }
}

TEST(HostClock, FollowsLocalTime) {
    clk::UseVirtualClock(false);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    uint32_t expected = static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000;
    // Read after the host's time, so the difference runs forward. Adding a day before subtracting
    // keeps it from going below zero: 86399000 expected and 500 read give 1500.
    uint32_t got = clk::MillisOfDay();
    // Within two seconds, allowing for the second turning over (and midnight).
    uint32_t diff = (got + clk::MillisPerDay - expected) % clk::MillisPerDay;
    EXPECT_LT(diff, 2000u) << "host " << expected << " clock " << got;
    EXPECT_LT(bios::Ticks(), bios::TicksPerDay);
}

}  // namespace
