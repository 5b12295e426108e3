// PPMd blocks inside the LZ stream: the block start and one step of decoding, with the
// escape codes that carry matches, filter records, new block headers and the file end.
//
// Escape value (ppmEscapeByte, 2 unless a block header changes it), then one more
// model byte e:
//     0      a new block header follows          2      the file's data ends
//     3      a filter record follows              4      match: 3 distance bytes (high
//     5      run: length byte, distance 1                first), length byte; L + 32 at
//     other  the escape value itself as a byte           distance + 2
#include "decompression/lz_decoder.hpp"

#include "decompression/lz_match_copy.hpp"
#include "decompression/ppm_model.hpp"
#include "decompression/ppm_model_coding.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"

// PPMd block header, read byte by byte from the byte boundary where the LZ table set
// would begin:
//     flags  bit 7 = 1 (PPMd), bit 6 = an escape byte follows, bit 5 = new model
//            (a memory byte follows), bits 0..4 = order (new model only)
//     [mem]  heap size - 1 in MiB          (bit 5)
//     [esc]  new ppmEscapeByte             (bit 6)
//     4 bytes: the range decoder's first code bytes
// Without bit 5 the model of an earlier block goes on, across files too; only the range
// decoder starts anew. Order 1 frees the model.
bool LzDecoder::StartPpmBlock() {
    const uint32_t flags = ReadPackedByte();
    const bool newModel = (flags & 0x20) != 0;
    uint32_t megabytes = 0;
    if (newModel)
        megabytes = uint32_t(ReadPackedByte()) + 1;
    else if (ppm == nullptr || !ppm->alloc.HasHeap())
        return false;
    if (flags & 0x40) ppmEscapeByte = ReadPackedByte();
    ppmCoder.Start(this);
    if (newModel) {
        const int32_t order = PpmOrderFromFlags(flags);
        if (order == 1) {
            if (ppm != nullptr) ppm->Stop();
            return false;
        }
        if (ppm == nullptr) {
            ppm = MemNew<PpmModel>();
            if (ppm == nullptr) errorReporter.OutOfMemory();
        }
        if (!ppm->Start(order, megabytes)) errorReporter.OutOfMemory();
    }
    return ppm->Exists();
}

int32_t LzDecoder::DecodePpmByte() {
    if (ppm == nullptr) return -1;
    return ppm->CodeByte(ppmCoder);
}

// PPMd matches reach 287 bytes, more than the main loop keeps free: hand the window on
// first when the match would otherwise run onto bytes not yet handed on.
static inline bool NeedsFlushBefore(uint32_t flushedPos, uint32_t decodePos, uint32_t length) {
    return flushedPos != decodePos && ((flushedPos - decodePos) & kWindowMask) <= length;
}

// Plain bytes in a row stay in here while the main loop's checks would pass anyway: the
// input has not passed its refill mark and more than kFlushMargin window bytes are free.
bool LzDecoder::DecodePpmStep() {
    int32_t byte;
    for (;;) {
        byte = DecodePpmByte();
        if (byte < 0) return false;
        if (byte == ppmEscapeByte) break;
        window[decodePos] = uint8_t(byte);
        decodePos = (decodePos + 1) & kWindowMask;
        const uint32_t freeBytes =
            flushedPos == decodePos ? kWindowSize : (flushedPos - decodePos) & kWindowMask;
        if (freeBytes <= kFlushMargin || input.bytePos > refillMark) return true;
    }
    const int32_t escape = DecodePpmByte();
    switch (escape) {
    case 0:
        return ReadCodeTables();
    case -1:
    case 2:
        return false;
    case 3:
        return ReadFilterRecordPpm();
    case 4: {
        uint32_t distance = 0;
        for (int i = 0; i < 3; ++i) {
            const int32_t part = DecodePpmByte();
            if (part < 0) return false;
            distance = (distance << 8) | uint32_t(part);
        }
        const int32_t length = DecodePpmByte();
        if (length < 0) return false;
        if (NeedsFlushBefore(flushedPos, decodePos, uint32_t(length) + 32)) FlushWindow();
        CopyMatch(uint32_t(length) + 32, distance + 2);
        return true;
    }
    case 5: {
        const int32_t length = DecodePpmByte();
        if (length < 0) return false;
        if (NeedsFlushBefore(flushedPos, decodePos, uint32_t(length) + 4)) FlushWindow();
        CopyMatch(uint32_t(length) + 4, 1);
        return true;
    }
    default:
        window[decodePos] = uint8_t(byte);
        decodePos = (decodePos + 1) & kWindowMask;
        return true;
    }
}
