// Fuzzer of the DOS names given to host names: a set of host names (one a
// line) gets DOS names that are all different, all valid upper-case 8.3
// names, the plain form where it is free, NAME~N.EXT from the alias stem
// otherwise; the same set in reverse order gets the same names, and names
// given earlier never change when more host names arrive.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dos/dos_tree.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& host, const std::string& dos) {
    std::fprintf(stderr, "alias fuzz: %s\n  host \"%s\"\n  dos \"%s\"\n", what, host.c_str(), dos.c_str());
    std::abort();
}

std::vector<std::string> HostNames(std::string_view in) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    size_t start = 0;
    while (start <= in.size() && names.size() < 48) {
        size_t end = in.find('\n', start);
        if (end == std::string_view::npos) end = in.size();
        std::string n(in.substr(start, end - start));
        start = end + 1;
        if (n.empty() || n == "." || n == ".." || n.size() > 255 || n.find('/') != std::string::npos ||
            n.find('\0') != std::string::npos || !seen.insert(n).second)
            continue;
        names.push_back(n);
    }
    return names;
}

std::map<std::string, std::string> Assign(dos::DirTable& t, const std::vector<std::string>& hosts) {
    std::vector<int32_t> rec = dos::AssignNames(t, hosts);
    std::map<std::string, std::string> m;
    for (size_t i = 0; i < hosts.size(); ++i) {
        if (rec[i] < 0) Fail("no name given", hosts[i], "");
        std::string dos = dos::DosOf(t, rec[i]);
        if (dos::HostOf(t, rec[i]) != hosts[i] || dos::IsDead(t, rec[i]))
            Fail("the record is another name's", hosts[i], dos);
        if (dos::FindHost(t, hosts[i]) != rec[i] || dos::FindDos(t, dos::ToFcb(dos)) != rec[i])
            Fail("the lookups disagree with the record", hosts[i], dos);
        m[hosts[i]] = dos;
    }
    return m;
}

// An alias is the stem's base cut short, "~", a number, then ".EXT".
bool IsAliasOf(const std::string& host, const std::string& dos) {
    std::string base, ext;
    dos::AliasStem(host, base, ext);
    size_t dot = dos.find('.');
    std::string name = dos.substr(0, dot), tail = dot == std::string::npos ? "" : dos.substr(dot + 1);
    size_t tilde = name.rfind('~');
    if (tail != ext || tilde == std::string::npos || tilde == 0 ||
        base.compare(0, tilde, name, 0, tilde) != 0)
        return false;
    std::string digits = name.substr(tilde + 1);
    if (digits.empty() || digits[0] == '0' || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return tilde == base.size() || name.size() == 8;  // the base is cut only to make room
}

void CheckNames(const std::vector<std::string>& hosts, const std::map<std::string, std::string>& m) {
    std::map<std::string, int> plainCount;
    std::map<std::string, std::string> plainOf;
    for (const std::string& h : hosts) {
        std::string p;
        if (dos::PlainDosName(h, p)) {
            ++plainCount[p];
            plainOf[h] = p;
        }
    }
    std::set<std::string> used;
    for (const std::string& h : hosts) {
        const std::string& d = m.at(h);
        std::string canon;
        if (!dos::CanonicalComponent(d, false, canon) || canon != d || d == "." || d == "..")
            Fail("not a valid DOS name", h, d);
        if (!used.insert(d).second) Fail("two host names share a DOS name", h, d);
        auto p = plainOf.find(h);
        if (p != plainOf.end() && (p->second == h || plainCount[p->second] == 1) && d != p->second)
            Fail("the free plain name was not given", h, d);
        if (p == plainOf.end() && !IsAliasOf(h, d)) Fail("not an alias of the host name", h, d);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> hosts = HostNames(in);
    if (hosts.empty()) return 0;

    // One set at once.
    dos::DirTable t1;
    auto m1 = Assign(t1, hosts);
    CheckNames(hosts, m1);

    // Host order does not matter.
    dos::DirTable t2;
    std::vector<std::string> reversed(hosts.rbegin(), hosts.rend());
    if (Assign(t2, reversed) != m1) Fail("the names depend on the host's order", hosts[0], m1[hosts[0]]);

    // Names arriving later leave the earlier ones as they were.
    dos::DirTable t3;
    size_t half = hosts.size() / 2;
    std::vector<std::string> first(hosts.begin(), hosts.begin() + half),
        second(hosts.begin() + half, hosts.end());
    auto a = Assign(t3, first);
    auto b = Assign(t3, second);
    std::set<std::string> all;
    for (const std::string& h : first)
        if (dos::DosOf(t3, dos::FindHost(t3, h)) != a[h]) Fail("an earlier name changed", h, a[h]);
    for (auto* part : {&a, &b})
        for (auto& [h, d] : *part)
            if (!all.insert(d).second) Fail("a later name repeats an earlier one", h, d);

    // The alias form itself.
    std::string base, ext;
    dos::AliasStem(hosts[0], base, ext);
    uint32_t n = size >= 4 ? (data[0] | data[1] << 8 | data[2] << 16 | uint32_t{data[3]} << 24) % 10000000u
                           : 1;  // 0 (no alias) to 9,999,999, the largest
    std::string alias = dos::MakeAliasName(base, ext, n), canon;
    if (n == 0 ? !alias.empty() : !dos::CanonicalComponent(alias, false, canon) || canon != alias)
        Fail("a bad alias form", hosts[0], alias);
    return 0;
}
