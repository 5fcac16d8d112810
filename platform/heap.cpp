// The bounded heap: one fixed arena, first fit over an address-ordered free
// list whose neighbours merge on release. Blocks are 8-byte granules; a side
// table keeps each live block's exact size, so that a release with the wrong
// size, a second release or a foreign pointer is caught at once.
#include "platform/heap.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/internal.h"
#include "platform/system.h"

namespace heap {

namespace {

constexpr uint32_t Granule = 8;    // allocation unit and alignment, bytes
constexpr uint32_t NoBlock = ~0u;  // end of the free list

// A free block keeps its link in its own first 8 bytes.
struct FreeBlock {
    uint32_t next;   // granule index of the next free block (higher address), or NoBlock
    uint32_t size;   // granules in this block, >= 1
};

std::unique_ptr<uint64_t[]> Arena;   // the arena, 8-byte aligned
uint32_t ArenaGranules = 0;          // size of the arena in granules
uint32_t FreeHead = NoBlock;         // first free block (lowest address)
uint32_t FreeGranules = 0;           // sum of all free blocks
std::vector<uint16_t> LiveSize;      // per granule: exact byte size of the block starting there, 0 = none
int32_t LiveBlocks = 0;              // blocks given out and not yet released
bool NilOnFailure = false;           // false: a failed allocation is run-time error 203

FreeBlock& At(uint32_t g) { return *reinterpret_cast<FreeBlock*>(Arena.get() + g); }
uint32_t GranulesFor(uint32_t bytes) { return (bytes + Granule - 1) / Granule; }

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
    FreeHead = 0;
    At(0) = FreeBlock{NoBlock, ArenaGranules};
    FreeGranules = ArenaGranules;
    LiveBlocks = 0;
}

void SetNilOnFailure(bool on) { NilOnFailure = on; }

void* GetMem(uint32_t size) {
    EnsureArena();
    if (size > 0 && size <= MaxBlock) {
        uint32_t need = GranulesFor(size);
        // 1. First fit: the lowest free block that is large enough.
        uint32_t prev = NoBlock;
        for (uint32_t g = FreeHead; g != NoBlock; prev = g, g = At(g).next) {
            FreeBlock b = At(g);
            if (b.size < need) continue;
            // 2. Take its front; the rest stays on the list in its place.
            uint32_t rest = b.next;
            if (b.size > need) {
                rest = g + need;
                At(rest) = FreeBlock{b.next, b.size - need};
            }
            (prev == NoBlock ? FreeHead : At(prev).next) = rest;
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
    // 1. The pointer must be the start of a live block of exactly this size.
    auto base = reinterpret_cast<uintptr_t>(Arena.get());
    auto bp = reinterpret_cast<uintptr_t>(p);
    if (bp < base || bp >= base + uintptr_t{ArenaGranules} * Granule) BadRelease(p, size, "not a heap block");
    uintptr_t offset = bp - base;
    if (offset % Granule) BadRelease(p, size, "not a heap block");
    uint32_t g = static_cast<uint32_t>(offset / Granule);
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
    // 2. Find its place in the address-ordered list.
    uint32_t prev = NoBlock, next = FreeHead;
    while (next != NoBlock && next < g) prev = next, next = At(next).next;
    // 3. Link it in, merging with the block after and the block before.
    FreeBlock b{next, n};
    if (next != NoBlock && g + n == next) b = FreeBlock{At(next).next, n + At(next).size};
    if (prev != NoBlock && prev + At(prev).size == g) {
        At(prev) = FreeBlock{b.next, At(prev).size + b.size};
    } else {
        At(g) = b;
        (prev == NoBlock ? FreeHead : At(prev).next) = g;
    }
}

int32_t MemAvail() {
    EnsureArena();
    return static_cast<int32_t>(FreeGranules * Granule);
}

int32_t MaxAvail() {
    EnsureArena();
    uint32_t best = 0;
    for (uint32_t g = FreeHead; g != NoBlock; g = At(g).next)
        if (At(g).size > best) best = At(g).size;
    return static_cast<int32_t>(best * Granule);
}

int32_t BlocksInUse() { return LiveBlocks; }

}  // namespace heap
