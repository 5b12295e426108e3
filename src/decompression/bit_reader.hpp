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

// Bytes one peek loads: Peek16 needs 3 from bytePos; the load takes 4.
constexpr int32_t kPeekLoadBytes = 4;

// Zero bytes after the data: a truncated stream may be read a little past its valid
// bytes before a refill stops it (lz_decoder.hpp checks the worst case against this).
constexpr int32_t kInputPadding = 64;

// Bytes one load of the main loop's reader takes.
constexpr int32_t kFastLoadBytes = 8;

// The main loop's reader: the same stream position as a BitReader, held as a 64-bit bit
// buffer in registers so that consecutive fields need no memory access.
//
//     bits:  [ count valid stream bits | further stream bits or zeros ]   (MSB first)
//     next:  the first byte not yet (fully) in `bits`
//
// Refill is branchless: it ORs in the 8 bytes at `next` aligned after the valid bits
// (bits already present are the same stream bits, so the OR changes nothing there) and
// leaves 56..63 valid bits. The stream position in bits is (next - base) * 8 - count.
struct FastBitReader {
    const uint8_t* base;
    const uint8_t* next;
    uint64_t bits;
    uint32_t count;

    void Load(const uint8_t* buffer, int32_t bytePos, int32_t bitPos) {
        base = buffer;
        next = buffer + bytePos;
        bits = 0;
        count = 0;
        Refill();
        SkipBits(uint32_t(bitPos));
    }

    void Refill() {
        const uint8_t* p = next;
        const uint64_t word = (uint64_t(p[0]) << 56) | (uint64_t(p[1]) << 48) |
                              (uint64_t(p[2]) << 40) | (uint64_t(p[3]) << 32) |
                              (uint64_t(p[4]) << 24) | (uint64_t(p[5]) << 16) |
                              (uint64_t(p[6]) << 8) | uint64_t(p[7]);
        bits |= word >> count;
        next += (63 - count) >> 3;
        count |= 56;
    }

    uint32_t Peek16() const { return uint32_t(bits >> 48); }

    void SkipBits(uint32_t n) {
        bits <<= n;
        count -= n;
    }

    // A field of 1..16 bits.
    uint32_t ReadBits(uint32_t n) {
        const uint32_t value = uint32_t(bits >> (64 - n));
        SkipBits(n);
        return value;
    }

    int32_t BitOffset() const { return int32_t(next - base) * 8 - int32_t(count); }
    int32_t BytePos() const { return BitOffset() >> 3; }
    int32_t BitPos() const { return BitOffset() & 7; }
};

class BitReader {
public:
    // Allocates the buffer (data plus zero padding, all zero); out of memory ends the
    // program through the error reporter.
    BitReader();
    ~BitReader();
    BitReader(const BitReader&) = delete;
    BitReader& operator=(const BitReader&) = delete;

    // The next 16 bits, not consumed. Reads bytes bytePos..bytePos+3.
    uint32_t Peek16() const {
        const uint8_t* p = buffer + bytePos;
        const uint32_t word =
            (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        return (word << bitPos) >> 16;
    }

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

    // Hands the position to the main loop's reader and takes it back.
    void Load(FastBitReader& fast) const { fast.Load(buffer, bytePos, bitPos); }
    void Store(const FastBitReader& fast) {
        const int32_t offset = fast.BitOffset();
        bytePos = offset >> 3;
        bitPos = offset & 7;
    }

    int32_t bytePos;
    int32_t bitPos;
    uint8_t* buffer;  // kInputBufferSize + kInputPadding bytes
};
