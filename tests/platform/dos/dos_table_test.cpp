// The name tables against the rules in their plain form: a reference built
// of strings and maps (the tables as first written) must give every host
// name the same DOS name as the flat tables, over random batches of hostile
// names arriving in pieces, names claimed through DOS and tables compacted
// in between. Also: a directory a lookup has just read is listed without a
// second reading unless it changed, and compacted tables keep their names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_tree.h"
#include "platform/dos/host_drives.h"
#include "platform/pc/internal.h"
#include "tests/support/hosttree.h"

namespace {

// [SECTION] the reference

long RefDecode(std::string_view s, size_t& i) {
    uint8_t c = static_cast<uint8_t>(s[i++]);
    if (c < 0x80) return c;
    int more = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (more < 0) return -1;
    long u = c & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return -1;
        u = (u << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
    }
    static constexpr long MinOf[4] = {0, 0x80, 0x800, 0x10000};
    if (u < MinOf[more] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return -1;
    return u;
}

bool RefCp437(std::string_view host, std::string& out) {
    out.clear();
    bool ok = true;
    for (size_t i = 0; i < host.size();) {
        long u = RefDecode(host, i);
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

bool RefPlain(std::string_view host, std::string& out) {
    std::string cp, canon;
    if (!RefCp437(host, cp) || cp.empty() || cp[0] == '.') return false;
    if (!dos::CanonicalComponent(cp, false, canon) || cp.back() == '.') return false;
    out = canon;
    return true;
}

void RefStem(std::string_view host, std::string& base, std::string& ext) {
    std::string cp;
    RefCp437(host, cp);
    size_t start = cp.find_first_not_of('.');
    std::string body = start == std::string::npos ? "" : cp.substr(start);
    size_t dot = body.rfind('.');
    std::string name = dot == std::string::npos ? body : body.substr(0, dot);
    std::string x = dot == std::string::npos ? "" : body.substr(dot + 1);
    auto take = [](const std::string& s, size_t max) {
        std::string r;
        for (char ch : s) {
            if (r.size() >= max) break;
            uint8_t c = static_cast<uint8_t>(ch);
            if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
            if (dos::IsDosNameChar(c)) r.push_back(static_cast<char>(c));
        }
        return r;
    };
    base = take(name, 6);
    ext = take(x, 3);
    if (base.empty()) base = "_";
}

std::string RefAliasName(const std::string& base, const std::string& ext, uint32_t n) {
    if (n < 1 || n > 9999999) return "";
    std::string tail = "~" + std::to_string(n);
    std::string r = base.substr(0, std::min(base.size(), 8 - tail.size())) + tail;
    return ext.empty() ? r : r + "." + ext;
}

struct RefTable {
    struct Rec {
        std::string Host, Dos;
        bool Dead = false;
    };
    std::vector<Rec> Names;
    std::map<std::string, int> ByHost, ByDos;
    std::map<std::string, uint32_t> NextTilde;

    int Register(const std::string& host, const std::string& dos) {
        int i = static_cast<int>(Names.size());
        Names.push_back({host, dos, false});
        ByHost[host] = i;
        ByDos[dos] = i;
        return i;
    }

    std::string NewAlias(const std::string& host) {
        std::string base, ext;
        RefStem(host, base, ext);
        uint32_t& next = NextTilde[base + "." + ext];
        if (next == 0) next = 1;
        for (;; ++next) {
            std::string name = RefAliasName(base, ext, next);
            if (name.empty()) return name;
            if (!ByDos.count(name)) {
                ++next;
                return name;
            }
        }
    }

    std::vector<int> Assign(const std::vector<std::string>& hosts) {
        size_t n = hosts.size();
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hosts[a] < hosts[b]; });
        std::vector<std::string> plain(n);
        std::vector<bool> valid(n);
        std::vector<int> rec(n, -1);
        for (size_t i = 0; i < n; ++i) valid[i] = RefPlain(hosts[i], plain[i]);
        for (int pass = 0; pass < 3; ++pass) {
            for (size_t i : order) {
                if (rec[i] >= 0) continue;
                if (pass == 0 && !(valid[i] && plain[i] == hosts[i])) continue;
                if (pass == 1 && !valid[i]) continue;
                if (pass < 2) {
                    if (!ByDos.count(plain[i])) rec[i] = Register(hosts[i], plain[i]);
                    continue;
                }
                std::string alias = NewAlias(hosts[i]);
                if (!alias.empty()) rec[i] = Register(hosts[i], alias);
            }
        }
        return rec;
    }

    void Claim(const std::string& host, const std::string& dos) {
        auto kill = [&](int i) {
            Names[i].Dead = true;
            auto h = ByHost.find(Names[i].Host);
            if (h != ByHost.end() && h->second == i) ByHost.erase(h);
        };
        if (auto it = ByDos.find(dos); it != ByDos.end()) kill(it->second);
        if (auto it = ByHost.find(host); it != ByHost.end()) kill(it->second);
        Register(host, dos);
    }
};

// [SECTION] random names

// Names built to meet: case variants of one name, names already in DOS
// form (some holding "~"), stems that share five characters (so their
// aliases meet from ~10 on), hidden names, bytes that are not UTF-8 and
// characters of code page 437.
std::string RandomHost(std::mt19937& rng) {
    auto num = [&](int n) { return std::to_string(rng() % n); };
    auto pick = [&](std::initializer_list<const char*> v) {
        return std::string(v.begin()[rng() % v.size()]);
    };
    std::string s;
    switch (rng() % 11) {
        case 0:
            s = pick({"readme", "README", "ReadMe", "rEADME"}) + pick({".txt", ".TXT", ".Txt", ""});
            break;
        case 1:
            s = "long file name " + num(40) + pick({".txt", ".text", ".TXT", ""});
            break;
        case 2:
            s = "longf" + pick({" ", "+", "  ", " +", "=", ",,", "[]"}) + num(30) + pick({" ", "+"}) + ".txt";
            break;
        case 3:
            s = pick({"LONGFI~", "longfi~", "LONGF~", "LONGFI~1", "A~"}) + num(20) +
                pick({".TXT", ".txt", ""});
            break;
        case 4:
            s = "f" + num(60) + pick({".txt", ".TXT", ".c", ""});
            break;
        case 5:
            s = pick({".bashrc", "...", ".", "a.b.c", "trail.", "..x", ".hidden.txt"}) + num(5);
            break;
        case 6:
            s = "bad\xff" + num(10) + pick({"\xfe", ".t\xc3", ""});
            break;
        case 7:
            s = "caf\xc3\xa9" + num(10) + pick({".txt", ".\xc3\xa9", ""});
            break;
        case 8:
            s = pick({"quarterly report ", "Quarterly Report ", "quarterly-report."}) + num(100) + ".text";
            break;
        case 9:
            s = pick({"LONGF", "LONGFI", "LONG"}) + pick({"", "1", "12", "~1", "~12"}) +
                pick({".TXT", ".TEX"});
            break;
        default:
            s = "snow\xe2\x98\x83" + num(10);
            break;
    }
    if (s.empty() || s == "." || s == "..") s = "x";
    return s;
}

// Every DOS name the reference holds must name the same host entry, dead
// or alive, in the table; every live host name must have the same DOS name.
void ExpectSameTables(dos::DirTable& t, const RefTable& ref, const std::string& when) {
    for (const auto& [host, i] : ref.ByHost) {
        int32_t r = dos::FindHost(t, host);
        ASSERT_GE(r, 0) << when << ": no record of " << host;
        EXPECT_EQ(dos::DosOf(t, r), ref.Names[i].Dos) << when << ": " << host;
    }
    for (const auto& [dos, i] : ref.ByDos) {
        int32_t r = dos::FindDos(t, dos::ToFcb(dos));
        ASSERT_GE(r, 0) << when << ": " << dos << " names nothing";
        EXPECT_EQ(dos::HostOf(t, r), ref.Names[i].Host) << when << ": " << dos;
        EXPECT_EQ(dos::IsDead(t, r), ref.Names[i].Dead) << when << ": " << dos;
    }
}

TEST(DosTable, RandomBatchesNameAsTheRulesWrittenPlainly) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        dos::DirTable t;
        RefTable ref;
        std::set<std::string> seen;
        for (int step = 0; step < 40; ++step) {
            std::string when = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            int action = static_cast<int>(rng() % 10);
            if (action == 0) {
                dos::CompactTable(t);
            } else if (action == 1 && !ref.Names.empty()) {
                // A name made through DOS: a new entry, or one that takes a
                // record's DOS name over.
                const auto& r = ref.Names[rng() % ref.Names.size()];
                std::string dos = rng() % 2 ? r.Dos : "NEW" + std::to_string(step) + ".TXT";
                std::string host = dos::HostNameOfDos(dos);
                ref.Claim(host, dos);
                dos::ClaimName(t, host, dos);
                seen.insert(host);
            } else {
                std::vector<std::string> batch;
                for (int k = 1 + static_cast<int>(rng() % 40); k > 0; --k) {
                    std::string h = RandomHost(rng);
                    if (seen.insert(h).second) batch.push_back(h);
                }
                std::vector<int> want = ref.Assign(batch);
                std::vector<int32_t> got = dos::AssignNames(t, batch);
                ASSERT_EQ(got.size(), batch.size());
                for (size_t i = 0; i < batch.size(); ++i) {
                    ASSERT_EQ(got[i] >= 0, want[i] >= 0) << when << ": " << batch[i];
                    EXPECT_EQ(dos::DosOf(t, got[i]), ref.Names[want[i]].Dos) << when << ": " << batch[i];
                }
            }
            ExpectSameTables(t, ref, when);
            if (HasFailure()) return;
        }
    }
}

