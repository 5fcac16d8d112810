// The name tables: for each host directory, every host entry seen under its
// one DOS name for the whole run. Host names are stored once, in an arena;
// records are 16 bytes; the lookups by host name and by DOS name are flat
// open-addressing indexes of record numbers keyed by 64-bit hashes. A table
// not used for a while keeps only its records and arena; one that can be
// made again exactly is released once other tables hold too many records,
// leaving a stub. POSIX only.
//
// [SECTION] state
// [SECTION] hashes, indexes and sorting
// [SECTION] tables
// [SECTION] handing out names
// [SECTION] lookups and claims
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

#include "platform/dos/dos_tree.h"

namespace dos {

// [SECTION] state

namespace {
std::unordered_map<std::string, std::shared_ptr<DirTable>> Tables;  // host directory -> its table
uint64_t LastSweep = 0;  // CallSerial at the last look for unused tables
uint64_t HashSeed = 0;   // per run, so that no set of names is slow by design; 0 until first used
// Room for keys that grows and is not zero-filled, since every user writes
// each key before it reads it; given back when large.
struct KeyRoomRec {
    std::unique_ptr<SortRec[]> Keys;
    size_t Size = 0;
    SortRec* Hold(size_t n) {
        if (Size < n) {
            Keys.reset(new SortRec[n]);
            Size = n;
        }
        return Keys.get();
    }
    void Release() {
        if (Size > 4096) {
            Keys.reset();
            Size = 0;
        }
    }
};
KeyRoomRec SortTemp;  // the other half of SortRecs's passes
KeyRoomRec KeyRoom;   // the keys of a reading's sorts (KeySpace)
constexpr uint32_t MinSlots = 16;

// What a released table leaves: nothing per entry.
struct StubRec {
    uint32_t Count;
    uint64_t Sum, Xor;
};
std::unordered_map<std::string, StubRec> Stubs;  // host directory -> the stub of its released table
DirTable* InUse = nullptr;                       // the table TableOf gave last
uint64_t Turns = 0;                              // counts the changes of the table in use
size_t Held = 0;                                 // records of the tables, as last counted (TableWeight)
size_t CacheRecords = TableCacheRecords;
size_t HeldAtLastTry = 0;      // Held when the last look for tables to release left too many
uint64_t SerialAtLastTry = 0;  // CallSerial then
}  // namespace

// [SECTION] hashes, indexes and sorting

namespace {

constexpr uint64_t MulA = 0xbf58476d1ce4e5b9ull, MulB = 0x94d049bb133111ebull;

uint64_t Finish(uint64_t x) {
    x ^= x >> 30;
    x *= MulA;
    x ^= x >> 27;
    x *= MulB;
    return x ^ (x >> 31);
}

uint64_t Seed() {
    if (HashSeed == 0) {
        uint64_t s = 0x9e3779b97f4a7c15ull;
        if (auto* random = reinterpret_cast<const unsigned char*>(getauxval(AT_RANDOM)))
            std::memcpy(&s, random, sizeof s);
        HashSeed = s | 1;
    }
    return HashSeed;
}

uint64_t HashFcb(const FcbName& f) {
    uint64_t lo = 0, hi = 0;
    std::memcpy(&lo, f.Ch, 8);
    std::memcpy(&hi, f.Ch + 8, 3);
    return Finish((lo ^ Seed()) * MulB + hi);
}

// The smallest power of two of slots that holds n keys at most 4/5 full.
uint32_t SlotsFor(size_t n) {
    uint32_t cap = MinSlots;
    while (cap / 5 * 4 < n + 1) cap *= 2;
    return cap;
}

uint64_t SlotOf(uint64_t h, int32_t rec) {
    return (h & 0xFFFFFFFF00000000ull) | (static_cast<uint64_t>(rec) + 1);
}

int32_t RecOf(uint64_t slot) {
    return static_cast<int32_t>(slot & 0xFFFFFFFF) - 1;
}

// Places rec under hash h in the first free slot of its probe sequence.
void Put(IndexRec& ix, uint64_t h, int32_t rec) {
    size_t mask = ix.Slots.size() - 1;
    size_t i = h & mask;
    while (ix.Slots[i]) i = (i + 1) & mask;
    ix.Slots[i] = SlotOf(h, rec);
    ++ix.Used;
}

bool Full(const IndexRec& ix) {
    return ix.Used + 1 > ix.Slots.size() / 5 * 4;
}

size_t HostLenOf(const DirTable& t, const NameRec& r) {
    return r.HostLen < 255 ? r.HostLen : std::strlen(t.Arena.data() + (r.HostAt & ~DeadBit));
}

bool SameHost(const DirTable& t, int32_t r, std::string_view name) {
    const NameRec& n = t.Names[r];
    if ((n.HostAt & DeadBit) || n.HostLen != std::min<size_t>(name.size(), 255)) return false;
    if (n.HostLen == 255 && HostLenOf(t, n) != name.size()) return false;
    return std::memcmp(t.Arena.data() + n.HostAt, name.data(), name.size()) == 0;
}

bool SameDos(const NameRec& r, const FcbName& dos) {
    return std::memcmp(r.Dos.Ch, dos.Ch, sizeof dos.Ch) == 0;
}

// A record made for a host name that has no DOS name (yet, or for good when
// its aliases are used up): dead, and in no index.
bool Unnamed(const NameRec& r) {
    return r.Dos.Ch[0] == ' ';
}

// Aliases, and the few plain names that hold a "~", are kept apart from the
// other DOS names: an alias can only meet those, so handing out aliases
// needs no index of the rest.
bool HasTilde(const FcbName& f) {
    uint64_t w;
    std::memcpy(&w, f.Ch, 8);
    uint64_t x = w ^ 0x7E7E7E7E7E7E7E7Eull;  // a zero byte where a "~" was
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

IndexRec& DosIndexOf(DirTable& t, bool tilde) {
    return tilde ? t.ByTilde : t.ByDos;
}

// The index of host names, built from the live records, with room for more.
void BuildHostIndex(DirTable& t, size_t more) {
    size_t live = 0;
    for (const NameRec& r : t.Names) live += !(r.HostAt & DeadBit);
    IndexRec& ix = t.ByHost;
    ix.Slots.assign(SlotsFor(live + more), 0);
    ix.Used = 0;
    for (size_t r = 0; r < t.Names.size(); ++r) {
        const NameRec& rec = t.Names[r];
        if (rec.HostAt & DeadBit) continue;
        Put(ix, HashHost(t.Arena.data() + rec.HostAt, HostLenOf(t, rec)), static_cast<int32_t>(r));
    }
}

// Places rec in its index of DOS names, over the slot of an earlier record
// with the same name: the latest record carrying a name is the one found.
void PutDos(DirTable& t, IndexRec& ix, int32_t rec) {
    const FcbName& dos = t.Names[rec].Dos;
    uint64_t h = HashFcb(dos);
    size_t mask = ix.Slots.size() - 1;
    uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        uint64_t s = ix.Slots[i];
        if (!s) break;
        if (static_cast<uint32_t>(s >> 32) == tag && SameDos(t.Names[RecOf(s)], dos)) {
            ix.Slots[i] = SlotOf(h, rec);
            return;
        }
    }
    Put(ix, h, rec);
}

// One index of DOS names, built from the records of its kind, with room
// for more.
void BuildDosIndex(DirTable& t, bool tilde, size_t more) {
    size_t count = 0;
    for (const NameRec& r : t.Names) count += !Unnamed(r) && HasTilde(r.Dos) == tilde;
    IndexRec& ix = DosIndexOf(t, tilde);
    ix.Slots.assign(SlotsFor(count + more), 0);
    ix.Used = 0;
    for (size_t r = 0; r < t.Names.size(); ++r)
        if (!Unnamed(t.Names[r]) && HasTilde(t.Names[r].Dos) == tilde) PutDos(t, ix, static_cast<int32_t>(r));
}

uint64_t StemKey(const StemRec& s, uint32_t& key2) {
    unsigned char b[8] = {};
    std::memcpy(b, s.Base, s.BaseLen);
    for (int i = 0; i < 2 && i < s.ExtLen; ++i) b[6 + i] = static_cast<unsigned char>(s.Ext[i]);
    key2 = 0x100u | (s.ExtLen > 2 ? static_cast<unsigned char>(s.Ext[2]) : 0u);
    uint64_t k;
    std::memcpy(&k, b, 8);
    return k;
}

// The counter of an alias stem, made at 0 when new.
uint32_t& TildeOf(DirTable& t, const StemRec& stem) {
    uint32_t key2;
    uint64_t key = StemKey(stem, key2);
    if (t.Tildes.empty() || t.TildesUsed + 1 > t.Tildes.size() / 5 * 4) {
        std::vector<TildeRec> old;
        old.swap(t.Tildes);
        t.Tildes.assign(old.empty() ? MinSlots : old.size() * 2, TildeRec{0, 0, 0});
        size_t mask = t.Tildes.size() - 1;
        for (const TildeRec& r : old) {
            if (!r.Key2) continue;
            size_t i = Finish(r.Key ^ Seed() ^ r.Key2) & mask;
            while (t.Tildes[i].Key2) i = (i + 1) & mask;
            t.Tildes[i] = r;
        }
    }
    size_t mask = t.Tildes.size() - 1;
    size_t i = Finish(key ^ Seed() ^ key2) & mask;
    for (; t.Tildes[i].Key2; i = (i + 1) & mask)
        if (t.Tildes[i].Key == key && t.Tildes[i].Key2 == key2) return t.Tildes[i].Next;
    t.Tildes[i] = TildeRec{key, key2, 0};
    ++t.TildesUsed;
    return t.Tildes[i].Next;
}

// Fetches ahead what a pass over keys in sorted order reads next: the
// record of the key 8 on and the host name of the key 4 on, which that
// order leaves scattered over the table.
void FetchAhead(const DirTable& t, const NameRec* recs, const SortRec* p, const SortRec* e) {
    if (e - p > 8) __builtin_prefetch(&recs[p[8].Val]);
    if (e - p > 4) __builtin_prefetch(t.Arena.data() + (recs[p[4].Val].HostAt & ~DeadBit));
}

// Room for n keys beside the ones being sorted.
SortRec* SortSpace(size_t n) {
    return SortTemp.Hold(n);
}

uint64_t HashSeeded(uint64_t seed, const char* p, size_t n) {
    uint64_t h = seed ^ (n * MulB);
    bool longName = n >= 8;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * MulA;
        h ^= h >> 29;
    }
    // The last n bytes as the low bytes of a word: in a name of 8 bytes or
    // more, from the 8 that end it (no call for a copy of a varying length).
    uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (longName && n > 0) {
            std::memcpy(&w, p + n - 8, 8);
            w >>= 8 * (8 - n);
        } else {
            for (size_t i = 0; i < n; ++i) w |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        }
    } else {
        std::memcpy(&w, p, n);
    }
    return Finish(h ^ w);
}

}  // namespace

