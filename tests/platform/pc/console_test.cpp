// The text screen: code page 437 to UTF-8, every code but CR and LF as its
// glyph (so no text reaches the terminal as a control sequence), and the
// text attributes as colours only on a terminal.
#include "platform/pc/console.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"
#include "tests/platform/child.h"
#include "tests/support/pty.h"

namespace {

std::string Captured(std::string_view text) {
    ::testing::internal::CaptureStdout();
    con::Write(text);
    con::Flush();
    return ::testing::internal::GetCapturedStdout();
}

TEST(Console, GlyphsAsUtf8) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Hello, World.", "Hello, World."},
        {"\x1b[2J", "\xe2\x86\x90[2J"},                            // 27: a left arrow, not an escape
        {"\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"},  // double box top
        {"\xb3\xc4\xda", "\xe2\x94\x82\xe2\x94\x80\xe2\x94\x8c"},  // single box pieces
        {"\x7f", "\xe2\x8c\x82"},                                  // 127: house
        {std::string("\x00", 1), " "},                             // 0: blank
        {"\x07\x08\x09", "\xe2\x80\xa2\xe2\x97\x98\xe2\x97\x8b"},  // bell, backspace, tab as glyphs
        {"\x82\xe1\xff", "\xc3\xa9\xc3\x9f\xc2\xa0"},              // accents, sharp s, no-break space
        {"a\r\nb\n", "a\r\nb\n"},                                  // CR and LF act
    };
    for (const Case& c : cases)
        EXPECT_EQ(Captured(c.in), c.out) << "input " << ::testing::PrintToString(c.in);
}

TEST(Console, NoControlByteEverReachesTheOutput) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    std::string out = Captured(all);
    for (unsigned char b : out) {
        if (b == '\r' || b == '\n') continue;
        EXPECT_FALSE(b < 0x20 || b == 0x7F) << "byte " << int(b);
    }
    // And it is one UTF-8 character per code, back to the same codes.
    std::string back;
    EXPECT_TRUE(cp437::FromUtf8(out, back));
    ASSERT_EQ(back.size(), 256u);
    for (int c = 1; c < 256; ++c) EXPECT_EQ(static_cast<uint8_t>(back[c]), c) << "code " << c;
    EXPECT_EQ(back[0], ' ');
}

TEST(Console, AttributesAreNotSentWhenNotATerminal) {
    ::testing::internal::CaptureStdout();
    con::SetTextAttr(0x4E);
    con::Write("x");
    con::SetTextAttr(0x07);
    con::WriteLn();
    con::WriteInt(-1234);
    con::Flush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "x\n-1234");
}

TEST(Console, AttributesBecomeColoursOnATerminal) {
    testpty::Pty pty;
    ASSERT_TRUE(pty.Open());
    testchild::Outcome o = testchild::Run([&pty] {
        dup2(pty.slave, STDOUT_FILENO);
        con::SetTextAttr(0x4E);
        con::Write("E");
        con::SetTextAttr(0x1F);
        con::Write("W");
        con::SetTextAttr(0x07);
        con::Write("n");
        con::Flush();
    });
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(pty.Written(), "\x1b[0;93;41mE\x1b[0;97;44mW\x1b[0mn");
}

// Moved to standard error (--print), the text and its colours follow the
// terminal there; standard output gets nothing.
TEST(Console, OnStandardErrorColoursFollowItsTerminal) {
    testpty::Pty pty;
    ASSERT_TRUE(pty.Open());
    testchild::Outcome o = testchild::Run([&pty] {
        dup2(pty.slave, STDERR_FILENO);
        con::UseStandardError(true);
        con::SetTextAttr(0x4E);
        con::Write("E");
        con::SetTextAttr(0x07);
        con::Write("n");
        con::Flush();
    });
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(pty.Written(), "\x1b[0;93;41mE\x1b[0mn");
}

TEST(CodePage, UnicodeBothWays) {
    struct Case {
        char32_t u;
        int code;
    };
    const Case cases[] = {{U'A', 'A'},       {U'\u2190', 27},  {U'\u263A', 1},     {U'\u2302', 127},
                          {U'\u2554', 0xC9}, {U'\u00A0', 255}, {U'\u00E9', 0x82},  {U'\u03B1', 0xE0},
                          {U'\u20AC', -1},   {U'\t', 9},       {U'\U0001F600', -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(cp437::FromUnicode(c.u), c.code) << "U+" << std::hex << uint32_t(c.u);
        if (c.code > 0 && c.code != 9) {
            EXPECT_EQ(cp437::ToUnicode(static_cast<uint8_t>(c.code)), c.u);
        }
    }
    std::string out;
    EXPECT_FALSE(cp437::FromUtf8("\xc3", out));  // cut short
    EXPECT_EQ(out, "?");
    EXPECT_FALSE(cp437::FromUtf8("\xc0\xaf", out));  // overlong
    EXPECT_EQ(out, "??");
    EXPECT_FALSE(cp437::FromUtf8("\xed\xa0\x80", out));  // a surrogate
    EXPECT_EQ(out, "?");
    EXPECT_FALSE(cp437::FromUtf8("\xf0\x9f\x98\x80", out));  // beyond the table: one character
    EXPECT_EQ(out, "?");
    EXPECT_TRUE(cp437::FromUtf8("plain", out));
    EXPECT_EQ(out, "plain");
}

// What a message may quote from outside: controls and broken UTF-8 show as
// escapes, readable text (backslashes, accents, box glyphs) stays as it is.
TEST(CodePage, EscapedForMessages) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\DIR\\A.TXT", "C:\\DIR\\A.TXT"},
        {"\x1b[2J", "\\x1b[2J"},
        {"trail\n", "trail\\x0a"},
        {"del\x7f", "del\\x7f"},
        {"\302\2331m", "\\xc2\\x9b1m"},  // U+009B, the 8-bit CSI (in octal: a hex escape would take the 1)
        {"caf\xc3\xa9 \xe2\x95\x94", "caf\xc3\xa9 \xe2\x95\x94"},
        {"bad\xff\xc3", "bad\\xff\\xc3"},
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(cp437::EscapeControls(in), want) << in;
}

}  // namespace
