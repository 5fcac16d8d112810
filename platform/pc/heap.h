// The bounded heap of a DOS program: a fixed arena, first fit, at most
// 65,528 bytes an allocation, exact-size release, and the two figures the
// system shows (all free memory, the largest free block).
#pragma once

#include <cstdint>
#include <new>

namespace heap {

constexpr uint32_t MaxBlock = 65528;  // largest single allocation
constexpr uint32_t DefaultKib = 640;
constexpr uint32_t MaxKib = 976;
constexpr uint32_t Granule = 8;  // allocation unit and alignment, bytes

// What a block of size bytes takes from the arena: whole granules.
constexpr uint32_t BlockBytes(uint32_t size) {
    return (size + Granule - 1) / Granule * Granule;
}

// Sets up a new arena of kib KiB; every earlier block is forgotten.
void InitHeap(uint32_t kib);

// Null when the heap cannot give size bytes (or size is 0 or too large),
// once the nil policy is set; before that a failure is run-time error 203.
void* GetMem(uint32_t size);
// Releases a block with the size it was allocated with. A wrong size, a
// double release or a foreign pointer stops the program at once.
void FreeMem(void* p, uint32_t size);

void SetNilOnFailure(bool on);

int32_t MemAvail();  // all free bytes together
int32_t MaxAvail();  // the largest free block
int32_t BlocksInUse();

// Typed forms for heap records: value-initialised, or null.
template <class T>
T* NewRec() {
    void* p = GetMem(sizeof(T));
    return p ? new (p) T() : nullptr;
}
// Releases the record and sets the owning pointer to null.
template <class T>
void DisposeRec(T*& p) {
    if (!p) return;
    FreeMem(p, sizeof(T));
    p = nullptr;
}

}  // namespace heap