uint64_t HashHost(const char* p, size_t n) {
    return HashSeeded(Seed(), p, n);
}

void FingerprintOf(const DirTable& t, uint32_t& count, uint64_t& sum, uint64_t& x) {
    uint64_t other = Finish(Seed() + 0x9e3779b97f4a7c15ull) | 1;
    count = static_cast<uint32_t>(t.Names.size());
    sum = x = 0;
    for (const NameRec& r : t.Names) {
        const char* name = t.Arena.data() + (r.HostAt & ~DeadBit);
        size_t len = HostLenOf(t, r);
        sum += HashSeeded(Seed(), name, len);
        x ^= HashSeeded(other, name, len);
    }
}

namespace {

// Sorts a run of at most 1,024 keys or a 64th of the keys being sorted,
// whichever is more (or of one Hi), through the room of SortTemp: Hi, then
// Lo within each run of one Hi.
void SortRun(SortRec* b, SortRec* e) {
    size_t n = static_cast<size_t>(e - b);
    auto less = [](const SortRec& x, const SortRec& y) { return x.Hi != y.Hi ? x.Hi < y.Hi : x.Lo < y.Lo; };
    if (n < 256) {
        std::sort(b, e, less);
        return;
    }
    // Hi by its eight bytes, least significant first; a byte that is the
    // same in every key (most, in a run split off by its first bytes) is
    // skipped.
    uint32_t count[8][256] = {};
    for (const SortRec* p = b; p != e; ++p) {
        uint64_t hi = p->Hi;
        for (int d = 0; d < 8; ++d) ++count[d][hi >> (8 * d) & 0xFF];
    }
    SortRec* src = b;
    SortRec* dst = SortSpace(n);
    for (int d = 0; d < 8; ++d) {
        const uint32_t* c = count[d];
        int shift = 8 * d;
        if (c[src->Hi >> shift & 0xFF] == n) continue;
        uint32_t at[256];
        for (uint32_t k = 0, sum = 0; k < 256; ++k) {
            at[k] = sum;
            sum += c[k];
        }
        for (const SortRec* p = src; p != src + n; ++p) dst[at[p->Hi >> shift & 0xFF]++] = *p;
        std::swap(src, dst);
    }
    if (src != b) std::memcpy(b, src, n * sizeof *b);
    // Then Lo within each run of one Hi (rare, and short but for names that
    // differ only in their extension).
    for (SortRec* r = b; r != e;) {
        SortRec* s = r + 1;
        bool sorted = true;
        for (; s != e && s->Hi == r->Hi; ++s) sorted = sorted && s[-1].Lo <= s->Lo;
        if (!sorted) {
            if (s - r > 32) {
                std::stable_sort(r, s, less);
            } else {
                for (SortRec* p = r + 1; p != s; ++p)
                    for (SortRec* q = p; q != r && q->Lo < q[-1].Lo; --q) std::swap(*q, q[-1]);
            }
        }
        r = s;
    }
}

// Splits [b, e) in place into runs of one value of the 8 bits of Hi at
// shift, in ascending order of that value: run k is [b + at[k], b + at[k + 1]).
void SplitInPlace(SortRec* b, SortRec* e, int shift, uint32_t (&at)[257]) {
    std::memset(at, 0, sizeof at);
    for (const SortRec* p = b; p != e; ++p) ++at[(p->Hi >> shift & 0xFF) + 1];
    for (int k = 0; k < 256; ++k) at[k + 1] += at[k];
    uint32_t next[256];
    std::memcpy(next, at, sizeof next);
    for (int k = 0; k < 256; ++k) {
        while (next[k] < at[k + 1]) {  // each key is moved once, straight to its run
            SortRec x = b[next[k]];
            int d = static_cast<int>(x.Hi >> shift & 0xFF);
            while (d != k) {
                std::swap(x, b[next[d]++]);
                d = static_cast<int>(x.Hi >> shift & 0xFF);
            }
            b[next[k]++] = x;
        }
    }
}

// Splits runs larger than small in place by the first 8 bits of Hi in
// which their keys differ, until each is small enough for SortRun: a sort
// needs no second room the size of its keys.
void SortSplit(SortRec* b, SortRec* e, size_t small) {
    if (static_cast<size_t>(e - b) <= small) {
        SortRun(b, e);
        return;
    }
    uint64_t diff = 0;
    for (const SortRec* p = b; p != e; ++p) diff |= p->Hi ^ b->Hi;
    if (!diff) {
        SortRun(b, e);  // one Hi: Lo alone
        return;
    }
    int top = 63 - __builtin_clzll(diff);
    uint32_t at[257];
    SplitInPlace(b, e, top >= 7 ? top - 7 : 0, at);
    for (int k = 0; k < 256; ++k)
        if (at[k + 1] - at[k] > 1) SortSplit(b + at[k], b + at[k + 1], small);
}

}  // namespace

