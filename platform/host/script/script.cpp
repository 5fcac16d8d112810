// The script parser: text in, steps out. Command words and key names are
// matched in any letter case; numbers are decimal and bounded; text and file
// names are taken verbatim. Relies on the code page 437 table of the console.
#include "platform/host/script/script.h"

#include <array>

#include "platform/pc/internal.h"
#include "platform/pc/scancodes.h"

namespace script {

namespace {

// [SECTION] Tables

struct NamedKey {
    std::string_view name;
    // The two bytes are pushed together as one key; where ch is 0, the scan code alone tells the
    // key.
    uint8_t ch, scan;
};
// Two readers walk this table in order. Key looks a word up by name, and CharKey looks for the
// first entry with a given ch to suggest a key name, so esc, standing before its synonym escape,
// is the name offered for code 27. The array size is written out, so an added entry does not
// compile until the 19 is raised.
constexpr std::array<NamedKey, 19> NamedKeys{{
    {"space", 32, bios::ScanSpace},
    {"enter", 13, bios::ScanEnter},
    {"esc", 27, bios::ScanEsc},
    {"tab", 9, bios::ScanTab},
    {"backspace", 8, bios::ScanBackspace},
    {"delete", 0, bios::ScanDelete},
    {"insert", 0, bios::ScanInsert},
    {"home", 0, bios::ScanHome},
    {"end", 0, bios::ScanEnd},
    {"left", 0, bios::ScanLeft},
    {"right", 0, bios::ScanRight},
    {"up", 0, bios::ScanUp},
    {"down", 0, bios::ScanDown},
    {"shift+tab", 0, bios::ScanShiftTab},
    {"pgup", 0, bios::ScanPgUp},
    {"pgdn", 0, bios::ScanPgDn},
    {"ctrl+home", 0, bios::ScanCtrlHome},
    {"ctrl+end", 0, bios::ScanCtrlEnd},
    {"escape", 27, bios::ScanEsc},
}};

// The position in this array is the button number that Button stores in the step, so the order
// must stay as Op::Down describes it.
constexpr std::array<std::string_view, 3> ButtonNames{"left", "right", "middle"};

// The largest coordinates a script may write. Position repeats both numbers in its messages as
// plain text, so they have to be changed together.
constexpr int32_t MaxX = 319, MaxY = 199;

// [SECTION] Small text helpers

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only the ASCII letters are folded, without regard to the locale; bytes of multi-byte UTF-8
// characters pass through unchanged.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameWord(std::string_view a, std::string_view b) {
    // Equal lengths are a precondition of the loop, which indexes b with positions of a.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string_view TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    // The result is a view into the caller's text, not a copy. For a string of blanks i equals the
    // size, and substr then gives an empty view.
    return s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

// Splits off the first blank-separated word; rest starts at the blank.
std::string_view TakeWord(std::string_view& s) {
    s = TrimLeft(s);
    size_t i = 0;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    std::string_view w = s.substr(0, i);
    // s moves on, so repeated calls deliver one word after another, and an empty word means that
    // none is left. The blank behind the word is kept because Type checks for it.
    s = s.substr(i);
    return w;
}

// A decimal number in 0..max; false for anything else (signs, overflow).
bool ParseNumber(std::string_view w, int32_t max, int32_t& v) {
    // Ten digits give at most 9999999999, which the 64-bit n holds, so the sum cannot overflow
    // before it is compared with max. Leading zeros count towards the length.
    if (w.empty() || w.size() > 10) return false;
    int64_t n = 0;
    for (char c : w) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    // v is written only on success, so a refused word leaves the caller's value as it was.
    if (n > max) return false;
    v = static_cast<int32_t>(n);
    return true;
}

// [SECTION] The parser of one line

struct LineParser {
    // A parser lives for one line, but out and err belong to the caller of ParseScript, so the
    // steps of successive lines gather in the same Script.
    Script& out;
    int32_t line;
    std::string& err;

