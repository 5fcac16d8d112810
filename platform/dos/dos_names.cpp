// DOS names as pure string functions: canonical 8.3 components, search
// templates and wildcard matching, plain DOS forms of host names and the
// NAME~N.EXT aliases. Relies on the code page 437 tables of the platform.
#include "platform/dos/dos_names.h"

#include <string.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/pc/internal.h"

namespace dos {

namespace {

constexpr int NameLen = 8;
constexpr int ExtLen = 3;
constexpr int AliasBaseLen = 6;
constexpr std::string_view Punctuation = "!#$%&'()-@^_`{}~";

bool IsWild(uint8_t c) {
    return c == '?' || c == '*';
}

uint8_t UpChar(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

// Which bytes DOS takes in a name, and each one's upper case: 0 for one it
// does not take.
struct NameCharTable {
    bool Ok[256] = {};
    uint8_t Upper[256] = {};
    constexpr NameCharTable() {
        for (int c = 0; c < 256; ++c)
            Ok[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    (c >= 0x80 && c <= 0xFE);
        for (char c : Punctuation) Ok[static_cast<uint8_t>(c)] = true;
        for (int c = 0; c < 256; ++c) Upper[c] = Ok[c] ? (c >= 'a' && c <= 'z' ? c - 32 : c) : 0;
    }
};
constexpr NameCharTable NameChars;

// True when no byte of s is 80h or above.
bool AllAscii(std::string_view s) {
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        high |= w;
    }
    for (; i < s.size(); ++i) high |= static_cast<uint8_t>(s[i]);
    return !(high & 0x8080808080808080ull);
}

// The code page 437 code of the character at s[i], advancing i; '_' for a
// byte that is not UTF-8 or a character without a code (ok is then false).
uint8_t NextCp437(std::string_view s, size_t& i, bool& ok) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    char32_t u = 0;
    size_t bad = 0;
    int c = -1;
    if (cp437::DecodeUtf8(s, i, u, &bad))
        c = cp437::FromUnicode(u);
    else
        i += bad;    // the faulty sequence stands for one character
    if (c < 0x80) {  // none, or a graphic character of the control range
        ok = false;
        return '_';
    }
    return static_cast<uint8_t>(c);
}

// Appends the DOS characters (upper case; others dropped) of the code page
// 437 form of s up to max.
void AppendDosChars(char* out, uint8_t& len, std::string_view s, size_t max) {
    bool ok = true;
    size_t n = len;
    for (size_t i = 0; i < s.size() && n < max;) {
        uint8_t c = static_cast<uint8_t>(s[i]);
        if (c < 0x80)
            ++i;
        else
            c = NextCp437(s, i, ok);
        uint8_t u = NameChars.Upper[c];
        out[n] = static_cast<char>(u);
        n += u != 0;
    }
    len = static_cast<uint8_t>(n);
}

// The name part of base~n: base cut so that the whole stays within 8
// characters; its length, 0 when n cannot be written.
size_t AliasNamePart(std::string_view base, uint32_t n, char (&out)[NameLen]) {
    if (n < 1 || n > 9999999) return 0;
    size_t d = n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : n < 100000 ? 5 : n < 1000000 ? 6 : 7;
    size_t k = std::min(NameLen - 1 - d, base.size());
    for (size_t i = 0; i < k; ++i) out[i] = base[i];
    out[k] = '~';
    for (size_t at = k + d; at > k; n /= 10) out[at--] = static_cast<char>('0' + n % 10);
    return k + 1 + d;
}

// Fills n template positions from part: "*" fills the rest with "?",
// characters beyond n are ignored. False for a character DOS refuses.
bool FillTemplatePart(std::string_view part, char* dst, int n) {
    int k = 0;
    for (char ch : part) {
        uint8_t c = UpChar(static_cast<uint8_t>(ch));
        if (c == '*') {
            while (k < n) dst[k++] = '?';
            return true;
        }
        if (c != '?' && !IsDosNameChar(c)) return false;
        if (k < n) dst[k++] = static_cast<char>(c);
    }
    return true;
}

}  // namespace

namespace {}  // namespace

bool IsDosNameChar(uint8_t c) {
    return NameChars.Ok[c];
}

bool HasWildcards(std::string_view s) {
    return s.find_first_of("?*") != std::string_view::npos;
}

std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(UpChar(static_cast<uint8_t>(c)));
    return r;
}