void SortRecs(SortRec* b, SortRec* e) {
    size_t n = static_cast<size_t>(e - b);
    SortSplit(b, e, std::max<size_t>(1024, n / 64));
}

SortRec* KeySpace(size_t n) {
    return KeyRoom.Hold(n);
}

void ReserveSortSpace(size_t n) {
    KeyRoom.Hold(n);
    SortTemp.Hold(n);
}

void ReleaseSortSpace() {
    SortTemp.Release();
}

void ReleaseKeySpace() {
    KeyRoom.Release();
}

const void* GiveBackPages(const void* from, const void* to) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t lo = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
    uintptr_t hi = reinterpret_cast<uintptr_t>(to) & ~(page - 1);
    if (hi <= lo) return from;
    madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED);
    return reinterpret_cast<const void*>(hi);
}

// [SECTION] tables

void CompactTable(DirTable& t) {
    t.ByHost = IndexRec{};
    t.ByDos = IndexRec{};
    t.ByTilde = IndexRec{};
    t.ScanWork = 0;
    std::vector<TildeRec>().swap(t.Tildes);
    t.TildesUsed = 0;
    t.LastScan.reset();
    t.ScanSerial = 0;
    std::vector<ScanPos>().swap(t.LastOrder);
    std::vector<int32_t>().swap(t.LastRecs);
    t.ScanInOrder = false;
    t.OrderFresh = false;
    t.Names.shrink_to_fit();
    t.Arena.shrink_to_fit();
}

