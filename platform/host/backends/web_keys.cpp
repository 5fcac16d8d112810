// The page's keys as BIOS keys, by the names the browser gives them
// (KeyboardEvent.key, and .code for Alt hot keys on layouts where Alt
// changes the character). The results are the window's: the PC's scan
// codes and Alt rows of scancodes.h, text through code page 437.
#include <array>
#include <string>
#include <vector>

#include "platform/host/backends/web.h"
#include "platform/pc/internal.h"
#include "platform/pc/scancodes.h"

namespace display::web {

namespace {

struct NamedKey {
    std::string_view name;
    BiosKey key;
};

constexpr std::array<NamedKey, 14> NamedKeys{{
    {"Enter", KeyEnter},
    {"Escape", KeyEsc},
    {"Backspace", KeyBackspace},
    {"Tab", KeyTab},
    {"Home", Extended(bios::ScanHome)},
    {"ArrowUp", Extended(bios::ScanUp)},
    {"PageUp", Extended(bios::ScanPgUp)},
    {"ArrowLeft", Extended(bios::ScanLeft)},
    {"ArrowRight", Extended(bios::ScanRight)},
    {"End", Extended(bios::ScanEnd)},
    {"ArrowDown", Extended(bios::ScanDown)},
    {"PageDown", Extended(bios::ScanPgDn)},
    {"Insert", Extended(bios::ScanInsert)},
    {"Delete", Extended(bios::ScanDelete)},
}};

bool LetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The letter or digit of an Alt press: the character when it is one, else
// the key's place ("KeyQ", "Digit1"); 0 for any other key.
char AltLetter(std::string_view key, std::string_view code) {
    if (key.size() == 1 && LetterOrDigit(key[0])) return key[0];
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    return 0;
}

}  // namespace

bool KeyFromBrowser(std::string_view key, std::string_view code, uint16_t mods, BiosKey& out) {
    if (mods & ModAlt) {  // Alt never types text
        char c = AltLetter(key, code);
        if (!c) return false;
        out = Extended(bios::AltScanCode(c));
        return true;
    }
    if (key == "Tab" && (mods & ModShift)) {
        out = Extended(bios::ScanShiftTab);
        return true;
    }
    for (const NamedKey& k : NamedKeys)
        if (k.name == key) {
            out = k.key;
            return true;
        }
    if (mods & ModCtrl) return false;  // Ctrl combinations give nothing
    // A character: exactly one, which code page 437 types (32 to 255).
    size_t pos = 0;
    char32_t cp = 0;
    if (!cp437::DecodeUtf8(key, pos, cp) || pos != key.size()) return false;
    std::vector<BiosKey> typed = KeysFromText(key);
    if (typed.size() != 1) return false;
    out = typed[0];
    return true;
}

bool KeepFromBrowser(std::string_view key, std::string_view code, uint16_t mods) {
    BiosKey k{};
    return (mods & ModAlt) || KeyFromBrowser(key, code, mods, k);
}

// The candidates are the named keys and the characters of code page 437 (1
// to 255; 0 is a space, as 32 is): no other key gives a BIOS key without Alt.
std::vector<std::string> KeptKeys(bool ctrl) {
    const uint16_t mods = ctrl ? ModCtrl : 0;
    std::vector<std::string> out;
    for (const NamedKey& k : NamedKeys)
        if (KeepFromBrowser(k.name, "", mods)) out.emplace_back(k.name);
    for (int c = 1; c < 256; ++c) {
        std::string key;
        cp437::AppendUtf8(key, static_cast<uint8_t>(c));
        if (KeepFromBrowser(key, "", mods)) out.push_back(key);
    }
    return out;
}

}  // namespace display::web
