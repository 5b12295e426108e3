/*
 * Builds canonical decoding tables from code lengths, and decodes by walking limit[].
 * BuildHuffmanTable must fill limit, firstIndex, symbols and symbolCount before its final loop,
 * because that loop fills quick by running DecodeSymbolReference on the partly built table.
 */
#include "decompression/huffman.hpp"

void BuildHuffmanTable(const uint8_t* lengths, uint32_t count, HuffmanTable* table) {
    uint32_t countByLength[16] = {};
    for (uint32_t i = 0; i < kMaxHuffmanSymbols; ++i) table->symbols[i] = 0;
    for (uint32_t i = 0; i < count; ++i) countByLength[lengths[i] & 15] += 1;

    // Length-0 symbols are dropped here, so they take neither an index nor code space.
    countByLength[0] = 0;
    table->limit[0] = 0;
    table->firstIndex[0] = 0;
    uint32_t next[16];
    next[0] = 0;
    uint32_t upper = 0;
    for (uint32_t n = 1; n <= kMaxCodeLength; ++n) {
        // For lengths {1,2,2}: n=1 gives upper 2 and limit 2<<14 = 32768; n=2 gives upper (2+2)*2
        // = 8, and 8<<13 = 65536 is clamped to 65535.
        upper = (upper + countByLength[n]) * 2;
        const uint32_t bound = upper << (15 - n);  // at most 299 * 2^15: no overflow
        table->limit[n] = bound > 65535 ? 65535 : bound;
        table->firstIndex[n] = table->firstIndex[n - 1] + countByLength[n - 1];
        next[n] = table->firstIndex[n];
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = lengths[i] & 15;
        if (length != 0) table->symbols[next[length]++] = uint16_t(i);
    }
    table->symbolCount = count;

    // The lookup: each kQuickBits prefix decodes as its first peek value does, when
    // that value's code is short enough (see the header for why that is exact).
    for (uint32_t prefix = 0; prefix < (1u << kQuickBits); ++prefix) {
        const DecodedSymbol decoded = DecodeSymbolReference(*table, prefix << (16 - kQuickBits));
        table->quick[prefix] =
            decoded.length <= kQuickBits ? uint16_t((decoded.symbol << 4) | decoded.length) : 0;
    }
}

DecodedSymbol DecodeSymbolReference(const HuffmanTable& table, uint32_t peek) {
    // Clearing the low bit keeps every value below a clamped limit of 65535.
    const uint32_t v = peek & 0xFFFE;
    uint32_t n = 1;
    while (n < kMaxCodeLength && v >= table.limit[n]) ++n;
    uint32_t index = ((v - table.limit[n - 1]) >> (16 - n)) + table.firstIndex[n];
    // Code space that no symbol fills falls back to symbols[0], as the format requires.
    if (index >= table.symbolCount) index = 0;
    return DecodedSymbol{table.symbols[index], n};
}