bool CanonicalComponent(std::string_view in, bool allowWild, std::string& out) {
    out.clear();
    if (in == "." || in == "..") {
        out = in;
        return true;
    }
    size_t dot = in.find('.');
    std::string_view name = in.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : in.substr(dot + 1);
    if (name.empty() || name.size() > NameLen || ext.size() > ExtLen) return false;
    if (ext.find('.') != std::string_view::npos) return false;
    auto valid = [&](std::string_view part) {
        for (char ch : part) {
            uint8_t c = static_cast<uint8_t>(ch);
            if (!IsDosNameChar(c) && !(allowWild && IsWild(c))) return false;
        }
        return true;
    };
    if (!valid(name) || !valid(ext)) return false;
    out = UpperAscii(name);
    if (!ext.empty()) out += "." + UpperAscii(ext);
    return true;
}

bool MakeSearchTemplate(std::string_view last, FcbName& out) {
    if (last == "." || last == "..") {
        out = ToFcb(last);
        return true;
    }
    for (char& c : out.Ch) c = ' ';
    size_t dot = last.find('.');
    std::string_view name = last.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : last.substr(dot + 1);
    if (ext.find('.') != std::string_view::npos) return false;
    return FillTemplatePart(name, out.Ch, NameLen) && FillTemplatePart(ext, out.Ch + NameLen, ExtLen);
}

FcbName ToFcb(std::string_view dosName) {
    FcbName f;
    for (char& c : f.Ch) c = ' ';
    if (dosName == "." || dosName == "..") {
        for (size_t i = 0; i < dosName.size(); ++i) f.Ch[i] = '.';
        return f;
    }
    size_t dot = dosName.find('.');
    std::string_view name = dosName.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : dosName.substr(dot + 1);
    for (size_t i = 0; i < name.size() && i < NameLen; ++i) f.Ch[i] = name[i];
    for (size_t i = 0; i < ext.size() && i < ExtLen; ++i) f.Ch[NameLen + i] = ext[i];
    return f;
}

bool MatchTemplate(const FcbName& tmpl, const FcbName& name) {
    for (int i = 0; i < NameLen + ExtLen; ++i)
        if (tmpl.Ch[i] != '?' && tmpl.Ch[i] != name.Ch[i]) return false;
    return true;
}

bool PlainDosFcb(std::string_view hostName, FcbName& out, bool& exact) {
    // 8 + 1 + 3 characters of at most 3 UTF-8 bytes each.
    size_t n = hostName.size();
    if (n == 0 || n > 3 * (NameLen + 1 + ExtLen)) return false;
    bool ascii = AllAscii(hostName);
    if (ascii && n > NameLen + 1 + ExtLen) return false;
    if (ascii) {
        // One byte a character: each part up to a dot, 1 to max characters.
        std::memset(out.Ch, ' ', sizeof out.Ch);
        bool lower = false;
        size_t i = 0, k = 0;
        for (; i < n && hostName[i] != '.'; ++i) {
            uint8_t c = static_cast<uint8_t>(hostName[i]), u = NameChars.Upper[c];
            if (!u || k == NameLen) return false;
            lower = lower || u != c;
            out.Ch[k++] = static_cast<char>(u);
        }
        if (k == 0) return false;  // nothing, or a leading dot
        if (i < n) {
            if (++i == n) return false;  // a trailing dot
            for (k = 0; i < n; ++i) {
                uint8_t c = static_cast<uint8_t>(hostName[i]), u = NameChars.Upper[c];
                if (!u || k == ExtLen) return false;  // a second dot, or too long
                lower = lower || u != c;
                out.Ch[NameLen + k++] = static_cast<char>(u);
            }
        }
        exact = !lower;
        return true;
    }
    for (char& c : out.Ch) c = ' ';
    bool ok = true, lower = false, wide = false;
    size_t i = 0;
    // The name, then after one dot the extension: each 1 to max characters
    // up to a dot or the end. A leading dot, a trailing one or a second one
    // is not a name DOS would show for the host name.
    for (size_t at = 0, max = NameLen;; at = NameLen, max = ExtLen) {
        size_t k = 0;
        while (i < n && hostName[i] != '.') {
            uint8_t c = static_cast<uint8_t>(hostName[i]);
            if (c < 0x80) {
                ++i;
            } else {
                wide = true;
                c = NextCp437(hostName, i, ok);
                if (!ok) return false;
            }
            if (!NameChars.Ok[c] || k == max) return false;
            if (static_cast<uint8_t>(c - 'a') < 26) {
                lower = true;
                c = static_cast<uint8_t>(c - 32);
            }
            out.Ch[at + k++] = static_cast<char>(c);
        }
        if (k == 0) return false;
        if (i == n) break;
        if (at == NameLen) return false;  // a second dot
        ++i;
        if (i == n) return false;  // a trailing dot
    }
    exact = !lower && !wide;
    return true;
}