    // The message quotes the script's own text: its control bytes are
    // shown escaped, so a line holding an escape sequence cannot reach the
    // terminal as one.
    bool Fail(const std::string& msg) {
        err = cp437::EscapeControls(msg);
        return false;
    }
    void Add(Op op, int32_t a = 0, int32_t b = 0) { out.steps.push_back(Step{op, a, b, line}); }

    bool NoMore(std::string_view rest, std::string_view cmd) {
        if (TrimLeft(rest).empty()) return true;
        return Fail(std::string(cmd) + " takes no more than that: \"" +
                    std::string(TrimRight(TrimLeft(rest))) + "\" is too much");
    }

    bool Position(std::string_view& rest, std::string_view cmd, int32_t& x, int32_t& y) {
        // The two declarations are evaluated in order, so the first word is X. The values come
        // back in script units; it is the callers that double x for the step.
        std::string_view wx = TakeWord(rest), wy = TakeWord(rest);
        if (wx.empty() || wy.empty()) return Fail(std::string(cmd) + " needs X and Y");
        if (!ParseNumber(wx, MaxX, x))
            return Fail("X must be a number from 0 to 319, not \"" + std::string(wx) + "\"");
        if (!ParseNumber(wy, MaxY, y))
            return Fail("Y must be a number from 0 to 199, not \"" + std::string(wy) + "\"");
        return NoMore(rest, cmd);
    }

    void Click(int32_t x, int32_t y) {
        // Steps hold x in driver units, twice the script's: 319 becomes 638, while y stays as it
        // is.
        Add(Op::Move, x * 2, y);
        Add(Op::Down, 0);
        // The player runs steps without a pause until one lets frames pass. This wait puts press
        // and release into different frames, and the one after the release separates the click
        // from what follows.
        Add(Op::Frames, 1);
        Add(Op::Up, 0);
        Add(Op::Frames, 1);
    }

    bool Button(std::string_view rest, Op op, std::string_view cmd) {
        std::string_view w = TakeWord(rest);
        int32_t b = 0;
        if (!w.empty()) {
            // A command without a word means the left button, 0. Once a word is there, -1 stands
            // for "no match" until a name fits.
            b = -1;
            for (size_t i = 0; i < ButtonNames.size(); ++i)
                if (SameWord(w, ButtonNames[i])) b = static_cast<int32_t>(i);
            if (b < 0) return Fail("unknown button \"" + std::string(w) + "\" (left, right or middle)");
        }
        if (!NoMore(rest, cmd)) return false;
        Add(op, b);
        return true;
    }

    // One character of text as a key: only codes 32 to 255. Code 0 would
    // start an extended key; codes below 32 are Enter, Esc and the like,
    // which come only from their key names, so a typed U+266A is refused
    // rather than pressing Enter.
    bool CharKey(char32_t cp, std::string_view shown) {
        int c = cp == 0 ? 0 : cp437::FromUnicode(cp);
        if (c == 0) return Fail("character 0 cannot be typed");
        if (c < 0) return Fail("\"" + std::string(shown) + "\" has no code page 437 character");
        // Reached only with a code above 0. The refusal first tells a character that is itself a
        // control code from one that merely maps to such a code, then adds the key name if the
        // table has one. For U+266A, c is 13 and the hint reads "write key enter".
        if (cp437::TypedCode(cp) < 0) {
            std::string why = cp < 0x20 || cp == 0x7F
                                  ? "\"" + std::string(shown) + "\" is a control character"
                                  : "\"" + std::string(shown) + "\" is code " + std::to_string(c) +
                                        " in code page 437, a control key";
            why += ": text types only codes 32 to 255";
            for (const NamedKey& k : NamedKeys)
                if (k.ch == c && k.scan != 0) {
                    why += "; for the key, write key " + std::string(k.name);
                    break;
                }
            return Fail(why);
        }
        Add(Op::Key, c, 0);
        // Each typed character takes a frame of its own, so a text of five characters lasts five
        // frames.
        Add(Op::Frames, 1);
        return true;
    }