uint64_t TablesReleased = 0;
uint64_t TablesRemadeOther = 0;

namespace {

// Compacts the tables nobody has used for TableKeepCalls DOS calls.
void SweepTables() {
    LastSweep = CallSerial;
    for (auto& [dir, t] : Tables)
        if (CallSerial - t->LastUse > TableKeepCalls &&
            (!t->ByHost.Slots.empty() || !t->ByDos.Slots.empty() || !t->ByTilde.Slots.empty() ||
             !t->Tildes.empty() || !t->LastOrder.empty() || !t->LastRecs.empty() || t->LastScan))
            CompactTable(*t);
}

// Brings the count of held records up to date with the table in use, the
// only one that can have grown since it was counted: no caller keeps a
// table across the next TableOf.
void CountInUse() {
    if (!InUse) return;
    uint32_t now = static_cast<uint32_t>(InUse->Names.size() + TableWeight);
    Held += now - InUse->Counted;
    InUse->Counted = now;
}

// Whether a table can be dropped and made again exactly by a first reading:
// its records all came from its first naming (which depends on the set of
// host names alone, not on their order), no search holds it (each holds
// the table of the scan it walks, beside Tables' own reference), and no
// drive's current directory hangs below it, so that the drives' current
// directories keep naming the same directories.
bool Releasable(const std::string& dir, const DirTable& t) {
    if (!t.Remakeable || t.weak_from_this().use_count() > 1) return false;
    for (const DriveRec& r : Drives) {
        if (!r.Mounted) continue;
        if (r.Root == dir || std::find(r.CurHosts.begin(), r.CurHosts.end(), dir) != r.CurHosts.end())
            return false;
    }
    return true;
}

// Whether the directory still has the time of the reading that named the
// table: one changed since (by another program) would not give the same
// names again, so its table is kept, and never looked at again for this.
bool StillAsRead(const std::string& dir, DirTable& t) {
    struct stat st;
    int fd = OpenBeneath(dir, O_PATH | O_DIRECTORY | O_NOFOLLOW);
    bool same =
        fd >= 0 && fstat(fd, &st) == 0 && st.st_mtim.tv_sec == t.BornSec && st.st_mtim.tv_nsec == t.BornNsec;
    if (fd >= 0) close(fd);
    if (!same) t.Remakeable = false;
    return same;
}

void Release(decltype(Tables)::iterator it) {
    DirTable& t = *it->second;
    StubRec stub;
    FingerprintOf(t, stub.Count, stub.Sum, stub.Xor);
    Held -= t.Counted;
    if (InUse == &t) InUse = nullptr;
    Stubs[it->first] = stub;
    Tables.erase(it);
    ++TablesReleased;
}

}  // namespace

DirTable& TableOf(const std::string& hostDir) {
    if (CallSerial - LastSweep > TableKeepCalls / 4) SweepTables();
    auto& slot = Tables[hostDir];
    if (!slot) {
        slot = std::make_shared<DirTable>();
        if (auto stub = Stubs.find(hostDir); stub != Stubs.end()) {
            slot->Remade = true;
            slot->WasCount = stub->second.Count;
            slot->WasSum = stub->second.Sum;
            slot->WasXor = stub->second.Xor;
            Stubs.erase(stub);
        }
    }
    if (InUse != slot.get()) {
        CountInUse();
        InUse = slot.get();
        InUse->LastTurn = ++Turns;
    }
    slot->LastUse = CallSerial;
    return *slot;
}

