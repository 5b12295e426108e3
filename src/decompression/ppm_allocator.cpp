// PpmAllocator: free lists of unit classes, carving from the free zone and from the text
// area, splitting and merging of free blocks.
#include "decompression/ppm_allocator.hpp"

#include "foundation/memory.hpp"
#include "foundation/strings.hpp"

namespace {

// Two lookup tables: units gives each class's block size in units, and unitClass maps a unit count
// minus one to the smallest class that holds it.
struct ClassTables {
    uint8_t units[kPpmClassCount];
    uint8_t unitClass[kPpmMaxUnits];
};

// 1, 2, 3, 4 | 6, 8, 10, 12 | 15, 18, 21, 24 | 28, 32, ... 128 (steps of 4).
constexpr ClassTables MakeClassTables() {
    ClassTables t{};
    uint32_t units = 0;
    for (int32_t i = 0; i < kPpmClassCount; ++i) {
        // The step size is 1 for classes 0..3, 2 for 4..7, 3 for 8..11 and 4 after that, so class
        // 3 holds 4 units, class 7 holds 12 and class 11 holds 24.
        units += i < 4 ? 1 : i < 8 ? 2 : i < 12 ? 3 : 4;
        t.units[i] = uint8_t(units);
    }
    int32_t cls = 0;
    for (uint32_t k = 0; k < kPpmMaxUnits; ++k) {
        // One step is enough because k grows by one per pass. For example, k = 4 (5 units) finds
        // units[3] = 4 too small and moves to class 4, which holds 6 units.
        if (t.units[cls] < k + 1) ++cls;
        t.unitClass[k] = uint8_t(cls);
    }
    return t;
}

constexpr ClassTables kClassTables = MakeClassTables();
static_assert(kClassTables.units[kPpmClassCount - 1] == kPpmMaxUnits,
              "the last class holds 128 units");
static_assert(kClassTables.unitClass[4] == 4 && kClassTables.unitClass[127] == 37, "unit classes");

// Written into the first two bytes of each free block during a merge, so a block can tell whether
// the block right after it is free.
constexpr uint16_t kMergeStamp = 0xFFFF;

}  // namespace

uint32_t PpmAllocator::ClassUnits(int32_t cls) { return kClassTables.units[cls]; }
// units must be 1..kPpmMaxUnits, since the table is indexed by units - 1.
int32_t PpmAllocator::UnitClass(uint32_t units) { return kClassTables.unitClass[units - 1]; }

PpmAllocator::PpmAllocator()
    : heap(nullptr),
      size(0),
      heapLimit(0),
      textTop(0),
      textLimit(0),
      unitsBase(0),
      lowFree(0),
      highFree(0),
      glueCountdown(0) {
    for (uint32_t& head : freeLists) head = 0;
}

PpmAllocator::~PpmAllocator() { Stop(); }

bool PpmAllocator::Start(uint32_t megabytes) {
    const uint32_t bytes = megabytes << 20;
    // A heap of the same size is kept as it is. Only Reset lays out its areas again.
    if (heap != nullptr && bytes == size) return true;
    Stop();
    // Rounds down to whole units and adds one extra unit past the end. heapLimit marks the start
    // of that extra unit.
    const uint32_t allocated = bytes / kPpmUnitSize * kPpmUnitSize + kPpmUnitSize;
    heap = static_cast<uint8_t*>(MemAlloc(allocated));
    if (heap == nullptr) return false;
    // A merge reads a possible stamp just past the last unit; the bytes there must not
    // read as one. Nothing else is read before it is written.
    MemFill(heap + bytes, 0, allocated - bytes);
    heapLimit = allocated - kPpmUnitSize;
    size = bytes;
    return true;
}

void PpmAllocator::Stop() {
    MemFree(heap);
    heap = nullptr;
    size = 0;
}

void PpmAllocator::Reset() {
    for (uint32_t& head : freeLists) head = 0;
    textTop = 0;
    // About seven eighths of the heap, in whole units, becomes the units area. The text area takes
    // the rest at offsets 0..size1. Contexts are carved from highFree downward, other blocks from
    // lowFree upward.
    const uint32_t size2 = kPpmUnitSize * (size / 8 / kPpmUnitSize * 7);
    const uint32_t size1 = size - size2;
    lowFree = unitsBase = textLimit = size1;
    highFree = lowFree + size2;
    glueCountdown = 0;
}

