// The listing's order without the disk: CompareEntries, CapitalizeName,
// InsertSorted and InsertFirst on the bounded heap, and the failure path
// of an exhausted heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "filedlg/internal.h"
#include "platform/pc/heap.h"

using namespace filedlg;

namespace {

NameText Padded(const char* s) {
    NameText n = s;
    n.SetLength(13, ' ');
    return n;
}

DirEntry Entry(const char* name, uint8_t attr = 0x20) {
    DirEntry e;
    e.Attr = attr;
    e.Name = Padded(name);
    return e;
}

std::string Trimmed(const NameText& n) {
    std::string s = n.Str();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The names from head to tail, checking the back links on the way.
std::vector<std::string> Walk() {
    std::vector<std::string> names;
    DirEntry* prev = nullptr;
    for (DirEntry* p = ListHead; p; p = p->Next) {
        EXPECT_EQ(p->Prev, prev) << "broken back link at " << Trimmed(p->Name);
        names.push_back(Trimmed(p->Name));
        prev = p;
    }
    EXPECT_EQ(ListTail, prev);
    return names;
}

class ListOrder : public ::testing::Test {
protected:
    void SetUp() override {
        heap::InitHeap(640);
        heap::SetNilOnFailure(true);
        FileDialogInit();
    }
    void TearDown() override {
        FreeList();
        EXPECT_EQ(heap::BlocksInUse(), 0);
    }
};

}  // namespace

TEST(CompareEntries, Table) {
    struct Case {
        const char *a, *b;
        int want;
    } cases[] = {
        {"\\ZZZ", "Aaa", -1},  // directories before files
        {"Aaa", "\\ZZZ", 1},
        {"\\..", "\\0DIR", -1},  // the dot sorts before digits and letters
        {"\\..", "\\ARCHIVE.OLD", -1},
        {"\\ARCHIVE.OLD", "\\DATA", -1},
        {"Ab.txt", "Ab1.txt", -1},
        {"Ab.txt", "B.txt", -1},
        {"Ab", "Abc", -1},  // a name before a longer one it begins
        {"Readme", "Readme", 0},
        {"a", "B", 1},       // case-sensitive byte order
        {"\x82x", "zz", 1},  // unsigned codes
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareEntries(Padded(c.a), Padded(c.b)), c.want) << c.a << " vs " << c.b;
    // Unpadded strings: the shorter prefix is smaller.
    EXPECT_EQ(CompareEntries(NameText("Ab"), NameText("Ab ")), -1);
    EXPECT_EQ(CompareEntries(NameText(""), NameText("")), 0);
}

TEST(CapitalizeName, Table) {
    struct Case {
        const char *in, *want;
    } cases[] = {
        {"README", "Readme"},
        {"X_FILE.C", "X_file.c"},
        {"1ST.TXT", "1st.txt"},
        {"AUTOEXEC.BAT", "Autoexec.bat"},
        {"", ""},
        {"A", "A"},
        {"ab~1.TXT", "ab~1.txt"},
        {"@Z[", "@z["},
    };
    for (const Case& c : cases) EXPECT_EQ(CapitalizeName(c.in).Str(), c.want) << c.in;
}

TEST_F(ListOrder, AnyInsertionOrderGivesTheSortedList) {
    const std::vector<std::vector<const char*>> orders = {
        {"\\..", "\\DATA", "Ab.txt", "B.txt"},             // ascending: the append path
        {"B.txt", "Ab.txt", "\\DATA", "\\.."},             // descending: the prepend path
        {"Ab.txt", "\\DATA", "B.txt", "\\..", "Ab1.txt"},  // middle inserts
    };
    for (const auto& order : orders) {
        FreeList();
        for (const char* n : order) {
            InsertSorted(Entry(n, n[0] == '\\' ? 0x10 : 0x20));
            EXPECT_EQ(AllocFailed, 0);
        }
        std::vector<std::string> got = Walk();
        std::vector<std::string> want(order.begin(), order.end());
        std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
            return CompareEntries(Padded(a.c_str()), Padded(b.c_str())) < 0;
        });
        EXPECT_EQ(got, want) << "first inserted: " << order[0];
    }
}

