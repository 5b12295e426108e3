#pragma once
// Canonical Huffman decoding of the packed stream's five alphabets.
//
// Codes are canonical: shorter codes first, within one length in increasing symbol
// order. limit[n] is the left-aligned 16-bit bound (exclusive) of all codes of length
// <= n, clamped to 65535. Lengths are 0..15; 0 means the symbol does not occur.
//
// Format note: the length sets are not checked. An over-full set simply stops growing
// at the clamp and an incomplete set leaves code space that decodes to whatever the
// index rule below finds (an index past the table yields symbols[0]). Streams depend
// on that, so the fast path must reproduce it exactly.
//
// Decoding has two forms that give the same answer for every peeked 16-bit value:
//  - DecodeSymbolReference: the comparison walk over limit[] (the defining rule);
//  - the lookup on the first kQuickBits bits (DecodeSymbol), falling back to the walk
//    for longer codes. Entry layout of `quick`:
//
//        bits 15..4: symbol     bits 3..0: code length, 0 = code longer than kQuickBits
//
// Why the lookup agrees: for n <= kQuickBits, limit[n] is a multiple of
// 2^(16 - kQuickBits) (or clamped, which every even peek value is below), so all peek
// values that share their first kQuickBits bits get the same length and the same index.

#include <cstdint>

#include "decompression/bit_reader.hpp"

constexpr uint32_t kMaxHuffmanSymbols = 299;  // the main alphabet, the largest
constexpr uint32_t kMaxCodeLength = 15;
constexpr uint32_t kQuickBits = 10;

struct HuffmanTable {
    uint32_t symbolCount;
    uint32_t limit[16];
    uint32_t firstIndex[16];
    uint16_t symbols[kMaxHuffmanSymbols];
    uint16_t quick[1u << kQuickBits];
};

// Builds `table` from `count` (1..kMaxHuffmanSymbols) code lengths; only the low four
// bits of each length count.
void BuildHuffmanTable(const uint8_t* lengths, uint32_t count, HuffmanTable* table);

// The result of decoding one peeked value: the symbol and how many bits it used.
struct DecodedSymbol {
    uint32_t symbol;
    uint32_t length;
};

// The defining rule, on a peeked value 0..65535.
DecodedSymbol DecodeSymbolReference(const HuffmanTable& table, uint32_t peek);

// The comparison walk for codes longer than kQuickBits (the lookup said so).
inline DecodedSymbol DecodeLongCode(const HuffmanTable& table, uint32_t peek) {
    const uint32_t v = peek & 0xFFFE;  // a clamped limit of 65535 is then always above v
    uint32_t n = kQuickBits + 1;
    while (n < kMaxCodeLength && v >= table.limit[n]) ++n;
    uint32_t index = ((v - table.limit[n - 1]) >> (16 - n)) + table.firstIndex[n];
    if (index >= table.symbolCount) index = 0;
    return DecodedSymbol{table.symbols[index], n};
}

// The fast form: one lookup for codes of up to kQuickBits bits.
inline DecodedSymbol DecodeSymbolFast(const HuffmanTable& table, uint32_t peek) {
    const uint32_t entry = table.quick[peek >> (16 - kQuickBits)];
    if (entry & 15) return DecodedSymbol{entry >> 4, entry & 15};
    return DecodeLongCode(table, peek);
}

// Decodes and consumes one symbol from a BitReader or a FastBitReader.
template <class Reader>
inline uint32_t DecodeSymbol(Reader& reader, const HuffmanTable& table) {
    const DecodedSymbol decoded = DecodeSymbolFast(table, reader.Peek16());
    reader.SkipBits(decoded.length);
    return decoded.symbol;
}
