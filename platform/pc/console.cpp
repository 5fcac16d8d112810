// The text screen: code page 437 written to standard output (standard error
// while standard output carries --print's answer) as UTF-8, each code as its
// glyph (only CR and LF act), so no text can reach the terminal as a control
// sequence. Text attributes become ANSI colours on a terminal.
#include "platform/pc/console.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/pc/host_side.h"
#include "platform/pc/internal.h"

namespace con {

namespace {
uint8_t TextAttr = 0x07;   // attribute of what follows: background in bits 4..6, foreground 0..3
uint8_t ShownAttr = 0x07;  // attribute the terminal shows now
FILE* Out = stdout;        // where the text screen goes: stdout, or stderr under --print

// CGA colour numbers (blue, green, red bits) to ANSI colour numbers.
constexpr uint8_t AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Asked each time: standard output may be redirected while the program runs.
bool Tty() {
    return isatty(fileno(Out)) == 1;
}

void Emit(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), Out);
}

// Sends the colour change before the next visible text, on a terminal only.
void ApplyAttr() {
    if (ShownAttr == TextAttr || !Tty()) return;
    ShownAttr = TextAttr;
    if (TextAttr == 0x07) {
        Emit("\x1b[0m");
        return;
    }
    int fg = TextAttr & 0x0F, bg = (TextAttr >> 4) & 0x07;
    std::string sgr = "\x1b[0;";
    sgr += std::to_string((fg & 8 ? 90 : 30) + AnsiColour[fg & 7]);
    sgr += ';';
    sgr += std::to_string(40 + AnsiColour[bg]);
    sgr += 'm';
    Emit(sgr);
}
}  // namespace

void Write(std::string_view s) {
    if (s.empty()) return;
    ApplyAttr();
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        auto c = static_cast<uint8_t>(ch);
        if (c == '\r') {
            out += '\r';
        } else if (c == '\n') {
            // A terminal in raw mode no longer turns LF into CR LF itself.
            if (sys::TerminalIsRaw() && Tty()) out += '\r';
            out += '\n';
        } else {
            cp437::AppendUtf8(out, c);
        }
    }
    Emit(out);
}

void WriteInt(int64_t v) {
    Write(std::to_string(v));
}

void WriteLn() {
    Write("\n");
}

void SetTextAttr(uint8_t attr) {
    TextAttr = attr;
    // Back to plain at once, so that nothing after us is coloured.
    if (attr == 0x07) ApplyAttr();
}

void Flush() {
    std::fflush(Out);
}

void UseStandardError(bool on) {
    std::fflush(Out);
    Out = on ? stderr : stdout;
}

}  // namespace con
