// Fuzzer of the headless script parser: any text either parses into steps
// whose every field is in its documented range, or fails with one error on
// a real line; parsing is deterministic and CR LF line ends change nothing.
// Also checks the parser's UTF-8 decoder against the table of well-formed
// byte sequences.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/script/script.h"
#include "platform/pc/internal.h"

namespace {

void Fail(const char* what, int line = 0) {
    std::fprintf(stderr, "script fuzz: %s (line %d)\n", what, line);
    std::abort();
}

// Prints the condition's own source text as the message and aborts through Fail, so unlike assert
// it still works in a build with NDEBUG.
#define EXPECT(cond, line) ((cond) ? (void)0 : Fail(#cond, line))

// Length of the well-formed UTF-8 sequence at s[pos], 0 when there is none
// (Unicode's table of well-formed byte sequences, row by row).
size_t WellFormedLength(std::string_view s, size_t pos) {
    // Past the end this gives 0x100, which lies in no byte range below, so a cut-off sequence
    // fails without length checks: E2 82 at the end of the text has b2 = 0x100 and yields 0.
    auto at = [&](size_t i) { return pos + i < s.size() ? static_cast<uint8_t>(s[pos + i]) : 0x100u; };
    auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
    unsigned b0 = at(0), b1 = at(1), b2 = at(2), b3 = at(3);
    if (b0 <= 0x7F) return 1;
    if (in(b0, 0xC2, 0xDF)) return in(b1, 0x80, 0xBF) ? 2 : 0;
    // The narrower second-byte ranges here and below keep out overlong forms (after E0 and F0),
    // surrogates (after ED) and values above U+10FFFF (after F4): F4 90 80 80 would be 0x110000.
    if (b0 == 0xE0) return in(b1, 0xA0, 0xBF) && in(b2, 0x80, 0xBF) ? 3 : 0;
    if (in(b0, 0xE1, 0xEC) || in(b0, 0xEE, 0xEF)) return in(b1, 0x80, 0xBF) && in(b2, 0x80, 0xBF) ? 3 : 0;
    if (b0 == 0xED) return in(b1, 0x80, 0x9F) && in(b2, 0x80, 0xBF) ? 3 : 0;
    if (b0 == 0xF0) return in(b1, 0x90, 0xBF) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF) ? 4 : 0;
    if (in(b0, 0xF1, 0xF3)) return in(b1, 0x80, 0xBF) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF) ? 4 : 0;
    if (b0 == 0xF4) return in(b1, 0x80, 0x8F) && in(b2, 0x80, 0xBF) && in(b3, 0x80, 0xBF) ? 4 : 0;
    // Reached by lead bytes 80 to C1 and F5 to FF, which start no sequence.
    return 0;
}

void CheckDecoder(std::string_view text) {
    // Steps by one byte, not by one sequence, so the decoder is also started on continuation
    // bytes, which it must refuse. Failures here report the byte position in place of a line.
    for (size_t pos = 0; pos < text.size() && pos < 4096; ++pos) {
        size_t p = pos;
        char32_t cp = 0;
        bool ok = cp437::DecodeUtf8(text, p, cp);
        size_t want = WellFormedLength(text, pos);
        EXPECT(ok == (want != 0), static_cast<int>(pos));
        // A refused sequence must leave the position untouched; an accepted one moves it by
        // exactly its length.
        EXPECT(ok ? p == pos + want : p == pos, static_cast<int>(pos));
        if (ok) EXPECT(cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF), static_cast<int>(pos));
    }
}

// A final line feed opens no further line: "a\nb" and "a\nb\n" both count 2, and empty text counts
// 0.
int CountLines(std::string_view text) {
    int n = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        ++n;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return n;
}

