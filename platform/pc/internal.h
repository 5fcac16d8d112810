// What the platform's rooms share: the check macro, the clock, and code
// page 437 with the one UTF-8 decoder. The PC's own pieces, the DOS drives
// and the host include it; the host side of the devices is
// platform/pc/host_side.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A fault that cannot happen in a sound program: names file, line and
// expression on standard error, restores the terminal and ends with code 1.
// On in every build.
#define FD_CHECK(cond, why) ((cond) ? (void)0 : ::sys::CheckFailed(__FILE__, __LINE__, #cond, why))

namespace clk {

constexpr int FramesPerSecond = 70;
constexpr uint32_t MillisPerDay = 86400000;
constexpr uint32_t VirtualStartMillis = 12 * 3600 * 1000;  // the virtual clock starts at 12:00:00

// The one clock behind the tick counter and the DOS time of day: the host's
// local time, or a virtual clock that moves only with AdvanceFrame.
void UseVirtualClock(bool on);
bool IsVirtual();
// Milliseconds since midnight, 0..86,399,999.
uint32_t MillisOfDay();
// Virtual clock: one frame (1/70 s) passes.
void AdvanceFrame();
// Virtual clock: sets the time of day.
void SetTimeOfDay(uint32_t millis);

}  // namespace clk

namespace sys {

// Ends the program at once (exit code 1, or ExitFailure for a picker) after
// a broken internal rule: no hooks run, only the terminal is restored. Use
// FD_CHECK.
[[noreturn]] void CheckFailed(const char* file, int line, const char* expr, const char* why);

// The heap hands the run-time its count of blocks in use; a normal end with
// blocks still in use says so on standard error.
void WatchHeapBlocks(const int32_t* blocksInUse);

}  // namespace sys

namespace cp437 {

// The one UTF-8 decoder: one character at s[pos]. True with cp set and pos
// moved past it. False when the bytes there are not UTF-8 (a byte that
// starts no sequence, a sequence cut short, an overlong form, a surrogate,
// a value beyond U+10FFFF): pos and cp are unchanged, and bad (if given)
// is the length of the faulty sequence, its lead byte and the continuation
// bytes read before the fault, at least 1.
inline bool DecodeUtf8(std::string_view s, size_t& pos, char32_t& cp, size_t* bad = nullptr) {
    if (pos >= s.size()) {
        if (bad) *bad = 0;
        return false;
    }
    auto lead = static_cast<uint8_t>(s[pos]);
    if (lead < 0x80) {
        cp = lead;
        ++pos;
        return true;
    }
    int extra = lead >= 0xC2 && lead <= 0xDF   ? 1
                : lead >= 0xE0 && lead <= 0xEF ? 2
                : lead >= 0xF0 && lead <= 0xF4 ? 3
                                               : 0;
    size_t len = 1;  // bytes of the sequence read so far
    char32_t v = lead & (0x3F >> extra);
    bool ok = extra > 0;
    while (ok && len <= static_cast<size_t>(extra)) {
        if (pos + len >= s.size() || (static_cast<uint8_t>(s[pos + len]) & 0xC0) != 0x80) {
            ok = false;
        } else {
            v = (v << 6) | (static_cast<uint8_t>(s[pos + len]) & 0x3F);
            ++len;
        }
    }
    constexpr char32_t Least[4] = {0, 0x80, 0x800, 0x10000};
    if (ok && (v < Least[extra] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))) ok = false;
    if (!ok) {
        if (bad) *bad = len;
        return false;
    }
    cp = v;
    pos += len;
    return true;
}

// Code page 437 to Unicode: 0..31 and 127 are their graphic characters
// (27 is U+2190 LEFTWARDS ARROW, 127 is U+2302 HOUSE), 0 is a space.
char32_t ToUnicode(uint8_t c);
// Unicode to code page 437: -1 when the character has no code. Control
// characters 1..31 map to themselves.
int FromUnicode(char32_t u);
// The key a character of typed text gives, 32..255; -1 when it gives none:
// no code, a code below 32 (Enter, Esc, Backspace, Tab ... come only from
// key presses), or a control character (U+0000..U+001F, U+007F). So U+266A,
// the glyph of 13, never types Enter. The one rule for the window's text,
// the terminal's characters and a script's key and type.
int TypedCode(char32_t u);
// The one UTF-8 encoder: appends the form of one character (below
// U+110000, no surrogate).
void AppendCodePoint(std::string& out, char32_t u);
// Appends the UTF-8 form of one code page 437 byte.
void AppendUtf8(std::string& out, uint8_t c);
// Decodes UTF-8 into code page 437; characters without a code and bytes
// that are not UTF-8 become '?'. False when anything was replaced.
bool FromUtf8(std::string_view in, std::string& out);
// Text from outside made safe to quote in a message on a terminal: control
// characters (below 32, 127, and U+0080..U+009F) and bytes that are not
// UTF-8 become \xNN, one escape a byte; everything else is kept.
std::string EscapeControls(std::string_view in);

}  // namespace cp437