    bool Key(std::string_view rest) {
        std::string_view w = TakeWord(rest);
        if (w.empty()) return Fail("key needs a key: a character, a key name or alt+L");
        if (!NoMore(rest, "key")) return false;
        // Names are tried first, then alt+, then a single character. No name is one character
        // long, so a plain letter always gets past this loop.
        for (const NamedKey& k : NamedKeys)
            if (SameWord(w, k.name)) {
                Add(Op::Key, k.ch, k.scan);
                Add(Op::Frames, 1);
                return true;
            }
        // Exactly one byte may follow alt+. A longer word such as alt+ab falls through to the
        // character test and ends as an unknown key.
        if (w.size() == 5 && SameWord(w.substr(0, 4), "alt+")) {
            uint8_t scan = bios::AltScanCode(w[4]);
            if (scan == 0)
                return Fail("alt+ takes a letter or a digit, not \"" + std::string(w.substr(4)) + "\"");
            Add(Op::Key, 0, scan);
            Add(Op::Frames, 1);
            return true;
        }
        size_t pos = 0;
        char32_t cp = 0;
        // The decoder moves pos past one character, and the word must end there: "ab" stops at 1
        // of 2 and is refused.
        if (cp437::DecodeUtf8(w, pos, cp) && pos == w.size()) return CharKey(cp, w);
        return Fail("unknown key \"" + std::string(w) + "\"");
    }

    bool Type(std::string_view rest) {
        // Only the one separating space is removed. Further spaces, and blanks at the end of the
        // line, are typed, so two spaces before "a" type a space and then a. With nothing after
        // the space no step is added.
        if (rest.empty() || rest[0] != ' ') return Fail("type needs a space and then the text to type");
        std::string_view text = rest.substr(1);
        size_t pos = 0;
        while (pos < text.size()) {
            size_t start = pos;
            char32_t cp = 0;
            if (!cp437::DecodeUtf8(text, pos, cp)) return Fail("the text is not valid UTF-8");
            if (!CharKey(cp, text.substr(start, pos - start))) return false;
        }
        return true;
    }

    bool File(std::string_view rest, Op op, std::string_view cmd) {
        // The name runs to the end of the line: blanks inside it are kept, those around it are
        // dropped.
        std::string_view name = TrimRight(TrimLeft(rest));
        if (name.empty()) return Fail(std::string(cmd) + " needs a file name");
        out.files.emplace_back(name);
        Add(op, static_cast<int32_t>(out.files.size() - 1));
        return true;
    }

    // wheel N: N notches towards the user (scrolling down), -N away from
    // the user; then one frame, as after a key.
    bool Wheel(std::string_view rest) {
        std::string_view w = TakeWord(rest);
        if (!NoMore(rest, "wheel")) return false;
        bool away = !w.empty() && w[0] == '-';
        int32_t n = 0;
        // ParseNumber takes no signs, so the minus is cut off first and put back when the step is
        // added. A lone "-" leaves an empty number and is refused, as are 0 and -0.
        if (!ParseNumber(away ? w.substr(1) : w, script::MaxWheelNotches, n) || n == 0)
            return Fail(
                "wheel needs a number of notches from 1 to 127 (towards the user, down) or -1 to "
                "-127 (away from the user, up), not \"" +
                std::string(w) + "\"");
        Add(Op::Wheel, away ? -n : n);
        Add(Op::Frames, 1);
        return true;
    }