void BoundTables() {
    CountInUse();
    size_t others = Held - (InUse ? InUse->Counted : 0);
    if (others <= CacheRecords) return;
    // Releasability changes without notice (a search ends, a current
    // directory moves): after a look that left too many, look again only
    // once records were added or a while has passed.
    if (Held == HeldAtLastTry && CallSerial - SerialAtLastTry < TableKeepCalls / 4) return;
    std::vector<decltype(Tables)::iterator> old;  // the releasable tables but the one in use
    size_t releasable = 0;
    for (auto it = Tables.begin(); it != Tables.end(); ++it) {
        if (it->second.get() == InUse || !Releasable(it->first, *it->second)) continue;
        old.push_back(it);
        releasable += it->second->Counted;
    }
    std::sort(old.begin(), old.end(),
              [](auto a, auto b) { return a->second->LastTurn < b->second->LastTurn; });
    for (auto it : old) {  // erasing one leaves the others' iterators valid
        if (releasable <= CacheRecords) break;
        if (!StillAsRead(it->first, *it->second)) continue;
        releasable -= it->second->Counted;
        Release(it);
    }
    HeldAtLastTry = Held;
    SerialAtLastTry = CallSerial;
}

void KeepNames(const std::string& hostDir) {
    if (auto it = Tables.find(hostDir); it != Tables.end()) it->second->Remakeable = false;
}

size_t TableRecordsHeld() {
    CountInUse();
    return Held;
}

void SetTableCache(size_t records) {
    CacheRecords = records;
}

void ReleaseTables() {
    CountInUse();
    for (auto it = Tables.begin(); it != Tables.end();) {
        auto next = std::next(it);
        if (Releasable(it->first, *it->second) && StillAsRead(it->first, *it->second)) Release(it);
        it = next;
    }
}

void ForgetTables() {
    Tables.clear();
    Stubs.clear();
    InUse = nullptr;
    Held = HeldAtLastTry = 0;
}

void CompactTables() {
    for (auto& [dir, t] : Tables) CompactTable(*t);
}

std::string_view HostOf(const DirTable& t, int32_t rec) {
    const char* p = t.Arena.data() + (t.Names[rec].HostAt & ~DeadBit);
    return std::string_view(p, std::strlen(p));
}

bool IsUnnamed(const DirTable& t, int32_t rec) {
    return Unnamed(t.Names[rec]);
}

bool HostIs(const DirTable& t, int32_t rec, std::string_view name) {
    return SameHost(t, rec, name);
}

bool IsDead(const DirTable& t, int32_t rec) {
    return (t.Names[rec].HostAt & DeadBit) != 0;
}

std::string DosOf(const DirTable& t, int32_t rec) {
    char name[12];
    return std::string(name, FcbToName(t.Names[rec].Dos, name));
}

int32_t AddHost(DirTable& t, std::string_view hostName) {
    uint32_t at = static_cast<uint32_t>(t.Arena.size());
    t.Arena.insert(t.Arena.end(), hostName.begin(), hostName.end());
    t.Arena.push_back(0);
    NameRec r{at | DeadBit, {}, static_cast<uint8_t>(std::min<size_t>(hostName.size(), 255))};
    std::memset(r.Dos.Ch, ' ', sizeof r.Dos.Ch);
    t.Names.push_back(r);
    return static_cast<int32_t>(t.Names.size() - 1);
}

int32_t FindHost(DirTable& t, std::string_view hostName) {
    return FindHost(t, hostName, HashHost(hostName.data(), hostName.size()));
}

int32_t FindHost(DirTable& t, std::string_view hostName, uint64_t h) {
    if (t.Names.empty()) return -1;
    if (t.ByHost.Slots.empty()) BuildHostIndex(t, 0);
    const IndexRec& ix = t.ByHost;
    size_t mask = ix.Slots.size() - 1;
    uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        uint64_t s = ix.Slots[i];
        if (!s) return -1;
        if (static_cast<uint32_t>(s >> 32) == tag && SameHost(t, RecOf(s), hostName)) return RecOf(s);
    }
}

// A lookup in a table whose index of that kind is not built compares the
// records one by one, newest first; only once such lookups have compared a
// few times the records there are is the index built. A directory's first
// listing needs one lookup (the name asked for that made it read).
int32_t FindDos(DirTable& t, const FcbName& dosName) {
    if (t.Names.empty()) return -1;
    bool tilde = HasTilde(dosName);
    IndexRec& ix = DosIndexOf(t, tilde);
    if (ix.Slots.empty()) {
        if (t.ScanWork < 4 * t.Names.size() + 1024) {
            t.ScanWork += t.Names.size();
            for (size_t r = t.Names.size(); r-- > 0;)
                if (SameDos(t.Names[r], dosName) && !Unnamed(t.Names[r])) return static_cast<int32_t>(r);
            return -1;
        }
        BuildDosIndex(t, tilde, 0);
    }
    uint64_t h = HashFcb(dosName);
    size_t mask = ix.Slots.size() - 1;
    uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        uint64_t s = ix.Slots[i];
        if (!s) return -1;
        if (static_cast<uint32_t>(s >> 32) == tag && SameDos(t.Names[RecOf(s)], dosName)) return RecOf(s);
    }
}

// [SECTION] handing out names

