// Quoting for the journal and cutting on character boundaries.
#include "portal/text.h"

namespace portal {

std::string Shown(std::string_view input) {
    constexpr size_t Shown = 160;
    std::string out = "\"";
    for (size_t i = 0; i < input.size() && i < Shown; ++i) {
        unsigned char c = static_cast<unsigned char>(input[i]);
        if (c < 32 || c == 127 || c == '\\' || c == '"') {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    if (input.size() > Shown) out += "... (" + std::to_string(input.size()) + " bytes)";
    return out;
}

std::string CutUtf8(std::string_view text, size_t max) {
    if (text.size() <= max) return std::string(text);
    size_t n = max;
    // Back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n));
}

}  // namespace portal
