// DOS names as pure string functions: canonical 8.3 components, search
// templates and wildcard matching, plain DOS forms of host names and the
// NAME~N.EXT aliases. Relies on the code page 437 tables of the platform.
#include "platform/dos/dos_names.h"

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

// Decodes one UTF-8 sequence at s[i]; advances i. -1 for a byte that does
// not start a well-formed, shortest-form sequence.
long DecodeUtf8(std::string_view s, size_t& i) {
    uint8_t c = static_cast<uint8_t>(s[i++]);
    if (c < 0x80) return c;
    int more = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (more < 0 || c > 0xF4) return -1;
    long u = c & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= s.size()) return -1;
        uint8_t d = static_cast<uint8_t>(s[i]);
        if ((d & 0xC0) != 0x80) return -1;
        u = (u << 6) | (d & 0x3F);
        ++i;
    }
    static constexpr long MinOf[4] = {0, 0x80, 0x800, 0x10000};
    if (u < MinOf[more] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return -1;
    return u;
}

// The host name in code page 437 bytes; false when a byte is not UTF-8 or a
// character has no code page 437 code.
bool HostToCp437(std::string_view host, std::string& out) {
    out.clear();
    bool ok = true;
    for (size_t i = 0; i < host.size();) {
        long u = DecodeUtf8(host, i);
        int c = u < 0 ? -1 : u < 0x80 ? static_cast<int>(u) : cp437::FromUnicode(static_cast<char32_t>(u));
        if (c < 0 || (u >= 0x80 && c < 0x80)) {
            ok = false;
            out.push_back('_');
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return ok;
}

// Appends the DOS characters of s (upper case; others dropped) up to max.
void AppendDosChars(std::string& out, std::string_view s, size_t max) {
    for (char ch : s) {
        if (out.size() >= max) return;
        uint8_t c = UpChar(static_cast<uint8_t>(ch));
        if (IsDosNameChar(c)) out.push_back(static_cast<char>(c));
    }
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

bool IsDosNameChar(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (c >= 0x80 && c <= 0xFE) return true;
    return c != 0 && Punctuation.find(static_cast<char>(c)) != std::string_view::npos;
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

bool PlainDosName(std::string_view hostName, std::string& out) {
    std::string cp;
    if (!HostToCp437(hostName, cp)) return false;
    if (cp.empty() || cp[0] == '.') return false;
    std::string canon;
    if (!CanonicalComponent(cp, false, canon)) return false;
    // A trailing dot is not a name DOS would show for the host name.
    if (cp.back() == '.') return false;
    out = canon;
    return true;
}

void AliasStem(std::string_view hostName, std::string& base, std::string& ext) {
    std::string cp;
    HostToCp437(hostName, cp);
    size_t start = cp.find_first_not_of('.');
    std::string_view body =
        start == std::string::npos ? std::string_view() : std::string_view(cp).substr(start);
    size_t dot = body.rfind('.');
    std::string_view namePart = dot == std::string_view::npos ? body : body.substr(0, dot);
    std::string_view extPart = dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
    base.clear();
    ext.clear();
    AppendDosChars(base, namePart, AliasBaseLen);
    AppendDosChars(ext, extPart, ExtLen);
    if (base.empty()) base = "_";
}

std::string MakeAliasName(const std::string& base, const std::string& ext, uint32_t n) {
    if (n < 1 || n > 9999999) return "";
    std::string tail = "~" + std::to_string(n);
    size_t keep = NameLen - tail.size();
    std::string r = base.substr(0, keep < base.size() ? keep : base.size()) + tail;
    if (!ext.empty()) r += "." + ext;
    return r;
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