namespace {

// Gives record i its DOS name and enters it in the indexes that are built
// (the others are built from the records when first needed).
void Name(DirTable& t, int32_t i, const FcbName& dos) {
    NameRec& r = t.Names[i];
    r.Dos = dos;
    r.HostAt &= ~DeadBit;
    if (!t.ByHost.Slots.empty()) {
        if (Full(t.ByHost))
            BuildHostIndex(t, t.ByHost.Used);
        else
            Put(t.ByHost, HashHost(t.Arena.data() + r.HostAt, HostLenOf(t, r)), i);
    }
    bool tilde = HasTilde(dos);
    IndexRec& ix = DosIndexOf(t, tilde);
    if (!ix.Slots.empty()) {
        if (Full(ix))
            BuildDosIndex(t, tilde, ix.Used);
        else
            PutDos(t, ix, i);
    }
}

// The next free NAME~N.EXT for a host name; false when the numbers are
// used up. Each stem keeps the number to try next, so that thousands of
// aliases of one stem cost constant time each. A table that lost its
// counters starts again at 1: every number below a stem's counter names a
// record already, so the first free one is the same.
bool NewAlias(DirTable& t, std::string_view host, FcbName& out) {
    StemRec stem;
    AliasStemOf(host, stem);
    uint32_t& next = TildeOf(t, stem);
    if (next == 0) next = 1;
    for (;; ++next) {
        if (!MakeAliasFcb(stem, next, out)) return false;
        if (FindDos(t, out) < 0) {
            ++next;
            return true;
        }
    }
}

// 8 bytes of a name of len bytes from depth on, as a big-endian number
// (zero beyond its end): comparing these compares the bytes.
uint64_t BigEndian(uint64_t k) {
    if constexpr (std::endian::native == std::endian::little) k = __builtin_bswap64(k);
    return k;
}

uint64_t ChunkAt(const char* s, size_t len, size_t depth) {
    uint64_t k = 0;
    if (depth + 8 <= len)
        std::memcpy(&k, s + depth, 8);
    else if (depth < len)
        for (size_t i = depth; i < len; ++i) reinterpret_cast<unsigned char*>(&k)[i - depth] = s[i];
    return BigEndian(k);
}

// Sorts new names (Val: their place) in byte order by 8-byte integer keys:
// only runs that agree in their first bytes are sorted again by the next
// ones, and a run that agrees in all of them is not sorted at that depth at
// all. recs are the records of the new names.
void SortByHost(const DirTable& t, const NameRec* recs, SortRec* b, SortRec* e, size_t depth) {
    uint64_t diff = 0;
    for (;; depth += 8) {
        for (SortRec* p = b; p != e; ++p) {
            FetchAhead(t, recs, p, e);
            const NameRec& r = recs[p->Val];
            p->Hi = ChunkAt(t.Arena.data() + (r.HostAt & ~DeadBit), HostLenOf(t, r), depth);
            p->Lo = 0;
            diff |= p->Hi ^ b->Hi;
        }
        if (diff) break;
        if (e - b < 2 || !(b->Hi & 0xFF)) return;  // no two names left to tell apart
    }
    // Names that share a long start (a few stems among many names) are first
    // split by the first byte in which the keys differ, in one pass.
    size_t n = static_cast<size_t>(e - b);
    int shift = 56 - 8 * (__builtin_clzll(diff) / 8);
    if (n >= 256 && shift > 0) {
        uint32_t at[257];
        SplitInPlace(b, e, shift, at);
        for (int c = 0; c < 256; ++c)
            if (at[c + 1] - at[c] > 1) SortRecs(b + at[c], b + at[c + 1]);
    } else {
        SortRecs(b, e);
    }
    for (SortRec* r = b; r != e;) {
        SortRec* s = r + 1;
        while (s != e && s->Hi == r->Hi) ++s;
        if (s - r > 1 && (r->Hi & 0xFF)) SortByHost(t, recs, r, s, depth + 8);  // all longer than depth + 8
        r = s;
    }
}

// A plain name as a key that orders its FCB form byte by byte: characters
// 1-8 in Hi, 9-11 in the upper three bytes of Lo.
SortRec KeyOf(const FcbName& f, uint32_t i) {
    uint64_t hi, lo = 0;
    std::memcpy(&hi, f.Ch, 8);
    std::memcpy(&lo, f.Ch + 8, 3);
    return SortRec{BigEndian(hi), static_cast<uint32_t>(BigEndian(lo) >> 32), i};
}

FcbName FcbOf(const SortRec& k) {
    FcbName f;
    uint64_t hi = BigEndian(k.Hi), lo = BigEndian(uint64_t{k.Lo} << 32);
    std::memcpy(f.Ch, &hi, 8);
    std::memcpy(f.Ch + 8, &lo, 3);
    return f;
}

}  // namespace