// Aliases of two stems that agree in five characters meet at ~10: who gets
// LONGF~10.TXT is decided by byte order across both stems.
TEST(DosTable, StemsThatMeetGoByByteOrder) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 14; ++i) hosts.push_back("longfile name " + std::to_string(i) + ".txt");
    for (int i = 0; i < 14; ++i)
        hosts.push_back("longf" + std::string(1 + i % 3, '+') + std::to_string(i) + " .txt");
    for (int i = 0; i < 12; ++i) hosts.push_back("longf" + std::string(1 + i, ' ') + ".txt");
    RefTable ref;
    std::vector<int> want = ref.Assign(hosts);
    for (int order = 0; order < 3; ++order) {
        std::vector<std::string> v = hosts;
        if (order == 1) std::reverse(v.begin(), v.end());
        if (order == 2) std::shuffle(v.begin(), v.end(), std::mt19937(7));
        dos::DirTable t;
        std::vector<int32_t> got = dos::AssignNames(t, v);
        for (size_t i = 0; i < v.size(); ++i) {
            size_t j = std::find(hosts.begin(), hosts.end(), v[i]) - hosts.begin();
            EXPECT_EQ(dos::DosOf(t, got[i]), ref.Names[want[j]].Dos) << v[i] << " in order " << order;
        }
    }
    std::set<std::string> names;
    for (const auto& r : ref.Names) names.insert(r.Dos);
    EXPECT_EQ(names.count("LONGF~10.TXT"), 1u);
}

