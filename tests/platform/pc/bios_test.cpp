// The BIOS keyboard buffer, the clock behind the tick counter, and the pause.
#include "platform/pc/bios.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "platform/pc/scancodes.h"

namespace {

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override { bios::FlushKeys(); }
    void TearDown() override { bios::FlushKeys(); }
};

TEST_F(Keyboard, HoldsFifteenKeysAndDropsTheRest) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(bios::PushKey(static_cast<uint8_t>('a' + i), 0)) << i;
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
    bios::PushKey(0, bios::ScanUp);
    bios::PushKey(13, bios::ScanEnter);  // Enter: the character only
    bios::PushKey(0, bios::ScanShiftTab);
    EXPECT_EQ(bios::ReadKey(), 0);
    EXPECT_TRUE(bios::KeyPressed());  // the scan code still waits
    EXPECT_EQ(bios::ReadKey(), 72);
    EXPECT_EQ(bios::ReadKey(), 13);
    EXPECT_EQ(bios::ReadKey(), 0);
    EXPECT_EQ(bios::ReadKey(), 15);
    EXPECT_FALSE(bios::KeyPressed());
}

TEST_F(Keyboard, FlushDiscardsWaitingKeysAndAnOwedScanCode) {
    bios::PushKey(0, bios::ScanDown);
    bios::PushKey('x', 0);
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
        clk::SetTimeOfDay(clk::VirtualStartMillis);
        clk::UseVirtualClock(false);
    }
};

TEST_F(VirtualClock, TicksFromMillis) {
    struct Case {
        uint32_t millis, ticks;
    };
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
    for (int i = 0; i < 70; ++i) clk::AdvanceFrame();
    EXPECT_EQ(clk::MillisOfDay(), 12u * 3600 * 1000 + 1000);  // 70 frames, exactly one second
    clk::AdvanceFrame();
    EXPECT_EQ(clk::MillisOfDay(), 12u * 3600 * 1000 + 1014);
}

TEST_F(VirtualClock, WrapsAtMidnight) {
    clk::SetTimeOfDay(clk::MillisPerDay - 100);  // 23:59:59.900
    uint32_t last = bios::Ticks();
    EXPECT_EQ(last, bios::TicksPerDay - 2);
    int frames = 0;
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
    uint32_t got = clk::MillisOfDay();
    // Within two seconds, allowing for the second turning over (and midnight).
    uint32_t diff = (got + clk::MillisPerDay - expected) % clk::MillisPerDay;
    EXPECT_LT(diff, 2000u) << "host " << expected << " clock " << got;
    EXPECT_LT(bios::Ticks(), bios::TicksPerDay);
}

// The named scan codes are the PC keyboard's, as int 16h gives them; every
// other table (toolkit, window, terminal, script) is written with them.
TEST(ScanCodes, AreThoseOfThePcKeyboard) {
    struct Case {
        const char* key;
        uint8_t named, pc;
    } cases[] = {
        {"Esc", bios::ScanEsc, 1},        {"Backspace", bios::ScanBackspace, 14},
        {"Tab", bios::ScanTab, 15},       {"Enter", bios::ScanEnter, 28},
        {"Space", bios::ScanSpace, 57},   {"Shift-Tab", bios::ScanShiftTab, 15},
        {"Home", bios::ScanHome, 71},     {"Up", bios::ScanUp, 72},
        {"PgUp", bios::ScanPgUp, 73},     {"Left", bios::ScanLeft, 75},
        {"Right", bios::ScanRight, 77},   {"End", bios::ScanEnd, 79},
        {"Down", bios::ScanDown, 80},     {"PgDn", bios::ScanPgDn, 81},
        {"Insert", bios::ScanInsert, 82}, {"Delete", bios::ScanDelete, 83},
    };
    for (const Case& c : cases) EXPECT_EQ(c.named, c.pc) << c.key;
    EXPECT_EQ(bios::ScanCtrlEnd, 117);
    EXPECT_EQ(bios::ScanCtrlHome, 119);
}

TEST(ScanCodes, AltWithALetterOrDigitFollowsTheKeyboardRows) {
    // Each letter of a row and each digit, in either case; nothing else.
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM", "1234567890"};
    const uint8_t first[] = {16, 30, 44, 120};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i]; ++i) {
            char c = rows[r][i];
            EXPECT_EQ(bios::AltScanCode(c), first[r] + i) << c;
            if (c >= 'A') {
                EXPECT_EQ(bios::AltScanCode(static_cast<char>(c - 'A' + 'a')), first[r] + i) << c;
            }
        }
    for (char c : {'\0', ' ', '-', '@', '[', '`', '{', '\x80', '\xff'})
        EXPECT_EQ(bios::AltScanCode(c), 0) << int(c);
    static_assert(bios::AltScanCode('C') == 46, "a constant expression, for tables");
}

// The one UTF-8 decoder: what it takes, and how far a faulty sequence
// reaches (the text conversions skip it whole: one '?' or its bytes
// escaped).
TEST(Utf8, DecodesWellFormedTextAndMeasuresFaultySequences) {
    struct Case {
        const char* bytes;
        char32_t cp;  // 0: not UTF-8
        size_t bad;   // length of the faulty sequence
    } cases[] = {
        {"A", 'A', 0},
        {"\xC3\xA9", 0xE9, 0},
        {"\xEF\xBF\xBD", 0xFFFD, 0},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 0},
        {"\x80", 0, 1},              // a continuation byte alone
        {"\xC0\xAF", 0, 1},          // C0 and C1 start no sequence
        {"\xF5\x80\x80\x80", 0, 1},  // nor F5 and above
        {"\xE2\x82", 0, 2},          // cut short at the end
        {"\xE2\x82"
         "A",
         0, 2},                      // cut short by a byte that is no continuation
        {"\xE0\x80\xAF", 0, 3},      // overlong
        {"\xED\xA0\x80", 0, 3},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 4},  // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        std::string_view s(c.bytes);
        size_t pos = 0, bad = 99;
        char32_t cp = 0;
        bool ok = cp437::DecodeUtf8(s, pos, cp, &bad);
        EXPECT_EQ(ok, c.cp != 0) << c.bytes;
        EXPECT_EQ(cp, c.cp) << c.bytes;
        EXPECT_EQ(pos, ok ? s.size() : 0u) << c.bytes;
        if (!ok) {
            EXPECT_EQ(bad, c.bad) << c.bytes;
        }
    }
    // The conversions take a faulty sequence as a whole.
    std::string out;
    EXPECT_FALSE(
        cp437::FromUtf8("\xE2\x82"
                        "A\xC3",
                        out));
    EXPECT_EQ(out, "?A?");
    EXPECT_EQ(cp437::EscapeControls("\xE2\x82"
                                    "A"),
              "\\xe2\\x82A");
}

}  // namespace
