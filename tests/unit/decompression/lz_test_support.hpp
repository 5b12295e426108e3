#pragma once
// Test helpers for the LZ decoder: an MSB-first BitWriter for hand-built streams, a
// writer of table sets and canonical codes, and a runner that decodes through a
// memory DataPipe.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decompression/lz_code_tables.hpp"
#include "decompression/lz_decoder.hpp"
#include "archive/data_pipe.hpp"

namespace lztest {

// Writes bit fields most significant bit first, as the decoder reads them.
class BitWriter {
public:
    void Bits(uint32_t value, uint32_t count) {
        for (uint32_t i = count; i > 0; --i) Bit((value >> (i - 1)) & 1);
    }
    void Bit(uint32_t bit) {
        if (used == 0) bytes.push_back(0);
        if (bit) bytes.back() |= uint8_t(0x80 >> used);
        used = (used + 1) & 7;
    }
    void AlignToByte() { used = 0; }
    size_t BitCount() const { return bytes.size() * 8 - (used == 0 ? 0 : 8 - used); }

    std::vector<uint8_t> bytes;
    uint32_t used = 0;  // bits used in the last byte, 0 = it is full (or there is none)
};

// Canonical codes for a set of lengths: shorter codes first, then by symbol.
struct CanonicalCode {
    std::vector<uint32_t> codes;
    std::vector<uint8_t> lengths;
};

inline CanonicalCode MakeCanonicalCode(const std::vector<uint8_t>& lengths) {
    uint32_t count[16] = {};
    for (uint8_t length : lengths) count[length]++;
    count[0] = 0;
    uint32_t next[16] = {};
    uint32_t code = 0;
    for (int n = 1; n < 16; ++n) {
        code = (code + count[n - 1]) << 1;
        next[n] = code;
    }
    CanonicalCode result;
    result.lengths = lengths;
    result.codes.resize(lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] != 0) result.codes[i] = next[lengths[i]]++;
    return result;
}

// The four alphabets of one table set, with the lengths in stream order.
struct TableSet {
    std::vector<uint8_t> lengths;  // 404
    CanonicalCode main, dist, lowDist, repLen;

    explicit TableSet(const std::vector<uint8_t>& all) : lengths(all) {
        auto part = [&](uint32_t from, uint32_t count) {
            return MakeCanonicalCode(
                std::vector<uint8_t>(all.begin() + from, all.begin() + from + count));
        };
        main = part(0, kMainSymbols);
        dist = part(kMainSymbols, kDistSymbols);
        lowDist = part(kMainSymbols + kDistSymbols, kLowDistSymbols);
        repLen = part(kMainSymbols + kDistSymbols + kLowDistSymbols, kRepLenSymbols);
    }
};

inline void Put(BitWriter& w, const CanonicalCode& code, uint32_t symbol) {
    w.Bits(code.codes.at(symbol), code.lengths.at(symbol));
}

// Lengths where every symbol of every alphabet has a code: 9 bits for the 299 main
// symbols (incomplete), 6 for the distances, 5 for the rest.
inline std::vector<uint8_t> UniformLengths() {
    std::vector<uint8_t> lengths(kTableLengthCount);
    for (uint32_t i = 0; i < kTableLengthCount; ++i)
        lengths[i] = i < kMainSymbols ? 9 : i < kMainSymbols + kDistSymbols ? 6 : 5;
    return lengths;
}

// A table set header at the next byte boundary: the length code gives all 20 symbols
// 5 bits, and each of the 404 lengths is sent as a plain delta against `previous`.
inline void PutTableSet(BitWriter& w, const std::vector<uint8_t>& lengths, bool keepPrevious,
                        const std::vector<uint8_t>& previous) {
    w.AlignToByte();
    w.Bit(0);                     // LZ block
    w.Bit(keepPrevious ? 1 : 0);  // delta base
    for (int i = 0; i < 20; ++i) w.Bits(5, 4);
    const CanonicalCode lengthCode = MakeCanonicalCode(std::vector<uint8_t>(20, 5));
    for (uint32_t i = 0; i < kTableLengthCount; ++i) {
        const uint32_t base = keepPrevious ? previous[i] : 0;
        Put(w, lengthCode, (lengths[i] - base) & 15);
    }
}

inline void PutTableSet(BitWriter& w, const std::vector<uint8_t>& lengths) {
    PutTableSet(w, lengths, false, std::vector<uint8_t>(kTableLengthCount, 0));
}

// Fields of the LZ symbols, for hand-built streams.
inline void PutLiteral(BitWriter& w, const TableSet& t, uint8_t byte) { Put(w, t.main, byte); }

// End of the file's data (code 256, bits 0 and `nextTables`).
inline void PutFileEnd(BitWriter& w, const TableSet& t, bool nextTables = false) {
    Put(w, t.main, 256);
    w.Bit(0);
    w.Bit(nextTables ? 1 : 0);
}

// Long match with the coded length (3..258, before the distance adjustment). The
// distance must not need the low-distance code (slots 0..9), or `lowSymbol` gives it.
void PutLongMatch(BitWriter& w, const TableSet& t, uint32_t codedLength, uint32_t distance,
                  int lowSymbol = -1);

// Recent-distance match (code 259 + index) of 2..257 bytes.
void PutRecentMatch(BitWriter& w, const TableSet& t, uint32_t index, uint32_t length);

// Short match (codes 263..270): length 2, distance 1..256.
void PutShortMatch(BitWriter& w, const TableSet& t, uint32_t distance);

// What a list of literals and matches decodes to, by the byte-at-a-time rule, on a flat
// buffer (no window): the expected output of hand-built streams.
struct Op {
    uint32_t length;  // 0: literal
    uint32_t distance;
    uint8_t literal;
};
std::vector<uint8_t> ExpectedOutput(const std::vector<Op>& ops);

// Decodes packed bytes as one non-solid file (or the next file of a decoder).
struct DecodeResult {
    std::vector<uint8_t> output;
    int64_t writtenSize = 0;
    uint64_t unpackedWritten = 0;
};

class DecoderRig {
public:
    DecoderRig();
    ~DecoderRig();
    DecodeResult Decode(const std::vector<uint8_t>& packed, int64_t expectedSize,
                        bool solid = false, uint32_t methodVersion = 29);

    DataPipe pipe;
    LzDecoder* decoder;
};

}  // namespace lztest