TEST(DosTable, PlainNamesAndStemsAsTheRulesWrittenPlainly) {
    std::mt19937 rng(2024);
    const std::string pieces[] = {"a", "Z", "readme", ".",        "..",           "txt",     "~",
                                  "1", " ", "+",      "\xc3\xa9", "\xe2\x98\x83", "\xff",    "\xc3",
                                  "_", "-", "!",      "\x01",     "abcdefgh",     "\xce\xb1"};
    for (int i = 0; i < 100000; ++i) {
        std::string s;
        for (int n = static_cast<int>(rng() % 7); n > 0; --n) s += pieces[rng() % std::size(pieces)];
        std::string want, got;
        bool ok = RefPlain(s, want);
        ASSERT_EQ(dos::PlainDosName(s, got), ok) << cp437::EscapeControls(s);
        if (ok) {
            ASSERT_EQ(got, want) << cp437::EscapeControls(s);
        }
        std::string b1, e1, b2, e2;
        RefStem(s, b1, e1);
        dos::AliasStem(s, b2, e2);
        ASSERT_EQ(b2, b1) << cp437::EscapeControls(s);
        ASSERT_EQ(e2, e1) << cp437::EscapeControls(s);
        if (ok) {
            char name[12];
            size_t len = dos::FcbToName(dos::ToFcb(want), name);
            ASSERT_EQ(std::string(name, len), want);
            for (size_t k = len; k < 12; ++k) ASSERT_EQ(name[k], 0) << want;
        }
    }
}

