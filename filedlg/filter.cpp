// The dialog's filter over long names: the globs the program gives before
// a call, held in one heap block, and the glob rule the listing applies to
// each file's long name (* any run, ? one character, [...] one of a set,
// letters in either case). The *.* button turns the filter off.
#include <cstring>

#include "filedlg/filedlg.h"
#include "filedlg/internal.h"
#include "platform/pc/heap.h"

namespace filedlg {

// [SECTION] State (described in filedlg/internal.h)

DialogKind DlgKind = DialogKind::Open;
uint8_t* FilterGlobs = nullptr;
uint16_t FilterBytes = 0;
bool FilterOn = false;

namespace {

// Letters of code page 437 that have another case besides A..Z.
struct CasePair {
    uint8_t Lower, Upper;
};
constexpr CasePair Cp437Pairs[] = {
    {0x87, 0x80},  // c cedilla
    {0x81, 0x9A},  // u diaeresis
    {0x82, 0x90},  // e acute
    {0x84, 0x8E},  // a diaeresis
    {0x86, 0x8F},  // a ring
    {0x91, 0x92},  // ae
    {0x94, 0x99},  // o diaeresis
    {0xA4, 0xA5},  // n tilde
};

uint8_t FoldCase(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 0x20);
    for (CasePair p : Cp437Pairs)
        if (c == p.Lower) return p.Upper;
    return c;
}

// A set [...] at glob[i], where glob[i] is "[": whether c is in it; end is
// set past its "]". False with end = 0 when the set is not closed, so the
// "[" stands for itself.
bool MatchSet(const uint8_t* glob, int len, int i, uint8_t c, int& end) {
    int j = i + 1;
    bool negate = j < len && (glob[j] == '!' || glob[j] == '^');
    if (negate) ++j;
    bool in = false;
    for (bool first = true; j < len && (first || glob[j] != ']'); first = false) {
        uint8_t lo = FoldCase(glob[j]), hi = lo;
        if (j + 2 < len && glob[j + 1] == '-' && glob[j + 2] != ']') {
            hi = FoldCase(glob[j + 2]);
            j += 2;
        }
        in = in || (c >= lo && c <= hi);
        ++j;
    }
    if (j >= len) {
        end = 0;
        return false;
    }
    end = j + 1;
    return in != negate;
}

// One glob character at glob[gi] against c: how many glob bytes it took,
// 0 when it does not match.
int MatchOne(const uint8_t* glob, int len, int gi, uint8_t c) {
    if (glob[gi] == '?') return 1;
    if (glob[gi] == '[') {
        int end;
        bool in = MatchSet(glob, len, gi, FoldCase(c), end);
        if (end) return in ? end - gi : 0;
    }
    return FoldCase(glob[gi]) == FoldCase(c) ? 1 : 0;
}

}  // namespace

// [SECTION] Routines

bool MatchGlob(const uint8_t* glob, int len, const PString& name) {
    // Greedy, going back to the last "*" on a mismatch: every "*" matches
    // as little as it can first.
    int gi = 0, ni = 1, starG = -1, starN = 0;
    while (ni <= name.Length()) {
        int took = gi < len && glob[gi] != '*' ? MatchOne(glob, len, gi, name[ni]) : 0;
        if (took) {
            gi += took;
            ++ni;
        } else if (gi < len && glob[gi] == '*') {
            starG = ++gi;
            starN = ni;
        } else if (starG >= 0) {
            gi = starG;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (gi < len && glob[gi] == '*') ++gi;
    return gi == len;
}

bool AddFilterGlob(const PString& glob) {
    if (glob.Empty()) return true;
    uint32_t bytes = FilterBytes + 1u + static_cast<uint32_t>(glob.Length());
    auto* block = bytes <= heap::MaxBlock ? static_cast<uint8_t*>(heap::GetMem(bytes)) : nullptr;
    if (!block) {
        FreeFilter();  // a part of a filter would hide files it means to show
        return false;
    }
    if (FilterGlobs) std::memcpy(block, FilterGlobs, FilterBytes);
    block[FilterBytes] = glob.Len;
    std::memcpy(block + FilterBytes + 1, glob.Ch, glob.Len);
    if (FilterGlobs) heap::FreeMem(FilterGlobs, FilterBytes);
    FilterGlobs = block;
    FilterBytes = static_cast<uint16_t>(bytes);
    return true;
}

void FreeFilter() {
    if (FilterGlobs) heap::FreeMem(FilterGlobs, FilterBytes);
    FilterGlobs = nullptr;
    FilterBytes = 0;
    FilterOn = false;
}

bool FilterMatches(const PString& longName) {
    for (uint32_t at = 0; at < FilterBytes; at += 1u + FilterGlobs[at])
        if (MatchGlob(FilterGlobs + at + 1, FilterGlobs[at], longName)) return true;
    return false;
}

}  // namespace filedlg
