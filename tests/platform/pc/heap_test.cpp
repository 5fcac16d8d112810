// The bounded heap: first fit, merging of neighbours, the size limit, the
// failure policy, the two free-memory figures, and bad releases.
#include "platform/pc/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

class HeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        heap::InitHeap(64);
        heap::SetNilOnFailure(true);
    }
    void TearDown() override { heap::InitHeap(heap::DefaultKib); }
};

TEST_F(HeapTest, FreshArenaIsOneBlock) {
    EXPECT_EQ(heap::MemAvail(), 64 * 1024);
    EXPECT_EQ(heap::MaxAvail(), 64 * 1024);
    EXPECT_EQ(heap::BlocksInUse(), 0);
    // The largest arena keeps the free figure within six digits.
    for (uint32_t kib : {1u, 640u, 976u}) {
        heap::InitHeap(kib);
        EXPECT_EQ(heap::MemAvail(), static_cast<int32_t>(kib * 1024)) << kib;
    }
    EXPECT_LE(heap::MemAvail(), 999999);
}

TEST_F(HeapTest, SizesRoundToEightAndBlocksAreAligned) {
    for (uint32_t size : {1u, 7u, 8u, 9u, 100u, 65528u}) {
        int32_t before = heap::MemAvail();
        void* p = heap::GetMem(size);
        ASSERT_NE(p, nullptr) << "size " << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << "size " << size;
        EXPECT_EQ(before - heap::MemAvail(), static_cast<int32_t>((size + 7) / 8 * 8)) << "size " << size;
        heap::FreeMem(p, size);
        EXPECT_EQ(heap::MemAvail(), before) << "size " << size;
    }
}

TEST_F(HeapTest, RejectsZeroAndOversizeWithNil) {
    heap::InitHeap(200);
    heap::SetNilOnFailure(true);
    EXPECT_EQ(heap::GetMem(0), nullptr);
    EXPECT_EQ(heap::GetMem(heap::MaxBlock + 1), nullptr);
    void* p = heap::GetMem(heap::MaxBlock);
    EXPECT_NE(p, nullptr);
    heap::FreeMem(p, heap::MaxBlock);
}

TEST_F(HeapTest, FirstFitTakesTheLowestHoleThatFits) {
    void* a = heap::GetMem(64);
    void* b = heap::GetMem(32);
    void* c = heap::GetMem(128);
    void* d = heap::GetMem(16);
    heap::FreeMem(a, 64);   // hole of 64 at the start
    heap::FreeMem(c, 128);  // hole of 128 further on
    // Too big for the first hole: the second one.
    void* e = heap::GetMem(100);
    EXPECT_EQ(e, c);
    // Fits the first hole: its front.
    void* f = heap::GetMem(24);
    EXPECT_EQ(f, a);
    void* g = heap::GetMem(40);
    EXPECT_EQ(static_cast<char*>(g), static_cast<char*>(a) + 24);
    for (auto [p, n] : {std::pair{b, 32u}, {d, 16u}, {e, 100u}, {f, 24u}, {g, 40u}}) heap::FreeMem(p, n);
    EXPECT_EQ(heap::MaxAvail(), 64 * 1024);
}

TEST_F(HeapTest, ReleasesMergeWithBothNeighbours) {
    // Three neighbours released in each order end as one block again.
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        void* p[3] = {heap::GetMem(40), heap::GetMem(40), heap::GetMem(40)};
        void* guard = heap::GetMem(8);  // keeps the top of the arena apart
        for (int i : order) heap::FreeMem(p[i], 40);
        // One block of 120 again: it takes an allocation of that size.
        void* whole = heap::GetMem(120);
        EXPECT_EQ(whole, p[0]) << "order " << order[0] << order[1] << order[2];
        heap::FreeMem(whole, 120);
        heap::FreeMem(guard, 8);
        EXPECT_EQ(heap::MaxAvail(), 64 * 1024);
    }
}