// [SECTION] readings and scans

std::vector<std::string> Listing(const char* pattern = "*.*") {
    std::vector<std::string> r;
    dos::SearchRec sr;
    for (uint16_t rc = dos::FindFirst(pattern, 0x3F, sr); rc == 0; rc = dos::FindNext(sr))
        r.push_back(sr.Name.Str() + (sr.Attr & dos::AttrReadOnly ? "/ro" : "") +
                    (sr.Size > 0 ? ":" + std::to_string(sr.Size) : ""));
    return r;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

// A directory whose last change lies well in the past, as most are.
void MakeOld(const HostTree& tree) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Root().c_str(), times, 0), 0);
}

// The hash of a host name reads exactly its bytes: whatever lies before or
// after it in memory changes nothing, and a change of any one of its bytes
// (the tail past the last 8 included) changes the hash.
TEST(DosTable, AHostNameHashReadsItsBytesAndNoOthers) {
    std::mt19937 rng(7);
    for (size_t len = 0; len <= 40; ++len) {
        std::string name;
        for (size_t i = 0; i < len; ++i) name.push_back(static_cast<char>(0x20 + rng() % 0x5F));
        uint64_t want = dos::HashHost(name.data(), len);
        for (char around : {'\0', '\xff', 'a'}) {
            std::string padded = std::string(16, around) + name + std::string(16, around);
            EXPECT_EQ(dos::HashHost(padded.data() + 16, len), want)
                << "length " << len << " padded with " << static_cast<int>(around);
        }
        for (size_t i = 0; i < len; ++i) {
            std::string other = name;
            other[i] = static_cast<char>(other[i] ^ 0x01);
            EXPECT_NE(dos::HashHost(other.data(), len), want) << "length " << len << ", byte " << i;
        }
    }
}

