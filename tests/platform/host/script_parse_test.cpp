// The script parser: what each command becomes, comments and '#' in names,
// UTF-8 text, and the errors with their line numbers.
#include <gtest/gtest.h>

#include <span>
#include <sstream>

#include "platform/host/script/script.h"
#include "platform/pc/internal.h"
#include "platform/pc/scancodes.h"

namespace {

using script::Op;

// Steps written compactly: "F1" frames, "M20,10" move, "D0"/"U0" buttons,
// "K13,28" key, "S0"/"V0"/"A0" shot/view/await file index, "C3600000" clock,
// "W-3" wheel.
std::string Describe(const script::Script& s) {
    // The steps go into one string, parted by single blanks, so a whole script can be compared
    // with a literal such as "M20,20 D0 F1 U0 F1".
    std::ostringstream o;
    for (const script::Step& st : s.steps) {
        // The blank is written once something stands in the stream, so the first step has none
        // before it and a script without steps gives "", which is what the comment and blank-line
        // cases expect.
        if (o.tellp() > 0) o << ' ';
        // There is no default case: a step whose Op is not listed adds nothing but its blank. A
        // new Op needs its own letter here before the tables below can check it.
        switch (st.op) {
            case Op::Frames:
                o << 'F' << st.a;
                break;
            // The parser has doubled X by now and left Y alone: "move 319 199" is described as
            // M638,199.
            case Op::Move:
                o << 'M' << st.a << ',' << st.b;
                break;
            case Op::Down:
                o << 'D' << st.a;
                break;
            case Op::Up:
                o << 'U' << st.a;
                break;
            // First the character code, then the scan code. Enter has both (13,28), a plain
            // character has scan code 0 (97,0 for "a"), and a key without a character has code 0
            // (0,83 for Delete).
            case Op::Key:
                o << 'K' << st.a << ',' << st.b;
                break;
            // The number is an index into s.files, not a name. Shot, View and Await share that one
            // list, so the index counts the names of all three.
            case Op::Shot:
                o << 'S' << st.a;
                break;
            case Op::View:
                o << 'V' << st.a;
                break;
            case Op::Clock:
                o << 'C' << st.a;
                break;
            case Op::Wheel:
                o << 'W' << st.a;
                break;
            case Op::Await:
                o << 'A' << st.a;
                break;
        }
    }
    return o.str();
}

// One script text and the string Describe must give for its steps.
struct Good {
    const char* text;
    const char* steps;
};

// A command may become several steps: a click is a move, the button down, a frame, the button up
// and another frame, and a double click is that twice. Each typed character is a key followed by
// one frame.
TEST(ScriptParse, EveryCommandBecomesItsSteps) {
    // The clock is held in milliseconds since midnight: 23:59:50 is 23 * 3600 + 59 * 60 + 50 =
    // 86,390 seconds, hence C86390000. Command words, key names and button names match in either
    // case. "wait 0" is valid but leaves no step.
    const Good cases[] = {
        {"wait 5", "F5"},
        {"wait 0", ""},
        {"  wait\t10000000  ", "F10000000"},
        {"move 319 199", "M638,199"},
        {"move 0 0", "M0,0"},
        {"down", "D0"},
        {"down left", "D0"},
        {"up right", "U1"},
        {"down MIDDLE", "D2"},
        {"click 10 20", "M20,20 D0 F1 U0 F1"},
        {"dblclick 1 2", "M2,2 D0 F1 U0 F1 M2,2 D0 F1 U0 F1"},
        {"key a", "K97,0 F1"},
        {"key A", "K65,0 F1"},
        {"key #", "K35,0 F1"},
        {"key space", "K32,57 F1"},
        {"key enter", "K13,28 F1"},
        {"key Esc", "K27,1 F1"},
        {"key tab", "K9,15 F1"},
        {"key backspace", "K8,14 F1"},
        {"key delete", "K0,83 F1"},
        {"key insert", "K0,82 F1"},
        {"key home", "K0,71 F1"},
        {"key end", "K0,79 F1"},
        {"key left", "K0,75 F1"},
        {"key right", "K0,77 F1"},
        {"key up", "K0,72 F1"},
        {"key down", "K0,80 F1"},
        {"key shift+tab", "K0,15 F1"},
        {"key pgup", "K0,73 F1"},
        {"key PgDn", "K0,81 F1"},
        {"key ctrl+home", "K0,119 F1"},
        {"key Ctrl+End", "K0,117 F1"},
        {"key alt+q", "K0,16 F1"},
        {"key alt+P", "K0,25 F1"},
        {"key alt+a", "K0,30 F1"},
        {"key alt+l", "K0,38 F1"},
        {"key alt+z", "K0,44 F1"},
        {"key alt+M", "K0,50 F1"},
        {"key alt+1", "K0,120 F1"},
        {"key alt+0", "K0,129 F1"},
        {"key \xC3\xA9", "K130,0 F1"},  // é is 130 in code page 437
        {"type ab", "K97,0 F1 K98,0 F1"},
        {"type  x ", "K32,0 F1 K120,0 F1 K32,0 F1"},           // verbatim after one space
        {"type \xE2\x94\x80\xC3\xBC", "K196,0 F1 K129,0 F1"},  // ─ ü
        {"type a#b", "K97,0 F1 K35,0 F1 K98,0 F1"},
        {"type \xE2\x8C\x82\xC2\xA0", "K127,0 F1 K255,0 F1"},  // the glyphs of 127 and 255 are text
        {"type ", ""},
        {"shot out.png", "S0"},
        {"await go.txt", "A0"},
        {"view  dir/with space.png  ", "V0"},
        {"clock 23:59:50", "C86390000"},
        {"clock 0:0:0", "C0"},
        {"clock 12:00:01", "C43201000"},
        {"wheel 1", "W1 F1"},
        {"wheel -3", "W-3 F1"},
        {"Wheel 127", "W127 F1"},
        {"wheel -127", "W-127 F1"},
        {"WAIT 1", "F1"},
        {"# a comment", ""},
        {"   # indented comment with wait 5", ""},
        {"", ""},
        {"   \t ", ""},
    };
    // Each text gets a fresh Script, so the file indices start at 0 in every row.
    for (const Good& c : cases) {
        script::Script s;
        int line = -1;
        std::string err;
        // ASSERT and not EXPECT: after a refusal there are no steps worth comparing, so the test
        // ends at the first text the parser does not take.
        ASSERT_TRUE(script::ParseScript(c.text, s, line, err)) << "input: \"" << c.text << "\": " << err;
        EXPECT_EQ(Describe(s), c.steps) << "input: \"" << c.text << "\"";
    }
}

TEST(ScriptParse, FileNamesAreKeptVerbatimIncludingHash) {
    script::Script s;
    int line = 0;
    std::string err;
    // One script with three line endings: a bare LF, a CR LF, and no line end at all after the
    // last command.
    ASSERT_TRUE(script::ParseScript("shot #1.png\nview a b#c.png\r\nshot /tmp/x.png", s, line, err)) << err;
    ASSERT_EQ(s.files.size(), 3u);
    EXPECT_EQ(s.files[0], "#1.png");
    EXPECT_EQ(s.files[1], "a b#c.png");  // the CR of a CR LF line end is not part of it
    EXPECT_EQ(s.files[2], "/tmp/x.png");
    // The indices follow the order of the commands whatever their kind, so the view between two
    // shots takes 1 and the second shot takes 2.
    EXPECT_EQ(Describe(s), "S0 V1 S2");
}

TEST(ScriptParse, StepsRememberTheirLine) {
    script::Script s;
    int line = 0;
    std::string err;
    ASSERT_TRUE(script::ParseScript("# header\n\nwait 2\r\nclick 1 1\n", s, line, err)) << err;
    ASSERT_FALSE(s.steps.empty());
    EXPECT_EQ(s.steps.front().line, 3);
    // The last step is the closing frame of the click, not the move it began with: every step a
    // command expands to must carry that command's line, and this checks the far end of the five.
    EXPECT_EQ(s.steps.back().line, 4);
}

// A script with one fault, the line the fault is on, counted from 1, and what the message must
// contain.
struct Bad {
    const char* text;
    int line;
    const char* errPart;  // a piece of the message
};

// A fault refuses the script as a whole, so the rows with a good line before the bad one also
// check that nothing of the good line is left behind.
TEST(ScriptParse, FaultsNameTheirLine) {
    // Many rows sit just past a limit: 10,000,001 frames, X 320, Y 200, 128 notches, 24:00:00. The
    // Good table holds the last accepted values, such as 10,000,000 and 319 199, so a limit moved
    // by one shows in one table or the other.
    const Bad cases[] = {
        {"jump 1 2", 1, "unknown command \"jump\""},
        {"wait 1\nwait", 2, "wait needs a number"},
        {"wait -1", 1, "wait needs a number"},
        {"wait 10000001", 1, "wait needs a number"},
        {"wait 99999999999999999999", 1, "wait needs a number"},
        {"wait 5 6", 1, "too much"},
        {"wait 0x10", 1, "wait needs a number"},
        {"move 320 0", 1, "X must be"},
        {"move 0 200", 1, "Y must be"},
        {"move 5", 1, "needs X and Y"},
        {"click a b", 1, "X must be"},
        {"dblclick 1 2 3", 1, "too much"},
        {"\n\ndown sideways", 3, "unknown button"},
        {"up left right", 1, "too much"},
        {"key", 1, "key needs a key"},
        {"key ab", 1, "unknown key \"ab\""},
        {"key alt+!", 1, "alt+ takes a letter or a digit"},
        {"key alt+", 1, "unknown key"},
        {"key \xE2\x82\xAC", 1, "no code page 437"},  // €
        {"key enter now", 1, "too much"},
        {"type", 1, "type needs a space"},
        {"type\tx", 1, "type needs a space"},
        {"type ok\ntype \xFF", 2, "not valid UTF-8"},
        {"type \xC0\xAF", 1, "not valid UTF-8"},      // overlong '/'
        {"type \xED\xA0\x80", 1, "not valid UTF-8"},  // a surrogate
        {"type \xE2\x82", 1, "not valid UTF-8"},      // cut short
        {"type a\xE2\x82\xAC", 1, "no code page 437"},
        {"shot", 1, "shot needs a file name"},
        {"await  ", 1, "await needs a file name"},
        {"view   ", 1, "view needs a file name"},
        {"clock 24:00:00", 1, "clock needs a time"},
        {"clock 12:60:00", 1, "clock needs a time"},
        {"clock 12:00", 1, "clock needs a time"},
        {"clock 12:00:00:00", 1, "clock needs a time"},
        {"clock 123:0:0", 1, "clock needs a time"},
        {"clock", 1, "clock needs a time"},
        {"wheel", 1, "wheel needs a number of notches"},
        {"wheel 0", 1, "wheel needs a number of notches"},
        {"wheel 128", 1, "wheel needs a number of notches"},
        {"wheel -128", 1, "wheel needs a number of notches"},
        {"wheel +1", 1, "not \"+1\""},
        {"wheel --1", 1, "not \"--1\""},
        {"wheel -", 1, "not \"-\""},
        {"wheel 1 2", 1, "too much"},
        {"key ctrl+pgdn", 1, "unknown key"},
        {"# fine\nwait 1\n  #fine\nnope", 4, "unknown command"},
    };
    for (const Bad& c : cases) {
        script::Script s;
        int line = 0;
        std::string err;
        EXPECT_FALSE(script::ParseScript(c.text, s, line, err)) << "input: \"" << c.text << "\"";
        EXPECT_EQ(line, c.line) << "input: \"" << c.text << "\"";
        // Looking for a piece lets the rest of the message be reworded without touching the table.
        EXPECT_NE(err.find(c.errPart), std::string::npos) << "input: \"" << c.text << "\" gave: " << err;
        // For "wait 1\nwait" the first line is valid and would give F1, yet both lists must be
        // empty.
        EXPECT_TRUE(s.steps.empty() && s.files.empty()) << "input: \"" << c.text << "\"";
    }
}

// A script the parser refuses, and a piece of the message it gives.
struct Refused {
    // A C string ends at its first NUL, so a script holding one cannot be a row here;
    // NulInTypedTextIsRefused passes its text with a length instead.
    const char* text;
    const char* errPart;
};

// Each text is refused with a message that holds its piece; none of it
// becomes a step, and the message holds no control byte (the text it
// quotes shows them as \xNN).
void ExpectRefused(std::span<const Refused> cases) {
    for (const Refused& c : cases) {
        script::Script s;
        int line = 0;
        std::string err;
        // PrintToString escapes control bytes, so a failing row does not send its raw escape
        // sequence to the terminal that runs the tests.
        EXPECT_FALSE(script::ParseScript(c.text, s, line, err))
            << "input: " << testing::PrintToString(c.text);
        EXPECT_NE(err.find(c.errPart), std::string::npos)
            << "input: " << testing::PrintToString(c.text) << " gave: " << testing::PrintToString(err);
        EXPECT_TRUE(s.steps.empty()) << "input: " << testing::PrintToString(c.text);
        // The cast matters where char is signed: the first byte of a UTF-8 character, 0xE2, would
        // be negative and count as below 0x20. Bytes from 0x80 up are allowed, since messages
        // quote printable UTF-8 as it is.
        for (char ch : err)
            EXPECT_FALSE(static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F) << testing::PrintToString(err);
    }
}

// Text types only codes 32 to 255: a character whose code is below 32 (or
// a control character) would press Enter, Esc, Backspace or Tab, so it is
// refused with the key to write instead; the quoted text shows control
// bytes escaped.
TEST(ScriptParse, TextNeverTypesControlKeys) {
    // A row holds one piece of the message, so a text appears twice where both the reason and the
    // suggested key are checked: code 13 leads to "key enter", 27 to "key esc", 8 to "key
    // backspace".
    const Refused cases[] = {
        {"type \xE2\x99\xAA", "\"\xE2\x99\xAA\" is code 13 in code page 437, a control key"},  // ♪
        {"type \xE2\x99\xAA", "write key enter"},
        {"key \xE2\x86\x90", "is code 27 in code page 437, a control key: text types only codes 32 to 255"},
        {"key \xE2\x86\x90", "write key esc"},
        {"type ab\xE2\x97\x98", "code 8 in code page 437"},  // ◘
        {"type ab\xE2\x97\x98", "write key backspace"},
        {"type \xE2\x97\x8B", "code 9 in code page 437"},  // ○
        {"type \xE2\x98\xBA", "code 1 in code page 437"},  // ☺, no key name to suggest
        {"type a\x1b[2J", "\"\\x1b\" is a control character: text types only codes 32 to 255"},
        {"type a\tb", "\"\\x09\" is a control character"},
        {"type \x7f", "\"\\x7f\" is a control character"},
        {"key \x1b", "\"\\x1b\" is a control character"},
    };
    ExpectRefused(cases);
    // ExpectRefused can check that a piece is present, not that one is absent, so the missing
    // suggestion for code 1 needs a parse of its own.
    script::Script s;
    int line = 0;
    std::string err;
    EXPECT_FALSE(script::ParseScript("type \xE2\x98\xBA", s, line, err));
    EXPECT_EQ(err.find("write key"), std::string::npos) << err;
}

// Every message quoting the script's text shows its control bytes as \xNN,
// so a line holding an escape sequence never reaches the terminal as one.
TEST(ScriptParse, ErrorMessagesShowControlBytesEscaped) {
    // Each row puts the control bytes in a different command, because each quotes its argument in
    // its own message. The literals around 0x9b are split because a hex escape takes in every hex
    // digit that follows, and the "2" would join it.
    const Refused cases[] = {
        {"\x1b[2J\x07", "unknown command \"\\x1b[2J\\x07\""},
        {"key \x1b[31m", "unknown key \"\\x1b[31m\""},
        {"wait \x1b]0;owned\x07", "not \"\\x1b]0;owned\\x07\""},
        {"move 1\x08 2", "not \"1\\x08\""},
        {"down \x1b[H", "unknown button \"\\x1b[H\""},
        {"clock 1\x1b:00:00", "not \"1\\x1b:00:00\""},
        {"wheel -\x1b[A", "not \"-\\x1b[A\""},
        {"wait 1 \x9b"
         "2J",
         "\"\\x9b"
         "2J\" is too much"},  // a byte that is not UTF-8
    };
    ExpectRefused(cases);
}

TEST(ScriptParse, NulInTypedTextIsRefused) {
    script::Script s;
    int line = 0;
    std::string err;
    // The length 8 is given because the view would otherwise end at the NUL and hold just "type
    // a", which is a valid script.
    EXPECT_FALSE(script::ParseScript(std::string_view("type a\0b", 8), s, line, err));
    EXPECT_NE(err.find("character 0"), std::string::npos) << err;
}

TEST(ScriptParse, OversizedScriptIsRefusedWithoutALine) {
    // One long comment line: apart from its size nothing in it is a fault, so the refusal can come
    // from the limit alone. It is one byte over.
    std::string big(script::MaxScriptBytes + 1, '#');
    script::Script s;
    int line = -1;
    std::string err;
    EXPECT_FALSE(script::ParseScript(big, s, line, err));
    // The line was set to -1 before, so the parser itself must write the 0 that says no single
    // line is to blame.
    EXPECT_EQ(line, 0);
    EXPECT_NE(err.find("1 MiB"), std::string::npos);
}

TEST(ScriptParse, ArbitraryBytesNeverCrash) {
    // A cheap stand-in for fuzzing: every short byte string of a small
    // alphabet that mixes command words, digits, blanks and broken UTF-8.
    const std::string pieces[] = {"key ", "type ", "wait ", "clock ", "move ", "alt+", "9",  ":",
                                  " ",    "\n",    "#",     "\xC3",   "\xA9",  "\xFF", "\r", "shot "};
    // The list starts with the empty string, and each round appends every piece to every text so
    // far. With 16 pieces the count grows 17-fold a round: 1, 17, 289, 4,913. Short texts come up
    // more than once, which does no harm.
    std::vector<std::string> texts{""};
    for (int depth = 0; depth < 3; ++depth) {
        // The new texts are gathered apart, because growing the vector while the loop walks it
        // would invalidate the loop's iterators.
        std::vector<std::string> next;
        for (const std::string& t : texts)
            for (const std::string& p : pieces) next.push_back(t + p);
        texts.insert(texts.end(), next.begin(), next.end());
    }
    for (const std::string& t : texts) {
        script::Script s;
        int line = 0;
        std::string err;
        // Either outcome is fine for such input; what is asked is that the call returns and that a
        // refusal gives a reason.
        if (!script::ParseScript(t, s, line, err)) {
            EXPECT_FALSE(err.empty()) << "input: \"" << t << "\"";
        }
    }
}

TEST(ScriptParse, Utf8DecodingAndAltCodes) {
    struct Case {
        const char* bytes;
        bool ok;
        char32_t cp;
    } cases[] = {
        {"A", true, 'A'},
        {"\xC3\xA9", true, 0xE9},
        {"\xE2\x94\x80", true, 0x2500},
        {"\xF0\x9F\x98\x80", true, 0x1F600},
        {"\x80", false, 0},
        {"\xC3", false, 0},
        {"\xF4\x90\x80\x80", false, 0},  // beyond U+10FFFF
        {"\xE0\x80\xAF", false, 0},      // overlong
    };
    // On success the position moves past the whole character, 3 for the bytes E2 94 80. On failure
    // it stays at 0 and the code point is 0, so a caller must look at the result and not wait for
    // the position to move.
    for (const Case& c : cases) {
        size_t pos = 0;
        char32_t cp = 0;
        EXPECT_EQ(cp437::DecodeUtf8(c.bytes, pos, cp), c.ok) << "bytes: " << c.bytes;
        EXPECT_EQ(cp, c.cp) << "bytes: " << c.bytes;
        EXPECT_EQ(pos, c.ok ? std::string_view(c.bytes).size() : 0u) << "bytes: " << c.bytes;
    }
    // Letters give the same code in either case. The digits run from 1 to 9 and then 0, so with
    // alt+1 at 120 in the table above, 9 is 128 and 0 is 129. A result of 0 means there is no such
    // Alt key.
    EXPECT_EQ(bios::AltScanCode('r'), 19);
    EXPECT_EQ(bios::AltScanCode('R'), 19);
    EXPECT_EQ(bios::AltScanCode('9'), 128);
    EXPECT_EQ(bios::AltScanCode('-'), 0);
    EXPECT_EQ(bios::AltScanCode('\0'), 0);
}

}  // namespace
