// The filter's glob rule, as a table of globs and long names (code page
// 437), and the filter's block of globs as AddFilterGlob builds it.
#include <gtest/gtest.h>

#include "filedlg/internal.h"
#include "platform/pc/heap.h"

using namespace filedlg;

namespace {

bool Match(const std::string& glob, const std::string& name) {
    return MatchGlob(reinterpret_cast<const uint8_t*>(glob.data()), static_cast<int>(glob.size()),
                     PString(name));
}

}  // namespace

TEST(FilterGlob, Table) {
    struct Case {
        const char* glob;
        const char* name;
        bool match;
    } cases[] = {
        {"*.jpeg", "Holiday Photo.JPEG", true},  // any case, spaces in the name
        {"*.jpeg", "photo.jpe", false},
        {"*.jpeg", "a.jpeg.txt", false},
        {"*.tar.gz", "src.tar.gz", true},
        {"*.tar.gz", "src.tgz", false},
        {"*", "", true},
        {"*", ".bashrc", true},  // a leading dot is an ordinary character
        {"?", "", false},
        {"?", "x", true},
        {"??.c", "ab.c", true},
        {"??.c", "a.c", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*a*a*a*", "aaa", true},
        {"*a*a*a*", "aa", false},
        {"**", "abc", true},
        {"[ab]*", "b1", true},
        {"[ab]*", "c1", false},
        {"[a-c]x", "Bx", true},  // ranges in either case
        {"[a-c]x", "dx", false},
        {"[!a-c]x", "dx", true},
        {"[^a-c]x", "ax", false},
        {"[]a]", "]", true},   // "]" first belongs to the set
        {"[a-]", "-", true},   // "-" last is itself
        {"[ab", "[ab", true},  // not closed: "[" is itself
        {"[ab", "a", false},
        {"report", "REPORT", true},
        {"report", "reports", false},
        {"*\x94*", "Br\x99tchen", true},  // o and O diaeresis of code page 437
        {"caf\x82", "CAF\x90", true},     // e acute
        {"?.txt", "\x3f.txt", true},      // a character the code page lacks reads "?"
        {"x?.txt", "x.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Match(c.glob, c.name), c.match) << c.glob << " / " << c.name;
}

// The globs go into one block of exact size; any glob matching lets a
// name through; with no room the filter is dropped whole.
TEST(FilterGlob, BlockOfGlobs) {
    heap::InitHeap(640);
    heap::SetNilOnFailure(true);
    FileDialogInit();
    const int32_t blocks = heap::BlocksInUse();
    ASSERT_TRUE(AddFilterGlob("*.png"));
    ASSERT_TRUE(AddFilterGlob("*.jpeg"));
    EXPECT_TRUE(AddFilterGlob("")) << "an empty glob adds nothing";
    EXPECT_EQ(FilterBytes, 6 + 7);
    EXPECT_EQ(heap::BlocksInUse(), blocks + 1);
    EXPECT_TRUE(FilterMatches("A.PNG"));
    EXPECT_TRUE(FilterMatches("b.jpeg"));
    EXPECT_FALSE(FilterMatches("c.gif"));
    FreeFilter();
    EXPECT_EQ(FilterGlobs, nullptr);
    EXPECT_EQ(heap::BlocksInUse(), blocks);

    // A heap too full for the next glob: no filter at all, nothing kept.
    ASSERT_TRUE(AddFilterGlob("*.png"));
    for (uint32_t n = heap::MaxBlock; n >= heap::Granule;)
        if (!heap::GetMem(n)) n /= 2;  // what is left goes too; InitHeap gives it back
    EXPECT_FALSE(AddFilterGlob("*.jpeg"));
    EXPECT_EQ(FilterGlobs, nullptr);
    EXPECT_EQ(FilterBytes, 0);
    heap::InitHeap(640);
}