bool PlainDosName(std::string_view hostName, std::string& out) {
    FcbName fcb;
    bool exact;
    if (!PlainDosFcb(hostName, fcb, exact)) return false;
    char name[12];
    out.assign(name, FcbToName(fcb, name));
    return true;
}

void AliasStemOf(std::string_view hostName, StemRec& out) {
    size_t start = hostName.find_first_not_of('.');
    std::string_view body = start == std::string_view::npos ? std::string_view() : hostName.substr(start);
    // The last dot; a dot is never part of a longer UTF-8 sequence.
    const void* dot = body.empty() ? nullptr : memrchr(body.data(), '.', body.size());
    size_t at = dot ? static_cast<size_t>(static_cast<const char*>(dot) - body.data()) : body.size();
    std::string_view namePart = body.substr(0, at);
    std::string_view extPart = dot ? body.substr(at + 1) : std::string_view();
    out.BaseLen = 0;
    out.ExtLen = 0;
    AppendDosChars(out.Base, out.BaseLen, namePart, AliasBaseLen);
    AppendDosChars(out.Ext, out.ExtLen, extPart, ExtLen);
    if (out.BaseLen == 0) out.Base[out.BaseLen++] = '_';
}

void AliasStem(std::string_view hostName, std::string& base, std::string& ext) {
    StemRec stem;
    AliasStemOf(hostName, stem);
    base.assign(stem.Base, stem.BaseLen);
    ext.assign(stem.Ext, stem.ExtLen);
}

std::string MakeAliasName(const std::string& base, const std::string& ext, uint32_t n) {
    char name[NameLen];
    size_t len = AliasNamePart(base, n, name);
    if (len == 0) return "";
    std::string r(name, len);
    if (!ext.empty()) r += "." + ext;
    return r;
}

bool MakeAliasFcb(const StemRec& stem, uint32_t n, FcbName& out) {
    char name[NameLen];
    size_t len = AliasNamePart(std::string_view(stem.Base, stem.BaseLen), n, name);
    if (len == 0) return false;
    for (size_t i = 0; i < NameLen; ++i) out.Ch[i] = i < len ? name[i] : ' ';
    for (size_t i = 0; i < ExtLen; ++i) out.Ch[NameLen + i] = i < stem.ExtLen ? stem.Ext[i] : ' ';
    return true;
}

namespace {
// The place of the first space among the bytes of w (little-endian), the
// number of bytes when there is none: the lowest byte that the borrow of
// "minus one in every byte" reaches first is the first zero of w ^ spaces.
size_t FirstSpace(uint64_t w, size_t bytes) {
    uint64_t x = w ^ 0x2020202020202020ull;
    uint64_t z = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
    size_t at = z ? static_cast<size_t>(__builtin_ctzll(z)) / 8 : 8;
    return at < bytes ? at : bytes;
}
}  // namespace

size_t FcbToName(const FcbName& fcb, char (&out)[12]) {
    char buf[16] = {};
    size_t n;
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t name, ext = 0;
        std::memcpy(&name, fcb.Ch, NameLen);
        std::memcpy(&ext, fcb.Ch + NameLen, ExtLen);
        n = FirstSpace(name, NameLen);  // DOS names hold no space
        size_t e = FirstSpace(ext, ExtLen);
        uint64_t head = n == 8 ? name : name & ((uint64_t{1} << (8 * n)) - 1);
        std::memcpy(buf, &head, 8);
        if (e) {
            uint64_t tail = '.' | (ext & ((uint64_t{1} << (8 * e)) - 1)) << 8;
            std::memcpy(buf + n, &tail, 8);
            n += 1 + e;
        }
    } else {
        n = 0;
        while (n < NameLen && fcb.Ch[n] != ' ') {
            buf[n] = fcb.Ch[n];
            ++n;
        }
        if (fcb.Ch[NameLen] != ' ') {
            buf[n++] = '.';
            for (int i = NameLen; i < NameLen + ExtLen && fcb.Ch[i] != ' '; ++i) buf[n++] = fcb.Ch[i];
        }
    }
    std::memcpy(out, buf, sizeof out);
    return n;
}

std::string HostNameOfDos(std::string_view dosName) {
    std::string r;
    for (char ch : dosName) {
        uint8_t c = static_cast<uint8_t>(ch);
        if (c >= 'A' && c <= 'Z')
            r.push_back(static_cast<char>(c + 32));
        else if (c >= 0x80)
            cp437::AppendUtf8(r, c);
        else
            r.push_back(static_cast<char>(c));
    }
    return r;
}

}  // namespace dos
