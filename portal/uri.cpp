// Percent-encoding of host paths (RFC 3986): the path is bytes, not text,
// so non-ASCII names and control bytes are encoded byte by byte.
#include "portal/uri.h"

namespace portal {

std::string FileUri(std::string_view absolutePath) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (char ch : absolutePath) {
        unsigned char c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace portal