namespace {

// A table made again after its release is named by its first reading, as
// any: when its host names are the ones it had (count and fingerprint),
// that gives every one the name it had, as the naming of a set does not
// depend on the order the host gives; otherwise those of a first look.
void NoteRemade(DirTable& t) {
    uint32_t count;
    uint64_t sum, x;
    FingerprintOf(t, count, sum, x);
    if (count != t.WasCount || sum != t.WasSum || x != t.WasXor) ++TablesRemadeOther;
    t.Remade = false;
}

// The aliases of a table's first naming (alias: new records in byte order
// of their host names), when no name holding a "~" exists yet and no two
// stems can ever make the same alias: then each stem takes 1, 2, 3 ... in
// that order, which is what looking every candidate up would give, and no
// lookup is needed. Two stems (of one extension) can make the same alias
// only at a number both reach, where their bases cut for that number
// agree; bases that differ cut short differ cut longer too, so the cut for
// the largest count of any stem is the test. False, with nothing named,
// when it fails.
bool NameAliasesApart(DirTable& t, int32_t first, const SortRec* alias, size_t aliases) {
    NameRec* recs = t.Names.data() + first;
    struct Stem {
        StemRec Rec;
        uint32_t Count;
    };
    std::vector<Stem> stems;
    // The stems are found in the order the records lie in memory (that of
    // the reading), not in byte order, which visits a large table's records
    // and host names all over. The records still unnamed here are the
    // aliases (the others took plain names); each keeps its stem's number in
    // its DOS name (bytes 1-4, the first staying a space, so it still reads
    // as unnamed) until it is named, which is all the naming below reads in
    // byte order.
    const size_t n = t.Names.size() - static_cast<size_t>(first);
    auto setStem = [&](size_t v, uint32_t id) { std::memcpy(recs[v].Dos.Ch + 1, &id, sizeof id); };
    auto stemOf = [&](size_t v) {
        uint32_t id;
        std::memcpy(&id, recs[v].Dos.Ch + 1, sizeof id);
        return id;
    };
    auto unmark = [&] {
        for (size_t v = 0; v < n; ++v)
            if (Unnamed(recs[v])) std::memset(recs[v].Dos.Ch + 1, ' ', sizeof(uint32_t));
    };
    std::vector<TildeRec> ids(64, TildeRec{0, 0, 0});  // stem -> its place in stems, plus one
    for (size_t v = 0; v < n; ++v) {
        if (!Unnamed(recs[v])) continue;
        const NameRec& r = recs[v];
        StemRec stem;
        AliasStemOf(std::string_view(t.Arena.data() + (r.HostAt & ~DeadBit), HostLenOf(t, r)), stem);
        uint32_t key2;
        uint64_t key = StemKey(stem, key2);
        if (stems.size() + 1 > ids.size() / 5 * 4) {
            std::vector<TildeRec> old(ids.size() * 2, TildeRec{0, 0, 0});
            old.swap(ids);
            for (const TildeRec& o : old) {
                if (!o.Key2) continue;
                size_t j = Finish(o.Key ^ o.Key2) & (ids.size() - 1);
                while (ids[j].Key2) j = (j + 1) & (ids.size() - 1);
                ids[j] = o;
            }
        }
        size_t j = Finish(key ^ key2) & (ids.size() - 1);
        while (ids[j].Key2 && (ids[j].Key != key || ids[j].Key2 != key2)) j = (j + 1) & (ids.size() - 1);
        if (!ids[j].Key2) {
            ids[j] = TildeRec{key, key2, static_cast<uint32_t>(stems.size()) + 1};
            stems.push_back(Stem{stem, 0});
        }
        setStem(v, ids[j].Next - 1);
        ++stems[ids[j].Next - 1].Count;
    }
    uint32_t most = 0;
    for (const Stem& st : stems) most = std::max(most, st.Count);
    if (most > 9999999) {
        unmark();
        return false;
    }
    size_t digits = most < 10        ? 1
                    : most < 100     ? 2
                    : most < 1000    ? 3
                    : most < 10000   ? 4
                    : most < 100000  ? 5
                    : most < 1000000 ? 6
                                     : 7;
    size_t keep = 7 - digits;  // the shortest cut any stem reaches
    std::vector<SortRec> cuts(stems.size());
    for (size_t i = 0; i < stems.size(); ++i) {
        const StemRec& st = stems[i].Rec;
        unsigned char b[12] = {};
        std::memcpy(b, st.Ext, st.ExtLen);
        std::memcpy(b + 3, st.Base, std::min<size_t>(st.BaseLen, keep));
        uint64_t hi;
        uint32_t lo;
        std::memcpy(&hi, b, 8);
        std::memcpy(&lo, b + 8, 4);
        cuts[i] = SortRec{hi, lo, static_cast<uint32_t>(i)};
    }
    SortRecs(cuts.data(), cuts.data() + cuts.size());
    for (size_t i = 1; i < cuts.size(); ++i)
        if (cuts[i].Hi == cuts[i - 1].Hi && cuts[i].Lo == cuts[i - 1].Lo) {  // they could meet
            unmark();
            return false;
        }
    for (Stem& st : stems) st.Count = 0;
    for (size_t i = 0; i < aliases; ++i) {
        if (i + 8 < aliases) __builtin_prefetch(&recs[alias[i + 8].Val]);
        Stem& st = stems[stemOf(alias[i].Val)];
        FcbName f;
        MakeAliasFcb(st.Rec, ++st.Count, f);
        Name(t, first + static_cast<int32_t>(alias[i].Val), f);
    }
    for (const Stem& st : stems) TildeOf(t, st.Rec) = st.Count + 1;
    return true;
}

}  // namespace

