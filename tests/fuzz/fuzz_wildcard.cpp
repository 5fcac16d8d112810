// Fuzzer of the DOS wildcard rules: search templates and their matching
// against canonical 8.3 names, checked against a matcher written the other
// way round (a glob over the name and extension strings, in which "?" may
// also match the end of a part). Input: pattern, a newline, a name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dos/dos_names.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view pattern, std::string_view name) {
    std::fprintf(stderr, "wildcard fuzz: %s\n  pattern \"%.*s\"\n  name \"%.*s\"\n", what,
                 static_cast<int>(pattern.size()), pattern.data(), static_cast<int>(name.size()),
                 name.data());
    std::abort();
}

char Up(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// One part of a pattern against one part of a name: "*" takes the rest,
// "?" one character or the end of the part, other characters themselves.
bool GlobPart(std::string_view pat, std::string_view name) {
    if (pat.empty()) return name.empty();
    char c = Up(pat[0]);
    if (c == '*') return true;
    if (c == '?')
        return name.empty() ? GlobPart(pat.substr(1), name) : GlobPart(pat.substr(1), name.substr(1));
    return !name.empty() && name[0] == c && GlobPart(pat.substr(1), name.substr(1));
}

// Pattern characters past the width of a part do not count.
std::string_view Cut(std::string_view part, size_t width) {
    return part.size() > width ? part.substr(0, width) : part;
}

// Whether a template can be made: every character before the first "*" of
// each part is a DOS character or "?", and there is at most one dot.
bool RefAccepts(std::string_view pat) {
    if (pat == "." || pat == "..") return true;
    size_t dot = pat.find('.');
    std::string_view parts[2] = {pat.substr(0, dot),
                                 dot == std::string_view::npos ? std::string_view() : pat.substr(dot + 1)};
    if (parts[1].find('.') != std::string_view::npos) return false;
    for (std::string_view part : parts)
        for (char ch : part) {
            if (ch == '*') break;
            if (ch != '?' && !dos::IsDosNameChar(static_cast<uint8_t>(Up(ch)))) return false;
        }
    return true;
}

bool RefMatch(std::string_view pat, std::string_view name) {
    if (pat == "." || pat == "..") return name == pat;
    size_t pd = pat.find('.'), nd = name.find('.');
    std::string_view pn = pat.substr(0, pd), pe = pd == std::string_view::npos ? "" : pat.substr(pd + 1);
    std::string_view nn = name.substr(0, nd), ne = nd == std::string_view::npos ? "" : name.substr(nd + 1);
    return GlobPart(Cut(pn, 8), nn) && GlobPart(Cut(pe, 3), ne);
}

bool SameTemplate(const dos::FcbName& a, const dos::FcbName& b) {
    for (int i = 0; i < 11; ++i)
        if (a.Ch[i] != b.Ch[i]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    size_t nl = in.find('\n');
    std::string_view pat = in.substr(0, nl);
    std::string_view name = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
    if (pat.size() > 64 || name.size() > 64) return 0;

    // 1. A template is made exactly when the pattern is acceptable, and
    // letter case makes no difference.
    dos::FcbName tmpl;
    bool ok = dos::MakeSearchTemplate(pat, tmpl);
    if (ok != RefAccepts(pat))
        Fail(ok ? "template made for a bad pattern" : "good pattern refused", pat, name);
    std::string lower(pat);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    dos::FcbName tmplLower;
    if (dos::MakeSearchTemplate(lower, tmplLower) != ok || (ok && !SameTemplate(tmpl, tmplLower)))
        Fail("letter case changes the template", pat, name);
    if (!ok) return 0;
    for (char c : tmpl.Ch)
        if (c >= 'a' && c <= 'z') Fail("lower case in a template", pat, name);

    // 2. Canonical names match exactly when the glob says so.
    std::string canon;
    if (!dos::CanonicalComponent(name, false, canon)) return 0;
    if (dos::HasWildcards(canon)) Fail("a canonical name with wildcards", pat, name);
    bool m = dos::MatchTemplate(tmpl, dos::ToFcb(canon));
    if (canon == "." || canon == "..") {
        if ((pat == "." || pat == "..") && m != (pat == canon)) Fail("dot entries mixed up", pat, canon);
    } else if (m != RefMatch(pat, canon)) {
        Fail(m ? "matches where the glob does not" : "misses where the glob matches", pat, canon);
    }

    // 3. "*.*" matches everything, a name matches its own template.
    dos::FcbName all, self;
    dos::MakeSearchTemplate("*.*", all);
    if (!dos::MatchTemplate(all, dos::ToFcb(canon))) Fail("*.* misses", "*.*", canon);
    if (!dos::MakeSearchTemplate(canon, self) || !dos::MatchTemplate(self, dos::ToFcb(canon)))
        Fail("a name misses its own template", canon, canon);
    return 0;
}
