#pragma once
// PpmAllocator: the one heap of the PPMd model. Contexts, state arrays and the text
// bytes all live in it; everything else refers to them by 32-bit offsets from the heap
// start (0 = none). The model's restart points depend on every rule here, so this is
// part of the coding algorithm, not an interchangeable memory manager.
//
// Heap layout after Reset (size = requested bytes, U = 12-byte unit):
//
//     0          textTop ->        textLimit == unitsBase   lowFree ->  <- highFree   size
//     | text bytes, growing upward  |  state arrays / free blocks | never used | contexts |
//     |<---------------- size1 (about 1/8) --------------->|<---------- size2 (7/8) ------>|
//
// Units are handed out in 38 size classes (1, 2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24, 28,
// 32, ... 128 units), one singly linked free list per class: the first 4 bytes of a free
// block hold the offset of the next block of the class. When the units area runs dry,
// units are carved from the top of the text area.
//
// Merge record of a free block (only while free blocks are merged):
//     bytes 0..1  stamp 0xFFFF    2..3  unit count    4..7  next    8..11  previous

#include <cstdint>

constexpr uint32_t kPpmUnitSize = 12;
constexpr int32_t kPpmClassCount = 38;
constexpr uint32_t kPpmMaxUnits = 128;

class PpmAllocator {
public:
    PpmAllocator();
    ~PpmAllocator();
    PpmAllocator(const PpmAllocator&) = delete;
    PpmAllocator& operator=(const PpmAllocator&) = delete;

    // Makes a heap of megabytes MiB (1..256); an existing heap of that size is kept.
    // False when it cannot be allocated (the caller reports the shortage).
    bool Start(uint32_t megabytes);
    void Stop();
    bool HasHeap() const { return heap != nullptr; }

    // Fresh layout; discards all contents.
    void Reset();

    // Offsets of new blocks, or 0 when memory is exhausted.
    uint32_t AllocContext();
    uint32_t AllocUnits(uint32_t units);
    uint32_t GrowUnits(uint32_t block, uint32_t oldUnits);
    uint32_t ShrinkUnits(uint32_t block, uint32_t oldUnits, uint32_t newUnits);
    void FreeUnits(uint32_t block, uint32_t units);

    uint8_t* At(uint32_t offset) const { return heap + offset; }

    // Read by the model; public so that tests can follow the layout.
    uint8_t* heap;
    uint32_t size;       // requested bytes; 0 = no heap
    uint32_t heapLimit;  // allocated bytes - one unit: the highest offset a record may take
    uint32_t textTop;
    uint32_t textLimit;
    uint32_t unitsBase;
    uint32_t lowFree;
    uint32_t highFree;
    uint32_t freeLists[kPpmClassCount];
    uint8_t glueCountdown;

    static uint32_t ClassUnits(int32_t cls);
    // The smallest class that holds units (1..128) units.
    static int32_t UnitClass(uint32_t units);

private:
    uint32_t Get32(uint32_t at) const {
        uint32_t value;
        __builtin_memcpy(&value, heap + at, 4);
        return value;
    }
    void Put32(uint32_t at, uint32_t value) { __builtin_memcpy(heap + at, &value, 4); }
    uint16_t Get16(uint32_t at) const {
        uint16_t value;
        __builtin_memcpy(&value, heap + at, 2);
        return value;
    }
    void Put16(uint32_t at, uint16_t value) { __builtin_memcpy(heap + at, &value, 2); }
    void Insert(uint32_t block, int32_t cls);
    uint32_t Remove(int32_t cls);
    uint32_t AllocSlow(int32_t cls);
    void Split(uint32_t block, int32_t fromClass, int32_t toClass);
    void MergeFreeBlocks();
    void CopyUnits(uint32_t to, uint32_t from, uint32_t units);
};