// Each free list is singly linked through the first 4 bytes of its blocks. Offset 0 ends a list,
// which works because offset 0 lies in the text area.
void PpmAllocator::Insert(uint32_t block, int32_t cls) {
    Put32(block, freeLists[cls]);
    freeLists[cls] = block;
}

// The caller must first check that the list is not empty.
uint32_t PpmAllocator::Remove(int32_t cls) {
    const uint32_t block = freeLists[cls];
    freeLists[cls] = Get32(block);
    return block;
}

void PpmAllocator::CopyUnits(uint32_t to, uint32_t from, uint32_t units) {
    MemCopy(heap + to, heap + from, units * kPpmUnitSize);
}

uint32_t PpmAllocator::AllocContext() {
    // Single units come from the top of the free zone first, then from class 0's list, then from
    // the slow path.
    if (highFree != lowFree) return highFree -= kPpmUnitSize;
    if (freeLists[0] != 0) return Remove(0);
    return AllocSlow(0);
}

uint32_t PpmAllocator::AllocUnits(uint32_t units) {
    // Requests are rounded up to their class size. A free block of that class is used first, then
    // the free zone from lowFree upward.
    const int32_t cls = UnitClass(units);
    if (freeLists[cls] != 0) return Remove(cls);
    const uint32_t block = lowFree;
    const uint32_t bytes = ClassUnits(cls) * kPpmUnitSize;
    if (highFree - lowFree >= bytes) {
        lowFree += bytes;
        return block;
    }
    return AllocSlow(cls);
}

uint32_t PpmAllocator::AllocSlow(int32_t cls) {
    // Free blocks are merged on the first slow allocation. After that, glueCountdown only drops
    // when the text area is the fallback, so a new merge comes after 255 such fallbacks.
    if (glueCountdown == 0) {
        glueCountdown = 255;
        MergeFreeBlocks();
        if (freeLists[cls] != 0) return Remove(cls);
    }
    int32_t larger = cls;
    do {
        if (++larger == kPpmClassCount) {
            --glueCountdown;
            const uint32_t bytes = ClassUnits(cls) * kPpmUnitSize;
            // Needs strictly more free bytes than the block. The text area's top and the units
            // base move down together. Returning 0 means the allocation failed.
            if (textLimit - textTop > bytes) {
                textLimit -= bytes;
                unitsBase -= bytes;
                return unitsBase;
            }
            return 0;
        }
    } while (freeLists[larger] == 0);
    const uint32_t block = Remove(larger);
    Split(block, larger, cls);
    return block;
}

// Gives the tail of a block of class fromClass beyond the units of class toClass back to
// the free lists: one piece when its size is a class of its own, else two.
void PpmAllocator::Split(uint32_t block, int32_t fromClass, int32_t toClass) {
    // For example, from 12 units down to 1: the spare 11 units are not a class, so a 10-unit piece
    // and a 1-unit piece go back. The leftover is always under 4 units, and classes 0..2 hold
    // those sizes exactly.
    uint32_t spare = ClassUnits(fromClass) - ClassUnits(toClass);
    uint32_t piece = block + ClassUnits(toClass) * kPpmUnitSize;
    int32_t cls = UnitClass(spare);
    if (ClassUnits(cls) != spare) {
        --cls;
        Insert(piece, cls);
        piece += ClassUnits(cls) * kPpmUnitSize;
        spare -= ClassUnits(cls);
    }
    Insert(piece, UnitClass(spare));
}

uint32_t PpmAllocator::GrowUnits(uint32_t block, uint32_t oldUnits) {
    const int32_t oldClass = UnitClass(oldUnits);
    // The block stays in place when one more unit still fits its class.
    if (oldClass == UnitClass(oldUnits + 1)) return block;
    const uint32_t grown = AllocUnits(oldUnits + 1);
    // On failure the old block is kept and 0 is returned. On success the old block is freed whole.
    if (grown != 0) {
        CopyUnits(grown, block, oldUnits);
        Insert(block, oldClass);
    }
    return grown;
}