    bool Clock(std::string_view rest) {
        std::string_view w = TakeWord(rest);
        if (!NoMore(rest, "clock")) return false;
        int32_t part[3] = {0, 0, 0};
        constexpr int32_t limit[3] = {23, 59, 59};
        size_t p = 0;
        for (int i = 0; i < 3; ++i) {
            size_t q = p;
            while (q < w.size() && w[q] != ':') ++q;
            std::string_view num = w.substr(p, q - p);
            // A missing part is caught here: the first two numbers must end at a colon, which also
            // keeps p within the word for the next substr. One-digit parts such as 1:2:3 are
            // accepted.
            if (num.size() > 2 || !ParseNumber(num, limit[i], part[i]) || (i < 2 && q == w.size()))
                return Fail("clock needs a time HH:MM:SS (00:00:00 to 23:59:59), not \"" + std::string(w) +
                            "\"");
            p = q + 1;
        }
        // When the third number ends the word, p is one past its size: 9 for the 8 characters of
        // 12:34:56. Anything smaller means that a further colon follows.
        if (p <= w.size()) return Fail("clock needs a time HH:MM:SS, not \"" + std::string(w) + "\"");
        // 12:34:56 gives 45296 seconds, stored as 45296000; the largest time, 86399000, fits an
        // int32_t.
        Add(Op::Clock, ((part[0] * 60 + part[1]) * 60 + part[2]) * 1000);
        return true;
    }

    bool Line(std::string_view text) {
        std::string_view rest = TrimLeft(text);
        // A # starts a comment only as the first character after blanks; later in a line it
        // belongs to the argument, so that it can be typed or be part of a file name.
        if (rest.empty() || rest[0] == '#') return true;
        std::string_view cmd = TakeWord(rest);
        int32_t x = 0, y = 0;
        if (SameWord(cmd, "wait")) {
            std::string_view w = TakeWord(rest);
            if (!ParseNumber(w, MaxWaitFrames, x))
                return Fail("wait needs a number of frames from 0 to 10000000, not \"" + std::string(w) +
                            "\"");
            if (!NoMore(rest, "wait")) return false;
            // wait 0 is checked like any other wait but makes no step.
            if (x > 0) Add(Op::Frames, x);
            return true;
        }
        if (SameWord(cmd, "move")) {
            if (!Position(rest, cmd, x, y)) return false;
            Add(Op::Move, x * 2, y);
            return true;
        }
        if (SameWord(cmd, "click") || SameWord(cmd, "dblclick")) {
            if (!Position(rest, cmd, x, y)) return false;
            Click(x, y);
            if (SameWord(cmd, "dblclick")) Click(x, y);
            return true;
        }
        if (SameWord(cmd, "down")) return Button(rest, Op::Down, "down");
        if (SameWord(cmd, "up")) return Button(rest, Op::Up, "up");
        if (SameWord(cmd, "key")) return Key(rest);
        if (SameWord(cmd, "type")) return Type(rest);
        if (SameWord(cmd, "shot")) return File(rest, Op::Shot, "shot");
        if (SameWord(cmd, "view")) return File(rest, Op::View, "view");
        if (SameWord(cmd, "clock")) return Clock(rest);
        if (SameWord(cmd, "await")) return File(rest, Op::Await, "await");
        if (SameWord(cmd, "wheel")) return Wheel(rest);
        return Fail("unknown command \"" + std::string(cmd) + "\"");
    }
};

}  // namespace

// [SECTION] Public

bool ParseScript(std::string_view text, Script& out, int& errLine, std::string& err) {
    out = Script{};
    errLine = 0;
    // errLine is still 0 here, which Load takes as "no line to name" in its message.
    if (text.size() > MaxScriptBytes) {
        err = "the script is larger than 1 MiB";
        return false;
    }
    int32_t line = 0;
    size_t start = 0;
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";  // editors on some systems write one
    if (text.substr(0, 3) == ByteOrderMark) start = 3;
    // A line feed at the very end does not open another, empty line, because start then equals the
    // size.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view one = text.substr(start, end - start);
        if (!one.empty() && one.back() == '\r') one.remove_suffix(1);  // a CR LF line end
        ++line;
        LineParser p{out, line, err};
        if (!p.Line(one)) {
            errLine = line;
            // Steps of the earlier lines are dropped as well, so a failed parse leaves no half
            // script to play.
            out = Script{};
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace script