// Hands out names in an order that does not depend on the host's directory
// order: names already in upper-case 8.3 form first, then other valid names,
// then aliases, each group in byte order of the host names. A plain name
// competes only with the names of the same plain form, so each such form
// goes, when free, to the first of them in byte order: a name already in
// that form is always the first, as the others differ from it only in
// lower-case letters. The rest get aliases, strictly in byte order, as
// their stems can meet once the numbers grow.
void NameRecords(DirTable& t, int32_t first) {
    size_t n = t.Names.size() - static_cast<size_t>(first);
    if (n == 0) return;
    if (first > 0) t.Remakeable = false;  // a later reading's names: not what a first would give
    if (first == 0 && t.Remade) NoteRemade(t);
    bool known = first > 0;                        // older records may hold a plain form already
    const NameRec* recs = t.Names.data() + first;  // the vector does not grow here
    auto host = [&](uint32_t i) {
        return std::string_view(t.Arena.data() + (recs[i].HostAt & ~DeadBit), HostLenOf(t, recs[i]));
    };
    auto give = [&](uint32_t i, const FcbName& f) { Name(t, first + static_cast<int32_t>(i), f); };
    // One room for both lists: plain names from the front, aliases from the
    // back; the room then serves the scan's sort of the same reading.
    SortRec* plain = KeySpace(n);
    size_t plains = 0, aliases = 0;
    bool plainTilde = false;  // a plain name given here holds a "~"
    for (uint32_t i = 0; i < n; ++i) {
        FcbName f;
        bool exact;
        if (PlainDosFcb(host(i), f, exact))
            plain[plains++] = KeyOf(f, i);
        else
            plain[n - ++aliases] = SortRec{0, 0, i};
    }
    // Plain names, each form to the first in byte order of the names that
    // have it; the others join the aliases, written over the plain names
    // already passed.
    SortRecs(plain, plain + plains);
    size_t lost = 0;
    for (size_t g = 0; g < plains;) {
        if (g + 8 < plains) __builtin_prefetch(&recs[plain[g + 8].Val]);
        size_t end = g + 1;
        while (end < plains && plain[end].Hi == plain[g].Hi && plain[end].Lo == plain[g].Lo) ++end;
        if (end - g > 1)
            std::sort(plain + g, plain + end,
                      [&](const SortRec& a, const SortRec& b) { return host(a.Val) < host(b.Val); });
        FcbName f = FcbOf(plain[g]);
        bool free = !known || FindDos(t, f) < 0;
        plainTilde = plainTilde || (free && HasTilde(f));
        for (size_t k = g; k < end; ++k) {
            uint32_t val = plain[k].Val;
            if (free && k == g)
                give(val, f);
            else
                plain[lost++] = SortRec{0, 0, val};  // lost <= k: a key already passed
        }
        g = end;
    }
    // Aliases, in byte order of their host names (all distinct, so the order
    // they come in does not matter).
    SortRec* alias = plain;
    std::memmove(alias + lost, plain + n - aliases, aliases * sizeof *alias);
    aliases += lost;
    if (aliases == 0) return;
    SortByHost(t, recs, alias, alias + aliases, 0);
    if (!known && !plainTilde && NameAliasesApart(t, first, alias, aliases)) return;
    if (t.ByTilde.Slots.empty()) BuildDosIndex(t, true, aliases);
    for (const SortRec* k = alias; k != alias + aliases; ++k) {
        FetchAhead(t, recs, k, alias + aliases);
        FcbName f;
        if (NewAlias(t, host(k->Val), f)) give(k->Val, f);  // else left out, unnamed: aliases used up
    }
}

std::vector<int32_t> AssignNames(DirTable& t, const std::vector<std::string>& hosts) {
    t.Remakeable = false;  // names given, not read from the host
    int32_t first = static_cast<int32_t>(t.Names.size());
    std::vector<int32_t> rec(hosts.size(), -1);
    for (size_t i = 0; i < hosts.size(); ++i)
        if (hosts[i].find('\0') == std::string::npos)
            rec[i] = AddHost(t, hosts[i]);  // no host name holds one
    NameRecords(t, first);
    for (int32_t& r : rec)
        if (r >= 0 && Unnamed(t.Names[r])) r = -1;
    return rec;
}

// [SECTION] lookups and claims

int32_t LookupDos(DirTable& t, const std::string& hostDir, const std::string& dosName) {
    FcbName f = ToFcb(dosName);
    int32_t r = FindDos(t, f);
    if (r < 0) {
        RefreshNames(t, hostDir);
        r = FindDos(t, f);
        if (r < 0) return -1;
    }
    return IsDead(t, r) ? -1 : r;
}

bool NameFreeFor(DirTable& t, const std::string& hostDir, const std::string& dosName) {
    RefreshNames(t, hostDir);
    FcbName f = ToFcb(dosName);
    int32_t r = FindDos(t, f);
    if (r < 0) return true;
    if (IsDead(t, r)) return false;
    std::string host(HostOf(t, r));
    if (int fd = OpenBeneath(JoinHost(hostDir, host), O_PATH | O_NOFOLLOW); fd >= 0) {
        close(fd);
        return false;
    }
    // A vanished entry's generated alias stays reserved; its plain name may
    // go to a new entry made through DOS.
    FcbName plain;
    bool exact;
    return PlainDosFcb(host, plain, exact) && std::memcmp(plain.Ch, f.Ch, sizeof f.Ch) == 0;
}

void ClaimName(DirTable& t, const std::string& hostName, const std::string& dosName) {
    t.Remakeable = false;  // a first reading would not give this record
    FcbName f = ToFcb(dosName);
    if (int32_t r = FindDos(t, f); r >= 0) t.Names[r].HostAt |= DeadBit;
    if (int32_t r = FindHost(t, hostName); r >= 0) t.Names[r].HostAt |= DeadBit;
    Name(t, AddHost(t, hostName), f);
    // Positions may name a record that is now dead.
    t.LastOrder.clear();
    t.LastRecs.clear();
    t.ScanInOrder = false;
    t.OrderFresh = false;
}

}  // namespace dos