uint32_t PpmAllocator::ShrinkUnits(uint32_t block, uint32_t oldUnits, uint32_t newUnits) {
    const int32_t oldClass = UnitClass(oldUnits);
    const int32_t newClass = UnitClass(newUnits);
    if (oldClass == newClass) return block;
    // A free block of the smaller class is preferred. Otherwise the tail is split off in place.
    if (freeLists[newClass] != 0) {
        const uint32_t moved = Remove(newClass);
        CopyUnits(moved, block, newUnits);
        Insert(block, oldClass);
        return moved;
    }
    Split(block, oldClass, newClass);
    return block;
}

void PpmAllocator::FreeUnits(uint32_t block, uint32_t units) { Insert(block, UnitClass(units)); }

// Joins free blocks that lie next to each other in memory and sorts the result back into
// the free lists. The work list is doubly linked through bytes 4..11 of each block; its
// head is offset 0 (never a block: the text area lies there), kept in locals.
void PpmAllocator::MergeFreeBlocks() {
    // Zeroing the first byte of the untouched free zone is enough to break a two-byte stamp there.
    if (lowFree != highFree) heap[lowFree] = 0;  // the never-used zone must not read as free

    uint32_t headNext = 0;
    uint32_t headPrev = 0;
    auto next = [&](uint32_t block) { return block == 0 ? headNext : Get32(block + 4); };
    auto setNext = [&](uint32_t block, uint32_t to) {
        if (block == 0)
            headNext = to;
        else
            Put32(block + 4, to);
    };
    auto setPrev = [&](uint32_t block, uint32_t to) {
        if (block == 0)
            headPrev = to;
        else
            Put32(block + 8, to);
    };
    auto unlink = [&](uint32_t block) {
        const uint32_t before = Get32(block + 8);
        const uint32_t after = Get32(block + 4);
        setNext(before, after);
        setPrev(after, before);
    };

    for (int32_t cls = 0; cls < kPpmClassCount; ++cls) {
        while (freeLists[cls] != 0) {
            // Remove reads the old link before the stamp overwrites bytes 0..3. Bytes 2..3 then
            // hold the unit count.
            const uint32_t block = Remove(cls);
            // Insert at the front of the work list.
            const uint32_t first = headNext;
            Put32(block + 4, first);
            Put32(block + 8, 0);
            setPrev(first, block);
            headNext = block;
            Put16(block, kMergeStamp);
            Put16(block + 2, uint16_t(ClassUnits(cls)));
        }
    }

    for (uint32_t block = headNext; block != 0; block = next(block)) {
        for (;;) {
            const uint32_t follower = block + Get16(block + 2) * kPpmUnitSize;
            if (Get16(follower) != kMergeStamp) break;
            const uint32_t joined = uint32_t(Get16(block + 2)) + Get16(follower + 2);
            // The unit count is 16 bits wide, so a join that would reach 0x10000 stops there.
            if (joined >= 0x10000) break;
            unlink(follower);
            Put16(block + 2, uint16_t(joined));
        }
    }

    while (headNext != 0) {
        uint32_t block = headNext;
        unlink(block);
        uint32_t units = Get16(block + 2);
        // Runs larger than kPpmMaxUnits go back in chunks of 128 units. For example, 301 units
        // become two such chunks and 45 units. The 45 units are not a class, so they split into 44
        // and 1, and the 1 unit's class index is rest - 1 = 0.
        for (; units > kPpmMaxUnits; units -= kPpmMaxUnits, block += kPpmMaxUnits * kPpmUnitSize)
            Insert(block, kPpmClassCount - 1);
        int32_t cls = UnitClass(units);
        if (ClassUnits(cls) != units) {
            --cls;
            const uint32_t rest = units - ClassUnits(cls);
            Insert(block + ClassUnits(cls) * kPpmUnitSize, int32_t(rest) - 1);
        }
        Insert(block, cls);
    }
    (void)headPrev;
}