TEST_F(HeapTest, FiguresWithManySmallNodes) {
    std::vector<void*> nodes;
    while (void* p = heap::GetMem(24)) nodes.push_back(p);
    EXPECT_EQ(nodes.size(), 64u * 1024 / 24);
    EXPECT_EQ(heap::MemAvail(), 64 * 1024 % 24 / 8 * 8);
    EXPECT_EQ(heap::BlocksInUse(), static_cast<int32_t>(nodes.size()));
    // Every other node released: many small holes, none merged.
    for (size_t i = 0; i < nodes.size(); i += 2) heap::FreeMem(nodes[i], 24);
    EXPECT_EQ(heap::MaxAvail(), 24);
    for (size_t i = 1; i < nodes.size(); i += 2) heap::FreeMem(nodes[i], 24);
    EXPECT_EQ(heap::MaxAvail(), 64 * 1024);
    EXPECT_EQ(heap::BlocksInUse(), 0);
}

TEST_F(HeapTest, RandomChurnKeepsBlocksApartAndFiguresRight) {
    // Blocks of mixed sizes come and go; each is filled with its own byte, so
    // an overlap shows when it is released. The figures must match the model.
    struct Live {
        uint8_t* p;
        uint32_t size;
        uint8_t fill;
    };
    std::vector<Live> live;
    std::mt19937 rng(1234);
    int32_t used = 0;
    for (int step = 0; step < 20000; ++step) {
        bool release = !live.empty() && (rng() % 100 < 45 || heap::MaxAvail() < 4096);
        if (release) {
            size_t i = rng() % live.size();
            Live b = live[i];
            for (uint32_t k = 0; k < b.size; ++k) ASSERT_EQ(b.p[k], b.fill) << "step " << step;
            heap::FreeMem(b.p, b.size);
            used -= static_cast<int32_t>((b.size + 7) / 8 * 8);
            live[i] = live.back();
            live.pop_back();
        } else {
            uint32_t size = rng() % 8 == 0 ? 1 + rng() % 3000 : 1 + rng() % 64;
            auto* p = static_cast<uint8_t*>(heap::GetMem(size));
            if (!p) continue;
            auto fill = static_cast<uint8_t>(step);
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
            used += static_cast<int32_t>((size + 7) / 8 * 8);
        }
        ASSERT_EQ(heap::MemAvail(), 64 * 1024 - used) << "step " << step;
        ASSERT_EQ(heap::BlocksInUse(), static_cast<int32_t>(live.size()));
    }
    for (const Live& b : live) heap::FreeMem(b.p, b.size);
    EXPECT_EQ(heap::MaxAvail(), 64 * 1024);
}

TEST_F(HeapTest, RecordsAreValueInitialisedAndPointersCleared) {
    struct Rec {
        int a;
        Rec* next;
    };
    Rec* r = heap::NewRec<Rec>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->a, 0);
    EXPECT_EQ(r->next, nullptr);
    heap::DisposeRec(r);
    EXPECT_EQ(r, nullptr);
    heap::DisposeRec(r);  // null: nothing happens
    EXPECT_EQ(heap::BlocksInUse(), 0);
}

using HeapDeathTest = HeapTest;

TEST_F(HeapDeathTest, BadReleasesStopAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* p = heap::GetMem(40);
    int local = 0;
    EXPECT_EXIT(heap::FreeMem(p, 48), ::testing::ExitedWithCode(1), "allocated with 40 bytes");
    EXPECT_EXIT(heap::FreeMem(p, 39), ::testing::ExitedWithCode(1), "allocated with 40 bytes");
    EXPECT_EXIT(heap::FreeMem(&local, 4), ::testing::ExitedWithCode(1), "not a heap block");
    EXPECT_EXIT(heap::FreeMem(static_cast<char*>(p) + 8, 32), ::testing::ExitedWithCode(1), "not allocated");
    EXPECT_EXIT(
        {
            heap::FreeMem(p, 40);
            heap::FreeMem(p, 40);
        },
        ::testing::ExitedWithCode(1), "released twice");
}

TEST_F(HeapDeathTest, FailureBeforeTheNilPolicyIsRunError203) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    heap::SetNilOnFailure(false);
    EXPECT_EXIT(heap::GetMem(heap::MaxBlock + 1), ::testing::ExitedWithCode(1), "");
}

}  // namespace
