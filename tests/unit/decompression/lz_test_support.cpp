/*
 * Turns literals and matches into bit fields with a TableSet's canonical codes and the slot
 * tables, and works out by plain copying what a list of such operations should decode to.
 * DecoderRig then runs packed bytes through one LzDecoder over a memory DataPipe and collects what
 * arrived. The decoder's window is set up once per rig, so several Decode calls on one rig run
 * against the same window.
 */
#include "unit/decompression/lz_test_support.hpp"

#include <algorithm>
#include <stdexcept>

namespace lztest {

void PutLongMatch(BitWriter& w, const TableSet& t, uint32_t codedLength, uint32_t distance,
                  int lowSymbol) {
    // A coded length of 3 becomes value 0. The slot search walks down from 27 to the highest slot
    // whose base does not exceed the value.
    const uint32_t lengthValue = codedLength - 3;
    uint32_t slot = 27;
    while (kLengthBase[slot] > lengthValue) --slot;
    Put(w, t.main, 271 + slot);
    if (kLengthExtraBits[slot] > 0) w.Bits(lengthValue - kLengthBase[slot], kLengthExtraBits[slot]);

    const uint32_t distValue = distance - 1;
    uint32_t distSlot = kDistSlotCount - 1;
    while (kDistSlots.base[distSlot] > distValue) --distSlot;
    Put(w, t.dist, distSlot);
    const uint32_t bits = kDistSlots.extraBits[distSlot];
    const uint32_t extra = distValue - kDistSlots.base[distSlot];
    if (bits == 0) return;
    // Slots up to 9 send every extra bit directly. Higher slots send the upper bits here and the
    // low four bits through the low-distance code, unless lowSymbol overrides them.
    if (distSlot <= 9) {
        w.Bits(extra, bits);
        return;
    }
    if (bits > 4) w.Bits(extra >> 4, bits - 4);
    Put(w, t.lowDist, lowSymbol >= 0 ? uint32_t(lowSymbol) : (extra & 15));
}

void PutRecentMatch(BitWriter& w, const TableSet& t, uint32_t index, uint32_t length) {
    Put(w, t.main, 259 + index);
    // Recent matches store length minus 2, so lengths 2..257 map to values 0..255.
    const uint32_t value = length - 2;
    uint32_t slot = 27;
    while (kLengthBase[slot] > value) --slot;
    Put(w, t.repLen, slot);
    if (kLengthExtraBits[slot] > 0) w.Bits(value - kLengthBase[slot], kLengthExtraBits[slot]);
}

void PutShortMatch(BitWriter& w, const TableSet& t, uint32_t distance) {
    const uint32_t value = distance - 1;
    uint32_t slot = 7;
    while (kShortDistBase[slot] > value) --slot;
    Put(w, t.main, 263 + slot);
    w.Bits(value - kShortDistBase[slot], kShortDistExtraBits[slot]);
}

std::vector<uint8_t> ExpectedOutput(const std::vector<Op>& ops) {
    std::vector<uint8_t> out;
    for (const Op& op : ops) {
        if (op.length == 0) {
            out.push_back(op.literal);
            continue;
        }
        if (op.distance > out.size()) throw std::runtime_error("match before the start");
        // Copying one byte at a time lets a match overlap itself: after "ab", length 3 at distance
        // 2 gives "aba".
        for (uint32_t i = 0; i < op.length; ++i) out.push_back(out[out.size() - op.distance]);
    }
    return out;
}

DecoderRig::DecoderRig() : decoder(new LzDecoder(&pipe)) { decoder->InitWindow(); }

DecoderRig::~DecoderRig() { delete decoder; }

DecodeResult DecoderRig::Decode(const std::vector<uint8_t>& packed, int64_t expectedSize,
                                bool solid, uint32_t methodVersion) {
    if (expectedSize > (int64_t(1) << 30)) throw std::runtime_error("test output too large");
    // The pipe is given one byte less than the buffer, so it holds expectedSize bytes. A negative
    // expectedSize gives zero bytes.
    std::vector<uint8_t> buffer(size_t(std::max<int64_t>(expectedSize, 0)) + 1);
    pipe.Reset();
    pipe.SetMemoryInput(packed.data(), int64_t(packed.size()));
    pipe.packedLeft = int64_t(packed.size());
    pipe.SetMemoryOutput(buffer.data(), int32_t(buffer.size() - 1));
    decoder->expectedSize = expectedSize;
    decoder->DecodeFile(methodVersion, solid);
    DecodeResult result;
    result.writtenSize = decoder->writtenSize;
    result.unpackedWritten = uint64_t(pipe.unpackedWritten);
    // The stored count is how far the pipe's memory position moved from the start of the buffer.
    const size_t stored = size_t(pipe.memoryPosition - buffer.data());
    result.output.assign(buffer.begin(), buffer.begin() + stored);
    return result;
}

}  // namespace lztest
