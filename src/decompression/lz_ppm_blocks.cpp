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

// The PPMd model is not part of this build: a PPMd block cannot start, which stops
// decoding as a failed block start does.
bool LzDecoder::StartPpmBlock() { return false; }

int32_t LzDecoder::DecodePpmByte() { return -1; }

// PPMd matches reach 287 bytes, more than the main loop keeps free: hand the window on
// first when the match would otherwise run onto bytes not yet handed on.
static inline bool NeedsFlushBefore(uint32_t flushedPos, uint32_t decodePos, uint32_t length) {
    return flushedPos != decodePos && ((flushedPos - decodePos) & kWindowMask) <= length;
}

bool LzDecoder::DecodePpmStep() {
    const int32_t byte = DecodePpmByte();
    if (byte < 0) return false;
    if (byte != ppmEscapeByte) {
        window[decodePos] = uint8_t(byte);
        decodePos = (decodePos + 1) & kWindowMask;
        return true;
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
