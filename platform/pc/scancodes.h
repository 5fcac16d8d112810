// The scan codes of the PC keyboard as the BIOS keyboard services give
// them: the keys that come with a character (Enter, Esc ...) and the
// extended keys that come as character 0 and then the scan code (the
// cursor and page keys, Ctrl+Home and Ctrl+End, Shift-Tab, Alt with a
// letter or digit). The one table for
// the toolkit, the window, the terminal, the script and the tests.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace bios {

// Keys with a character.
constexpr uint8_t ScanEsc = 0x01;        // character 27
constexpr uint8_t ScanBackspace = 0x0E;  // character 8
constexpr uint8_t ScanTab = 0x0F;        // character 9
constexpr uint8_t ScanEnter = 0x1C;      // character 13, also the keypad's Enter
constexpr uint8_t ScanSpace = 0x39;      // character 32

// Extended keys: character 0.
constexpr uint8_t ScanShiftTab = 0x0F;
constexpr uint8_t ScanHome = 0x47;
constexpr uint8_t ScanUp = 0x48;
constexpr uint8_t ScanPgUp = 0x49;
constexpr uint8_t ScanLeft = 0x4B;
constexpr uint8_t ScanRight = 0x4D;
constexpr uint8_t ScanEnd = 0x4F;
constexpr uint8_t ScanDown = 0x50;
constexpr uint8_t ScanPgDn = 0x51;
constexpr uint8_t ScanInsert = 0x52;
constexpr uint8_t ScanDelete = 0x53;
constexpr uint8_t ScanCtrlEnd = 0x75;
constexpr uint8_t ScanCtrlHome = 0x77;

// Alt with a letter or digit: the rows of the keyboard, each with the scan
// code of its first key (Alt+digit has codes of its own, from 120).
struct AltRow {
    std::string_view keys;
    uint8_t firstScan;
};
constexpr std::array<AltRow, 4> AltRows{{
    {"qwertyuiop", 0x10},
    {"asdfghjkl", 0x1E},
    {"zxcvbnm", 0x2C},
    {"1234567890", 0x78},
}};

// The Alt scan code of a letter (either case) or digit; 0 for anything else.
constexpr uint8_t AltScanCode(char c) {
    char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (const AltRow& row : AltRows) {
        size_t i = row.keys.find(lower);
        if (i != std::string_view::npos) return static_cast<uint8_t>(row.firstScan + i);
    }
    return 0;
}

}  // namespace bios
