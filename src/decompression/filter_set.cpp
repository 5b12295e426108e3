// FilterSet: parsing filter records into program slots and waiting invocations.
#include "decompression/filter_set.hpp"

#include "decompression/lz_decoder.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/strings.hpp"

// Largest code and user data a record may carry.
constexpr uint32_t kMaxFilterCode = 0x10000;
constexpr uint32_t kMaxUserData = 0x10000;
// Static data is handed to an invocation only when it fits the global area.
constexpr int32_t kMaxStaticData = 0x2000;
// Register r3 starts at the global area.
constexpr uint32_t kInitialR3 = kVmGlobalAddress;

// Returns a default entry; an allocation failure is reported through the error reporter before the
// pointer is returned.
static FilterEntry* NewFilterEntry() {
    FilterEntry* entry = MemNew<FilterEntry>();
    if (entry == nullptr) errorReporter.OutOfMemory();
    return entry;
}

void DestroyFilterEntry(FilterEntry* entry) { MemDelete(entry); }

FilterSet::FilterSet() : lastFilterIndex(0) {}

FilterSet::~FilterSet() { Reset(); }

// Pending slots may hold null after compaction; DestroyFilterEntry ignores those, so both arrays
// can be freed in full before they are emptied.
void FilterSet::Reset() {
    for (int32_t i = 0; i < filters.count; ++i) DestroyFilterEntry(filters[i]);
    for (int32_t i = 0; i < pendingFilters.count; ++i) DestroyFilterEntry(pendingFilters[i]);
    filters.Reset();
    pendingFilters.Reset();
    filterBlockLengths.Reset();
    lastFilterIndex = 0;
}

// Moves the waiting invocations over the empty slots (keeping their order) and puts the
// new one right after the last, appending a slot when none is free.
void FilterSet::QueueInvocation(FilterEntry* entry) {
    // Compacts the non-null invocations to the front, in order: [A, null, B] becomes [A, B, null],
    // and the new entry takes index 2; [A, B] with no gap grows to three slots first.
    int32_t used = 0;
    for (int32_t i = 0; i < pendingFilters.count; ++i)
        if (pendingFilters[i] != nullptr) pendingFilters[used++] = pendingFilters[i];
    for (int32_t i = used; i < pendingFilters.count; ++i) pendingFilters[i] = nullptr;
    if (used == pendingFilters.count) pendingFilters.Add(1);
    pendingFilters[used] = entry;
}

static void PutLe32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

bool FilterSet::AddFilterRecord(uint8_t first, const uint8_t* record, uint32_t length,
                                uint32_t decodePos, uint32_t flushedPos) {
    vm.EnsureMemory();
    VmBitReader reader(record, length);

    // Without 0x80 the record reuses the previous filter number; with it, a coded 0 clears every
    // slot and leaves number 0, so the record defines a fresh first filter.
    uint32_t number = lastFilterIndex;
    if (first & 0x80) {
        number = ReadVmNumber(reader);
        if (number == 0) {
            Reset();
        } else {
            --number;
        }
    }
    // A number equal to the slot count makes a new filter; anything larger is rejected, e.g. with
    // 3 slots, 3 is new and 4 fails.
    if (number > uint32_t(filters.count) || number > uint32_t(filterBlockLengths.count))
        return false;
    lastFilterIndex = number;

    const bool isNew = number == uint32_t(filters.count);
    FilterEntry* slot;
    if (isNew) {
        slot = NewFilterEntry();
        filters.Push(slot);
        filterBlockLengths.Push(0);
    } else {
        // Each reuse bumps the slot's counter before the copy, so a filter's first invocation sees
        // 0, its second 1.
        slot = filters[int32_t(number)];
        ++slot->execCount;
    }

    FilterEntry* entry = NewFilterEntry();
    entry->execCount = slot->execCount;

    uint32_t startOffset = ReadVmNumber(reader);
    if (first & 0x40) startOffset += 258;
    // The start is a window position, wrapped by kWindowMask, so a block may begin past the
    // window's end and continue from its start.
    entry->blockStart = (startOffset + decodePos) & kWindowMask;
    entry->blockLength =
        (first & 0x20) ? ReadVmNumber(reader) : filterBlockLengths[int32_t(number)];
    // Compares the block's offset with the forward distance from the decode position to the
    // flushed position around the window; equal positions never set the flag.
    entry->nextWindow =
        decodePos != flushedPos && ((flushedPos - decodePos) & kWindowMask) <= startOffset;
    // Stored so a later record without 0x20 repeats this length.
    filterBlockLengths[int32_t(number)] = entry->blockLength;

    VmProgram& program = entry->program;
    for (uint32_t& value : program.initRegisters) value = 0;
    program.initRegisters[3] = kInitialR3;
    program.initRegisters[4] = entry->blockLength;
    program.initRegisters[5] = entry->execCount;
    // Mask bit i overrides register ri, replacing the defaults set above.
    if (first & 0x10) {
        const uint32_t mask = reader.ReadBits(7);
        for (uint32_t i = 0; i < 7; ++i)
            if (mask & (1u << i)) program.initRegisters[i] = ReadVmNumber(reader);
    }

    if (isNew) {
        const uint32_t codeLength = ReadVmNumber(reader);
        if (codeLength == 0 || codeLength >= kMaxFilterCode) {
            DestroyFilterEntry(entry);
            return false;
        }
        uint8_t* code = static_cast<uint8_t*>(MemAlloc(codeLength));
        if (code == nullptr) errorReporter.OutOfMemory();
        // Code bytes past the record's end read as zeros, so a long code length cannot read
        // outside the record.
        for (uint32_t i = 0; i < codeLength; ++i) code[i] = uint8_t(reader.ReadBits(8));
        vm.PrepareProgram(code, codeLength, &slot->program);
        MemFree(code);
    }
    // The invocation points at the slot's commands instead of copying them; Reset frees slots and
    // invocations together.
    program.sharedCommands = slot->program.commands.data;
    program.commandCount = slot->program.commandCount;
    const int32_t staticSize = slot->program.staticData.count;
    if (staticSize > 0 && staticSize < kMaxStaticData)
        program.staticData.Append(slot->program.staticData.data, staticSize);

    GrowArray<uint8_t>& global = program.globalData;
    global.Add(int32_t(kVmFixedGlobalSize));
    MemFill(global.data, 0, kVmFixedGlobalSize);
    for (uint32_t i = 0; i < 7; ++i) PutLe32(global.data + 4 * i, program.initRegisters[i]);
    PutLe32(global.data + kVmGlobalBlockLength, entry->blockLength);
    PutLe32(global.data + kVmGlobalExecCount, entry->execCount);

    if (first & 0x08) {
        const uint32_t userLength = ReadVmNumber(reader);
        if (userLength >= kMaxUserData) {
            DestroyFilterEntry(entry);
            return false;
        }
        // User data follows the fixed 64 bytes; data is read again after Add, which may have grown
        // the array.
        global.Add(int32_t(userLength));
        for (uint32_t i = 0; i < userLength; ++i)
            global.data[kVmFixedGlobalSize + i] = uint8_t(reader.ReadBits(8));
    }
    QueueInvocation(entry);
    return true;
}