// The in-place sort against a plain sort: keys that share long starts, or
// differ only in Lo, or repeat, in counts either side of where the sort
// changes its way (256 keys, the runs it splits no further, a 64th of the
// keys); equal keys may come in any order, but every key must come once.
TEST(DosTable, SortingKeysInPlaceOrdersAsAPlainSort) {
    std::mt19937_64 rng(11);
    auto less = [](const dos::SortRec& a, const dos::SortRec& b) {
        return a.Hi != b.Hi ? a.Hi < b.Hi : a.Lo != b.Lo ? a.Lo < b.Lo : a.Val < b.Val;
    };
    for (size_t n : {size_t{0}, size_t{1}, size_t{255}, size_t{256}, size_t{1024}, size_t{1025},
                     size_t{70000}, size_t{300000}})
        for (int shape = 0; shape < 4; ++shape) {
            std::vector<dos::SortRec> keys(n);
            for (size_t i = 0; i < n; ++i) {
                uint64_t r = rng();
                switch (shape) {
                    case 0:  // anything
                        keys[i] = {r, static_cast<uint32_t>(rng()), static_cast<uint32_t>(i)};
                        break;
                    case 1:  // a few long shared starts, digits after ("F000123", "LONGNA~1")
                        keys[i] = {(r % 3) << 56 | 0x30303030ull << 16 | (r >> 8) % 1000, 0,
                                   static_cast<uint32_t>(i)};
                        break;
                    case 2:  // one Hi, Lo alone tells them apart
                        keys[i] = {0x464F4F0000000000ull, static_cast<uint32_t>(r % 5000),
                                   static_cast<uint32_t>(i)};
                        break;
                    default:  // many keys equal
                        keys[i] = {r % 4 << 40, static_cast<uint32_t>(r >> 60), static_cast<uint32_t>(i)};
                }
            }
            std::vector<dos::SortRec> want = keys;
            std::sort(want.begin(), want.end(), less);
            dos::SortRecs(keys.data(), keys.data() + n);
            for (size_t i = 1; i < n; ++i)
                ASSERT_FALSE(less(keys[i], keys[i - 1]) &&
                             (keys[i].Hi != keys[i - 1].Hi || keys[i].Lo != keys[i - 1].Lo))
                    << "n " << n << " shape " << shape << " at " << i;
            std::sort(keys.begin(), keys.end(), less);  // equal keys in one order, to compare the sets
            for (size_t i = 0; i < n; ++i)
                ASSERT_TRUE(keys[i].Hi == want[i].Hi && keys[i].Lo == want[i].Lo &&
                            keys[i].Val == want[i].Val)
                    << "n " << n << " shape " << shape << " at " << i;
        }
}

// The font locator asks for a file in the directory the dialog then lists:
// the lookup reads and names the whole directory; the listing's two passes
// take that reading instead of reading it again, while the directory shows
// no change, and read each entry's status once. A change to an entry
// (through the directory or through another link of a file) shows.
TEST(DosScan, AListingAfterALookupReadsTheDirectoryOnce) {
    struct Case {
        const char* name;
        const char* change;  // made on the host between the lookup and the listing
        bool old;            // the directory's last change long ago
        bool linked;         // b.txt has a second link, sub/b.txt
        int reads;           // readings of the directory by both
        int statuses;        // status calls by both
        const char* listing;
    };
    const Case cases[] = {
        {"old and unchanged", "", true, false, 1, 4, "A.TXT B.TXT LONGFI~1.TEX SUB"},
        {"a file added", "f c.txt", true, false, 2, 5, "A.TXT B.TXT C.TXT LONGFI~1.TEX SUB"},
        {"a file made read-only", "r b.txt", true, false, 1, 4, "A.TXT B.TXT/ro LONGFI~1.TEX SUB"},
        {"made read-only through its other link", "r sub/b.txt", true, true, 1, 4,
         "A.TXT B.TXT/ro LONGFI~1.TEX SUB"},
        {"a file written", "f a.txt more", true, false, 1, 4, "A.TXT:4 B.TXT LONGFI~1.TEX SUB"},
        {"changed a moment ago", "", false, false, 2, 4, "A.TXT B.TXT LONGFI~1.TEX SUB"},
    };
    for (const Case& c : cases) {
        HostTree tree("f a.txt\nf b.txt\nf long\\x20file.text\nd sub\n");
        if (c.linked) {
            ASSERT_EQ(link(tree.Path("b.txt").c_str(), tree.Path("sub/b.txt").c_str()), 0);
        }
        tree.MountFresh();
        if (c.old) MakeOld(tree);
        uint64_t before = dos::DirectoryReads, statusBefore = dos::StatusReads;
        uint8_t attr;
        EXPECT_EQ(dos::GetFileAttr("5X7FONT.DAT", attr), dos::ErrFileNotFound) << c.name;
        if (*c.change) tree.Add(c.change);
        EXPECT_EQ(Joined(Listing()), c.listing) << c.name;
        EXPECT_EQ(Joined(Listing()), c.listing) << c.name;  // the second pass shares the first's scan
        EXPECT_EQ(dos::DirectoryReads - before, static_cast<uint64_t>(c.reads)) << c.name;
        EXPECT_EQ(dos::StatusReads - statusBefore, static_cast<uint64_t>(c.statuses)) << c.name;
    }
}