void CheckSteps(const script::Script& s, int lines) {
    int last = 1;
    for (const script::Step& st : s.steps) {
        // Steps must come in text order; several may share a line, so equal numbers pass.
        EXPECT(st.line >= last && st.line <= lines, st.line);
        last = st.line;
        switch (st.op) {
            case script::Op::Frames:
                EXPECT(st.a >= 1 && st.a <= script::MaxWaitFrames, st.line);
                break;
            case script::Op::Move:
                EXPECT(st.a >= 0 && st.a <= 638 && st.a % 2 == 0 && st.b >= 0 && st.b <= 199, st.line);
                break;
            case script::Op::Down:
            case script::Op::Up:
                EXPECT(st.a >= 0 && st.a <= 2, st.line);
                break;
            case script::Op::Key:
                // With both values in 0 to 255, the OR is zero only when both are zero, the one
                // pair refused.
                EXPECT(st.a >= 0 && st.a <= 255 && st.b >= 0 && st.b <= 255 && (st.a | st.b) != 0, st.line);
                break;
            case script::Op::Shot:
            case script::Op::View:
            case script::Op::Await: {
                // Must stay ahead of the lookup below, which has no bounds check of its own.
                EXPECT(st.a >= 0 && static_cast<size_t>(st.a) < s.files.size(), st.line);
                const std::string& f = s.files[static_cast<size_t>(st.a)];
                // The empty test comes first because front() and back() are undefined on an empty
                // string.
                EXPECT(!f.empty() && f.front() != ' ' && f.back() != ' ' && f.find('\n') == std::string::npos,
                       st.line);
                break;
            }
            case script::Op::Clock:
                // The largest value that passes is 86399000.
                EXPECT(st.a >= 0 && st.a < 86400000 && st.a % 1000 == 0, st.line);
                break;
            case script::Op::Wheel:
                EXPECT(st.a != 0 && st.a >= -script::MaxWheelNotches && st.a <= script::MaxWheelNotches,
                       st.line);
                break;
            default:
                Fail("unknown step", st.line);
        }
    }
}

bool SameSteps(const script::Script& a, const script::Script& b) {
    // Equal step counts make the indexing of b below valid; the file lists are compared because
    // some steps hold only an index into them.
    if (a.steps.size() != b.steps.size() || a.files != b.files) return false;
    for (size_t i = 0; i < a.steps.size(); ++i) {
        const script::Step &x = a.steps[i], &y = b.steps[i];
        if (x.op != y.op || x.a != y.a || x.b != y.b || x.line != y.line) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckDecoder(text);

    script::Script s;
    // Starts at a value the checks below refuse on either outcome, so the parser has to set it: 0
    // on success, a real line on failure.
    int errLine = -1;
    std::string err;
    bool ok = script::ParseScript(text, s, errLine, err);
    if (ok) {
        EXPECT(errLine == 0, 0);
        CheckSteps(s, CountLines(text));
    } else {
        EXPECT(!err.empty() && s.steps.empty() && s.files.empty(), errLine);
        // Empty text has no line to blame, so it has to parse.
        EXPECT(errLine >= 1 && errLine <= CountLines(text), errLine);
    }

    // The same text again gives the same answer.
    script::Script again;
    int line2 = -1;
    std::string err2;
    // The call stands first because && runs left to right: line2 and err2 are filled before they
    // are compared.
    EXPECT(script::ParseScript(text, again, line2, err2) == ok && line2 == errLine && err2 == err, errLine);
    if (ok) EXPECT(SameSteps(s, again), 0);

    // CR LF line ends read like LF.
    if (text.find('\r') == std::string_view::npos && size < 65536) {
        std::string crlf;
        // The text has no CR of its own here, so each LF becomes exactly one CR LF and line
        // numbers stay comparable.
        for (char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        script::Script viaCrlf;
        int line3 = -1;
        std::string err3;
        bool ok3 = script::ParseScript(crlf, viaCrlf, line3, err3);
        EXPECT(ok3 == ok && line3 == errLine, errLine);
        // A CR left on the end of a file name would show up here, as the file lists are compared
        // too.
        if (ok) EXPECT(SameSteps(s, viaCrlf), 0);
    }
    return 0;
}