// Long insertion sequences of every shape the searches give: ascending runs
// that the listing orders differently from DOS (F_.. after FA.. in DOS
// order), descending runs, random names with many equals, directories among
// files. The list must equal a stable sort of the input, equal names in
// the order they came (Size numbers them).
TEST_F(ListOrder, LongSequencesGiveAStableSortedList) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
    };
    std::vector<Case> cases(4);
    cases[0].what = "FA.. then F_.. then \\DIRS, each ascending";
    for (int i = 0; i < 150; ++i) cases[0].names.push_back("Fa" + std::to_string(1000 + i));
    for (int i = 0; i < 150; ++i) cases[0].names.push_back("F_" + std::to_string(1000 + i));
    for (int i = 0; i < 20; ++i) cases[0].names.push_back("\\D" + std::to_string(100 + i));
    cases[1].what = "two interleaved descending runs";
    for (int i = 150; i > 0; --i) {
        cases[1].names.push_back("B" + std::to_string(1000 + i));
        cases[1].names.push_back("A" + std::to_string(1000 + i));
    }
    cases[2].what = "random names from a small set (many equal)";
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const char* pool[] = {"A", "A_", "Aa", "Ab", "B", "\\..", "\\A", "Z~1", "a", "_x", "^y", "`z"};
    for (int i = 0; i < 400; ++i) cases[2].names.push_back(pool[next() % 12]);
    cases[3].what = "ascending runs broken by single low names";
    for (int i = 0; i < 300; ++i)
        cases[3].names.push_back(i % 7 == 6 ? "A" + std::to_string(i) : "M" + std::to_string(1000 + i));
    for (const Case& c : cases) {
        FreeList();
        for (size_t i = 0; i < c.names.size(); ++i) {
            DirEntry e = Entry(c.names[i].c_str(), c.names[i][0] == '\\' ? 0x10 : 0x20);
            e.Size = static_cast<int32_t>(i);
            InsertSorted(e);
        }
        std::vector<std::pair<std::string, int32_t>> want;
        for (size_t i = 0; i < c.names.size(); ++i) want.push_back({c.names[i], static_cast<int32_t>(i)});
        std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) {
            return CompareEntries(Padded(a.first.c_str()), Padded(b.first.c_str())) < 0;
        });
        std::vector<std::pair<std::string, int32_t>> got;
        for (DirEntry* p = ListHead; p; p = p->Next) got.push_back({Trimmed(p->Name), p->Size});
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(Walk().size(), c.names.size()) << c.what;
    }
}

TEST_F(ListOrder, EqualNamesKeepInsertionOrder) {
    const int32_t sizes[] = {1, 2, 3, 4};
    InsertSorted(Entry("Zed"));
    for (int32_t s : sizes) {
        DirEntry e = Entry("Same");
        e.Size = s;
        InsertSorted(e);  // after all equal names, through the scan
    }
    InsertSorted(Entry("Abc"));
    std::vector<int32_t> got;
    for (DirEntry* p = ListHead; p; p = p->Next)
        if (Trimmed(p->Name) == "Same") got.push_back(p->Size);
    EXPECT_EQ(got, std::vector<int32_t>(std::begin(sizes), std::end(sizes)));
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Abc", "Same", "Same", "Same", "Same", "Zed"}));
}

TEST_F(ListOrder, InsertFirstAlwaysPrepends) {
    InsertFirst(Entry("Zed"));
    InsertFirst(Entry("Abc"));
    InsertFirst(Entry("Mid"));
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Mid", "Abc", "Zed"}));
}

TEST_F(ListOrder, CopiesFieldsAndOverwritesLinks) {
    DirEntry e = Entry("File.txt", 0x23);
    e.Time = 0x12345678;
    e.Size = 2147483647;
    e.Next = e.Prev = reinterpret_cast<DirEntry*>(&e);  // must not survive the copy
    InsertSorted(e);
    ASSERT_NE(ListHead, nullptr);
    EXPECT_EQ(ListHead->Next, nullptr);
    EXPECT_EQ(ListHead->Prev, nullptr);
    EXPECT_EQ(ListHead->Attr, 0x23);
    EXPECT_EQ(ListHead->Time, 0x12345678);
    EXPECT_EQ(ListHead->Size, 2147483647);
}

// FileDialogInit forgets whatever the list pointers held: pointers into a
// heap that is gone, here, and the first insertion starts a new list.
TEST_F(ListOrder, InitForgetsStalePointers) {
    static DirEntry stale[2];
    static uint8_t staleGlobs[4];
    ListHead = &stale[0];
    ListTail = &stale[1];
    DlgKind = DialogKind::Save;
    FilterGlobs = staleGlobs;
    FilterBytes = sizeof staleGlobs;
    FilterOn = true;
    FileDialogInit();
    EXPECT_EQ(ListHead, nullptr);
    EXPECT_EQ(ListTail, nullptr);
    EXPECT_EQ(DlgKind, DialogKind::Open) << "a dialog opens files unless the program says otherwise";
    EXPECT_EQ(FilterGlobs, nullptr);
    EXPECT_EQ(FilterBytes, 0);
    EXPECT_FALSE(FilterOn);
    InsertSorted(Entry("B"));
    InsertSorted(Entry("A"));
    EXPECT_EQ(Walk(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(stale[0].Next, nullptr) << "a node of the old list was linked to";
    EXPECT_EQ(stale[1].Next, nullptr) << "a node of the old list was linked to";
}

TEST_F(ListOrder, ExhaustedHeapLeavesTheListUnchanged) {
    heap::InitHeap(1);  // room for a few nodes only
    heap::SetNilOnFailure(true);
    FileDialogInit();
    int stored = 0;
    for (int i = 0; i < 200; ++i) {
        char name[14];
        std::snprintf(name, sizeof name, "F%04d", i);
        InsertSorted(Entry(name));
        if (AllocFailed == 0) ++stored;
    }
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 200);
    EXPECT_EQ(AllocFailed, 255);
    EXPECT_EQ(static_cast<int>(Walk().size()), stored);
    InsertFirst(Entry("X"));
    EXPECT_EQ(AllocFailed, 255);
    EXPECT_EQ(static_cast<int>(Walk().size()), stored);
    // Freeing gives the room back: the next insertion succeeds again.
    FreeList();
    EXPECT_EQ(ListHead, nullptr);
    EXPECT_EQ(ListTail, nullptr);
    InsertFirst(Entry("X"));
    EXPECT_EQ(AllocFailed, 0);
}
