#pragma once
// FilterSet: the filter programs of a stream and the invocations waiting for their
// blocks, with the filter machine that runs them. The LZ decoder owns one; records
// (LZ code 257, PPMd escape 3) add invocations, the window flush runs them.
//
// Record layout, after the first byte (flags 0x80 explicit filter number, 0x40 block
// start + 258, 0x20 explicit block length, 0x10 register mask, 0x08 user data), read
// MSB first from the record bytes:
//     [filter number + 1, 0 = reset all]  if 0x80
//     block start offset from the decode position
//     [block length]                      if 0x20, else the filter's last one
//     [7-bit mask, then one number per set bit, r0 first]   if 0x10
//     [code length, code bytes]           when the filter number is new
//     [user data length, bytes]           if 0x08

#include <cstdint>

#include "decompression/filter_vm.hpp"
#include "foundation/grow_array.hpp"

// A filter program slot, or an invocation of one waiting for its block.
struct FilterEntry {
    FilterEntry() : blockStart(0), blockLength(0), execCount(0), nextWindow(false) {}
    uint32_t blockStart;  // window position
    uint32_t blockLength;
    uint32_t execCount;  // invocations of this filter number before this one
    bool nextWindow;     // the block starts beyond what the next flush hands on: skip once
    VmProgram program;
};

class FilterSet {
public:
    FilterSet();
    ~FilterSet();
    FilterSet(const FilterSet&) = delete;
    FilterSet& operator=(const FilterSet&) = delete;

    // Parses one record and queues its invocation. False for a filter number beyond the
    // known ones, a new filter without code or with 0x10000 code bytes or more, and user
    // data of 0x10000 bytes or more (decoding then stops). decodePos and flushedPos are
    // the decoder's window positions.
    bool AddFilterRecord(uint8_t first, const uint8_t* record, uint32_t length, uint32_t decodePos,
                         uint32_t flushedPos);

    // Frees every program and waiting invocation; the next filter number is 0.
    void Reset();

    FilterVm vm;
    GrowArray<FilterEntry*> filters;         // slots, by filter number
    GrowArray<uint32_t> filterBlockLengths;  // per filter number, the last block length
    uint32_t lastFilterIndex;
    GrowArray<FilterEntry*> pendingFilters;  // waiting invocations in order; null = empty slot

private:
    void QueueInvocation(FilterEntry* entry);
};

// Frees an entry made by the set (null is ignored).
void DestroyFilterEntry(FilterEntry* entry);