// An entry removed between the lookup and the listing changes the
// directory, and one whose status cannot be read any more is left out.
TEST(DosScan, EntriesGoneAfterTheLookupAreNotListed) {
    HostTree tree("f a.txt\nf b.txt\nf c.txt\n");
    tree.MountFresh();
    MakeOld(tree);
    uint8_t attr;
    EXPECT_EQ(dos::GetFileAttr("NONE", attr), dos::ErrFileNotFound);
    ASSERT_EQ(unlink(tree.Path("b.txt").c_str()), 0);
    EXPECT_EQ(Joined(Listing()), "A.TXT C.TXT");
    // Gone while the directory's time is put back as it was: the listing
    // trusts the reading's names, but not what it cannot read.
    MakeOld(tree);
    EXPECT_EQ(dos::GetFileAttr("NONE", attr), dos::ErrFileNotFound);
    ASSERT_EQ(unlink(tree.Path("c.txt").c_str()), 0);
    MakeOld(tree);
    EXPECT_EQ(Joined(Listing()), "A.TXT");
}

// Tables unused for a while keep only their names: what a compacted table
// then hands out, refuses and finds is what it would have been.
TEST(DosScan, CompactedTablesKeepEveryRuleOfNames) {
    HostTree tree(
        "d sub\nf sub/long\\x20name\\x20one.txt\nf sub/long\\x20name\\x20two.txt\n"
        "f sub/long\\x20name\\x20six.txt\nf sub/readme.txt\nf sub/README.TXT\nf sub/Makefile\n");
    tree.MountFresh();
    EXPECT_EQ(Joined(Listing("SUB\\*.*")),
              ". .. LONGNA~1.TXT LONGNA~2.TXT LONGNA~3.TXT MAKEFILE README.TXT README~1.TXT");
    ASSERT_EQ(unlink(tree.Path("sub/long name six.txt").c_str()), 0);  // ~2 vanishes
    ASSERT_EQ(unlink(tree.Path("sub/Makefile").c_str()), 0);
    for (int round = 0; round < 2; ++round) {
        // By hand, then by the DOS calls made elsewhere meanwhile.
        if (round == 0)
            dos::CompactTables();
        else
            for (uint64_t i = 0; i <= dos::TableKeepCalls + 8; ++i) dos::GetCurrentDrive();
        tree.Add("f sub/long\\x20name\\x20ten" + std::to_string(round) + ".txt");
        EXPECT_EQ(dos::HostPathOf("SUB\\LONGNA~1.TXT"), tree.Path("sub/long name one.txt")) << round;
        EXPECT_EQ(dos::HostPathOf("SUB\\LONGNA~2.TXT"), "") << round;  // its alias names nothing, for good
        EXPECT_EQ(dos::HostPathOf(PString("SUB\\LONGNA~" + std::to_string(4 + round) + ".TXT")),
                  tree.Path("sub/long name ten" + std::to_string(round) + ".txt"))
            << round;
        EXPECT_EQ(dos::HostPathOf("SUB\\README~1.TXT"), tree.Path("sub/readme.txt")) << round;
    }
    // The vanished Makefile's plain name may go to a directory made through
    // DOS; the vanished alias may not.
    EXPECT_EQ(dos::MakeDir("SUB\\LONGNA~2.TXT"), dos::ErrAccessDenied);
    EXPECT_EQ(dos::MakeDir("SUB\\MAKEFILE"), 0);
    EXPECT_TRUE(tree.Exists("sub/makefile"));
}

}  // namespace
