#pragma once
// Most-significant-bit-first reading of packed streams.
//
// A reader stands on bit `bitPos` (0..7, bits already used) of byte `bytePos`. Fields
// of at most 16 bits are taken from Peek16 and then skipped:
//
//     byte:   [bytePos]        [bytePos+1]      [bytePos+2]
//     bits:   b7 b6 .. b0      b7 .. b0         b7 .. b0
//             ^ bitPos = 0 starts here; Peek16 = the 16 bits after bitPos
//
// The owned buffer holds kInputBufferSize bytes of data and kInputPadding zero bytes
// after them, so a peek just past the data (a truncated stream, the stale tail the
// refill rules allow) stays inside the allocation.

#include <cstdint>

// Data bytes of a reader's buffer.
constexpr int32_t kInputBufferSize = 32768;

// Bytes one peek loads: Peek16 needs 3 from bytePos; the fast load takes 4.
constexpr int32_t kPeekLoadBytes = 4;

// Zero bytes after the data: a truncated stream may be read a little past its valid
// bytes before a refill stops it (lz_decoder.hpp checks the worst case against this).
constexpr int32_t kInputPadding = 64;

// The position part of a reader, cheap to copy into locals: the decoder's main loop
// works on one of these and writes it back at refills and exits.
struct BitCursor {
    const uint8_t* data;
    int32_t bytePos;
    int32_t bitPos;

    // The next 16 bits, not consumed. Reads bytes bytePos..bytePos+3.
    uint32_t Peek16() const {
        const uint8_t* p = data + bytePos;
        uint32_t word = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        return (word << bitPos) >> 16;
    }

    void SkipBits(uint32_t count) {
        count += uint32_t(bitPos);
        bytePos += int32_t(count >> 3);
        bitPos = int32_t(count & 7);
    }

    // A field of 1..16 bits.
    uint32_t ReadBits(uint32_t count) {
        uint32_t value = Peek16() >> (16 - count);
        SkipBits(count);
        return value;
    }
};

class BitReader {
public:
    // Allocates the buffer (data plus zero padding, all zero); out of memory ends the
    // program through the error reporter.
    BitReader();
    ~BitReader();
    BitReader(const BitReader&) = delete;
    BitReader& operator=(const BitReader&) = delete;

    uint32_t Peek16() const { return Cursor().Peek16(); }

    void SkipBits(uint32_t count) {
        count += uint32_t(bitPos);
        bytePos += int32_t(count >> 3);
        bitPos = int32_t(count & 7);
    }

    uint32_t ReadBits(uint32_t count) {
        uint32_t value = Peek16() >> (16 - count);
        SkipBits(count);
        return value;
    }

    // Moves to the next byte boundary (nothing when already on one).
    void AlignToByte() { SkipBits((8 - uint32_t(bitPos)) & 7); }

    BitCursor Cursor() const { return BitCursor{buffer, bytePos, bitPos}; }
    void SetCursor(const BitCursor& cursor) {
        bytePos = cursor.bytePos;
        bitPos = cursor.bitPos;
    }

    int32_t bytePos;
    int32_t bitPos;
    uint8_t* buffer;  // kInputBufferSize + kInputPadding bytes
};
