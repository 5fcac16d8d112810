// Translation tables of the display: typed text and terminal bytes to BIOS
// keys. Pure functions; the scan
// codes are those of the PC keyboard. The window's own key table (SDL's key
// codes) lives in window.cpp.
#include "platform/host/input/keys.h"

#include <array>

#include "platform/pc/internal.h"
#include "platform/pc/scancodes.h"

namespace display {

namespace {

// [SECTION] Terminal sequences

// ANSI sequences ESC [ params final (or ESC O final): by the final byte,
// and for '~' by the first parameter.
struct SeqKey {
    int code;
    BiosKey key;
};
constexpr std::array<SeqKey, 7> FinalKeys{{
    {'A', Extended(bios::ScanUp)},
    {'B', Extended(bios::ScanDown)},
    {'C', Extended(bios::ScanRight)},
    {'D', Extended(bios::ScanLeft)},
    {'H', Extended(bios::ScanHome)},
    {'F', Extended(bios::ScanEnd)},
    {'Z', Extended(bios::ScanShiftTab)},
}};
constexpr std::array<SeqKey, 8> TildeKeys{{
    {1, Extended(bios::ScanHome)},
    {7, Extended(bios::ScanHome)},
    {2, Extended(bios::ScanInsert)},
    {3, Extended(bios::ScanDelete)},
    {4, Extended(bios::ScanEnd)},
    {8, Extended(bios::ScanEnd)},
    {5, Extended(bios::ScanPgUp)},
    {6, Extended(bios::ScanPgDn)},
}};

bool CsiKey(std::string_view params, char final, BiosKey& key) {
    int code = final;
    const SeqKey* first = FinalKeys.begin();
    const SeqKey* last = FinalKeys.end();
    if (final == '~') {
        code = 0;
        for (char c : params) {
            if (c == ';') break;
            if (c < '0' || c > '9' || code > 100) return false;
            code = code * 10 + (c - '0');
        }
        first = TildeKeys.begin();
        last = TildeKeys.end();
    }
    for (const SeqKey* k = first; k != last; ++k)
        if (k->code == code) {
            key = k->key;
            return true;
        }
    return false;
}

// An escape sequence starting at bytes[i] (an ESC); moves i past it.
void TakeEscape(std::string_view bytes, size_t& i, std::vector<BiosKey>& out) {
    ++i;
    if (i >= bytes.size() || bytes[i] == 0x1B) {  // a lone Esc
        out.push_back(KeyEsc);
        return;
    }
    char c = bytes[i];
    if (c == '[' || c == 'O') {
        size_t start = ++i;
        while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
        if (i >= bytes.size()) return;  // cut short: dropped
        BiosKey k{};
        if (CsiKey(bytes.substr(start, i - start), bytes[i], k)) out.push_back(k);
        ++i;
        return;
    }
    uint8_t alt = bios::AltScanCode(c);  // ESC x: Alt+x in most terminals
    if (alt) {
        out.push_back(Extended(alt));
        ++i;
    } else {
        out.push_back(KeyEsc);
    }
}

}  // namespace

// [SECTION] Typed text and terminal bytes

std::vector<BiosKey> KeysFromText(std::string_view utf8) {
    std::vector<BiosKey> out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        if (!cp437::DecodeUtf8(utf8, pos, cp)) {
            ++pos;  // not UTF-8: skip the byte
            continue;
        }
        int c = cp437::TypedCode(cp);
        if (c > 0) out.push_back({static_cast<uint8_t>(c), 0});
    }
    return out;
}

std::vector<BiosKey> KeysFromTerminal(std::string_view bytes) {
    std::vector<BiosKey> out;
    size_t i = 0;
    while (i < bytes.size()) {
        uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (b == 0x1B) {
            TakeEscape(bytes, i, out);
            continue;
        }
        if (b == '\r' || b == '\n') {
            out.push_back(KeyEnter);
            i += (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (b == 0x7F || b == 0x08) out.push_back(KeyBackspace);
        if (b == 0x09) out.push_back(KeyTab);
        if (b < 0x80) {
            if (cp437::TypedCode(b) > 0) out.push_back({b, 0});
            ++i;
            continue;
        }
        size_t start = i;
        char32_t cp = 0;
        if (!cp437::DecodeUtf8(bytes, i, cp)) {
            i = start + 1;
            continue;
        }
        int c = cp437::TypedCode(cp);
        if (c > 0) out.push_back({static_cast<uint8_t>(c), 0});
    }
    return out;
}

}  // namespace display
