// The bounded heap: one fixed arena, first fit over the free blocks in
// address order, neighbours merged on release. Blocks are 8-byte granules;
// the free blocks and each live block's exact size are kept beside the arena,
// so a release with the wrong size, a second release or a foreign pointer is
// caught at once, and a release costs a lookup, not a walk. A failure ends
// the program through the run-time, which is told the count of live blocks.
#include "platform/pc/heap.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "platform/pc/internal.h"
#include "platform/pc/system.h"

namespace heap {

namespace {

std::unique_ptr<uint64_t[]> Arena;      // the arena, 8-byte aligned
uint32_t ArenaGranules = 0;             // size of the arena in granules
std::map<uint32_t, uint32_t> FreeList;  // free blocks by address: first granule -> granules; never adjacent
uint32_t FreeGranules = 0;              // sum of all free blocks
std::vector<uint16_t> LiveSize;         // per granule: exact byte size of the block starting there, 0 = none
int32_t LiveBlocks = 0;                 // blocks given out and not yet released
bool NilOnFailure = false;              // false: a failed allocation is run-time error 203

uint32_t GranulesFor(uint32_t bytes) {
    return BlockBytes(bytes) / Granule;
}

void EnsureArena() {
    if (!Arena) InitHeap(DefaultKib);
}

[[noreturn]] void BadRelease(const void* p, uint32_t size, const char* why) {
    std::fflush(stdout);
    std::fprintf(stderr, "fdialog: heap: bad release of %u bytes at %p: %s\n", size, p, why);
    sys::CheckFailed(__FILE__, __LINE__, "FreeMem", why);
}

}  // namespace

void InitHeap(uint32_t kib) {
    if (kib < 1) kib = 1;
    if (kib > MaxKib) kib = MaxKib;
    ArenaGranules = kib * 1024 / Granule;
    Arena = std::make_unique<uint64_t[]>(ArenaGranules);
    LiveSize.assign(ArenaGranules, 0);
    FreeList.clear();
    FreeList[0] = ArenaGranules;
    FreeGranules = ArenaGranules;
    LiveBlocks = 0;
    sys::WatchHeapBlocks(&LiveBlocks);
}

void SetNilOnFailure(bool on) {
    NilOnFailure = on;
}

void* GetMem(uint32_t size) {
    EnsureArena();
    if (size > 0 && size <= MaxBlock) {
        uint32_t need = GranulesFor(size);
        // First fit: the lowest free block that is large enough.
        for (auto it = FreeList.begin(); it != FreeList.end(); ++it) {
            auto [g, n] = *it;
            if (n < need) continue;
            // Take its front; the rest stays free.
            FreeList.erase(it);
            if (n > need) FreeList.emplace(g + need, n - need);
            FreeGranules -= need;
            LiveSize[g] = static_cast<uint16_t>(size);
            ++LiveBlocks;
            return Arena.get() + g;
        }
    }
    if (!NilOnFailure) sys::RunError(203);
    return nullptr;
}

void FreeMem(void* p, uint32_t size) {
    if (!p) return;
    EnsureArena();
    // The pointer must be the start of a live block of exactly this size.
    auto base = reinterpret_cast<uintptr_t>(Arena.get());
    auto bp = reinterpret_cast<uintptr_t>(p);
    if (bp < base || bp >= base + uintptr_t{ArenaGranules} * Granule) BadRelease(p, size, "not a heap block");
    uintptr_t offset = bp - base;
    if (offset % Granule) BadRelease(p, size, "not a heap block");
    auto g = static_cast<uint32_t>(offset / Granule);
    if (LiveSize[g] == 0) BadRelease(p, size, "not allocated (released twice?)");
    if (LiveSize[g] != size) {
        char why[64];
        std::snprintf(why, sizeof why, "allocated with %u bytes", LiveSize[g]);
        BadRelease(p, size, why);
    }
    uint32_t n = GranulesFor(size);
    LiveSize[g] = 0;
    --LiveBlocks;
    FreeGranules += n;
    // Merge with the free block after it and the one before it.
    auto next = FreeList.lower_bound(g);
    if (next != FreeList.end() && next->first == g + n) {
        n += next->second;
        next = FreeList.erase(next);
    }
    if (next != FreeList.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == g) {
            prev->second += n;
            return;
        }
    }
    FreeList.emplace_hint(next, g, n);
}

int32_t MemAvail() {
    EnsureArena();
    return static_cast<int32_t>(FreeGranules * Granule);
}

int32_t MaxAvail() {
    EnsureArena();
    uint32_t best = 0;
    for (auto [g, n] : FreeList) best = std::max(best, n);
    return static_cast<int32_t>(best * Granule);
}

int32_t BlocksInUse() {
    return LiveBlocks;
}

}  // namespace heap
