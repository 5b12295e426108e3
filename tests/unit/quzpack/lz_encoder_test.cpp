// The encoder's building blocks: length-limited Huffman codes, canonical code order and
// the table-set writer, checked against the decoder's own table reading.
#include <gtest/gtest.h>

#include <random>

#include "quzpack/bit_writer.hpp"
#include "quzpack/huffman_encoder.hpp"
#include "quzpack/lz_table_writer.hpp"
#include "unit/decompression/lz_test_support.hpp"

namespace {

double KraftSum(const std::vector<uint8_t>& lengths) {
    double sum = 0;
    for (uint8_t l : lengths)
        if (l) sum += 1.0 / double(1u << l);
    return sum;
}

TEST(LzEncoderHuffman, SkewedFrequenciesStayWithinFifteenBits) {
    // Fibonacci weights would give a 30-level tree without the limit.
    std::vector<uint32_t> frequencies(30);
    uint32_t a = 1, b = 1;
    for (uint32_t& f : frequencies) {
        f = a;
        const uint32_t next = a + b;
        a = b;
        b = next;
    }
    const std::vector<uint8_t> lengths = LimitedCodeLengths(frequencies, 15);
    for (uint8_t l : lengths) {
        EXPECT_GE(l, 1);
        EXPECT_LE(l, 15);
    }
    EXPECT_DOUBLE_EQ(KraftSum(lengths), 1.0);
}

TEST(LzEncoderHuffman, UnusedSymbolsGetNoCodeAndALoneSymbolOneBit) {
    std::vector<uint32_t> frequencies(20, 0);
    EXPECT_EQ(LimitedCodeLengths(frequencies, 15), std::vector<uint8_t>(20, 0));
    frequencies[7] = 5;
    std::vector<uint8_t> expected(20, 0);
    expected[7] = 1;
    EXPECT_EQ(LimitedCodeLengths(frequencies, 15), expected);
}

TEST(LzEncoderHuffman, MatchesPlainHuffmanWhenTheLimitDoesNotBind) {
    // Weights 1, 1, 2, 4, 8: Huffman lengths 4, 4, 3, 2, 1.
    const std::vector<uint8_t> lengths = LimitedCodeLengths({1, 1, 2, 4, 8}, 15);
    EXPECT_EQ(lengths, (std::vector<uint8_t>{4, 4, 3, 2, 1}));
}

TEST(LzEncoderHuffman, CanonicalCodesDecodeWithTheModulesTables) {
    std::mt19937 random(3);
    std::vector<uint32_t> frequencies(299);
    for (uint32_t& f : frequencies) f = random() % 1000 < 700 ? 1 + random() % 5000 : 0;
    const std::vector<uint8_t> lengths = LimitedCodeLengths(frequencies, 15);
    const std::vector<uint32_t> codes = CanonicalCodes(lengths);
    HuffmanTable table;
    BuildHuffmanTable(lengths.data(), uint32_t(lengths.size()), &table);
    for (uint32_t symbol = 0; symbol < 299; ++symbol) {
        if (lengths[symbol] == 0) continue;
        const uint32_t peek = codes[symbol] << (16 - lengths[symbol]);
        const DecodedSymbol decoded = DecodeSymbolFast(table, peek);
        EXPECT_EQ(decoded.symbol, symbol);
        EXPECT_EQ(decoded.length, lengths[symbol]);
    }
}

// Table sets written by the encoder, each followed by one literal coded with it, as a
// solid chain whose files each end asking for new tables: every set after the first
// may go as deltas against the one before.
TEST(LzEncoderTables, WrittenTableSetsReadBackInTheDecoder) {
    std::mt19937 random(8);
    std::vector<uint8_t> previous(kTableLengthCount, 0);
    lztest::DecoderRig rig;
    for (int round = 0; round < 6; ++round) {
        std::vector<uint8_t> lengths;
        for (uint32_t size : {kMainSymbols, kDistSymbols, kLowDistSymbols, kRepLenSymbols}) {
            std::vector<uint32_t> frequencies(size);
            for (uint32_t& f : frequencies)
                f = random() % 3 == 0 ? 0 : 1 + random() % (round * 300 + 2);
            if (size == kMainSymbols) frequencies['Z'] = frequencies[256] = 1;
            const std::vector<uint8_t> part = LimitedCodeLengths(frequencies, 15);
            lengths.insert(lengths.end(), part.begin(), part.end());
        }
        if (round == 3) lengths = previous;  // unchanged set: all deltas zero
        BitWriter w;
        WriteTableSet(w, lengths, previous);
        const std::vector<uint8_t> main(lengths.begin(), lengths.begin() + kMainSymbols);
        const std::vector<uint32_t> codes = CanonicalCodes(main);
        w.WriteBits(codes['Z'], main['Z']);
        w.WriteBits(codes[256], main[256]);
        w.WriteBits(1, 2);  // file end; the next file reads new tables
        EXPECT_EQ(rig.Decode(w.Finish(), 1, round > 0).output, std::vector<uint8_t>{'Z'}) << round;
        previous = lengths;
    }
}

}  // namespace
