// Typed text and terminal bytes as BIOS keys: the key record that the
// window, the page, the terminal and the script hand the BIOS buffer. Pure
// functions; the scan codes are those of the PC keyboard. Only the host's
// rooms (and their tests) include this header.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pc/scancodes.h"

namespace display {

struct BiosKey {
    uint8_t ch;    // character; 0 for an extended key
    uint8_t scan;  // scan code
};
// The keys that come with a character, and the extended keys.
constexpr BiosKey KeyEnter{13, bios::ScanEnter};
constexpr BiosKey KeyEsc{27, bios::ScanEsc};
constexpr BiosKey KeyBackspace{8, bios::ScanBackspace};
constexpr BiosKey KeyTab{9, bios::ScanTab};
constexpr BiosKey Extended(uint8_t scan) {
    return {0, scan};
}
// Typed text (UTF-8) as BIOS keys; characters without a code page 437 code
// are skipped.
std::vector<BiosKey> KeysFromText(std::string_view utf8);
// Bytes read from a terminal (a whole read at a time) as BIOS keys: text,
// Enter, Esc, Backspace, Tab and the ANSI cursor sequences.
std::vector<BiosKey> KeysFromTerminal(std::string_view bytes);

}  // namespace display
