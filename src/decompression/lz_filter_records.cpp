// Filter records in the packed stream (LZ code 257, PPMd escape 3): read far enough to
// hand them on to the filter set-up.
//
// Record layout: a first byte (flags in bits 3..7, see the filter machine) whose low
// three bits give the record length n - 1; n = 7 means the length is 7 + the next byte,
// n = 8 that it is the next 16 bits (high byte first). Then n record bytes.
#include "decompression/lz_decoder.hpp"

#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"

// A record claims at most 65535 bytes; one allocation per record, freed after set-up.
static uint8_t* AllocateRecord(uint32_t length) {
    uint8_t* record = static_cast<uint8_t*>(MemAlloc(length > 0 ? length : 1));
    if (record == nullptr) errorReporter.OutOfMemory();
    return record;
}

bool LzDecoder::ReadFilterRecord() {
    const uint32_t first = input.ReadBits(8);
    uint32_t length = (first & 7) + 1;
    if (length == 7) {
        length = input.ReadBits(8) + 7;
    } else if (length == 8) {
        length = input.ReadBits(16);
    }
    uint8_t* record = AllocateRecord(length);
    for (uint32_t i = 0; i < length; ++i) {
        // A refill that fails before the last byte ends the record; the last byte may
        // still come from the stale tail, as the format allows.
        if (input.bytePos >= validEnd - kFilterByteMargin && !RefillInput() && i < length - 1) {
            MemFree(record);
            return false;
        }
        record[i] = uint8_t(input.ReadBits(8));
    }
    const bool accepted = SetUpFilter(uint8_t(first), record, length);
    MemFree(record);
    return accepted;
}

bool LzDecoder::ReadFilterRecordPpm() {
    const int32_t first = DecodePpmByte();
    if (first < 0) return false;
    uint32_t length = (uint32_t(first) & 7) + 1;
    if (length == 7) {
        const int32_t extra = DecodePpmByte();
        if (extra < 0) return false;
        length = uint32_t(extra) + 7;
    } else if (length == 8) {
        const int32_t high = DecodePpmByte();
        if (high < 0) return false;
        const int32_t low = DecodePpmByte();
        if (low < 0) return false;
        length = uint32_t(high) * 256 + uint32_t(low);
    }
    uint8_t* record = AllocateRecord(length);
    for (uint32_t i = 0; i < length; ++i) {
        const int32_t byte = DecodePpmByte();
        if (byte < 0) {
            MemFree(record);
            return false;
        }
        record[i] = uint8_t(byte);
    }
    const bool accepted = SetUpFilter(uint8_t(first), record, length);
    MemFree(record);
    return accepted;
}

bool LzDecoder::SetUpFilter(uint8_t first, const uint8_t* record, uint32_t length) {
    return filterSet.AddFilterRecord(first, record, length, decodePos, flushedPos);
}

void LzDecoder::ResetFilters() { filterSet.Reset(); }
