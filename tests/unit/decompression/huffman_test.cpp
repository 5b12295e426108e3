// The lookup-table decoder must agree with the defining comparison walk on every
// peeked value, for well-formed and malformed length sets alike.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decompression/huffman.hpp"

namespace {

// name labels failures; lengths holds one code length per symbol.
struct LengthSet {
    std::string name;
    std::vector<uint8_t> lengths;
};

std::vector<LengthSet> LengthSets() {
    std::vector<LengthSet> sets;
    // An all-zero set is given at two sizes, so the empty-code behaviour is checked with more than
    // one symbol count.
    sets.push_back({"all zero, 299", std::vector<uint8_t>(299, 0)});
    sets.push_back({"all zero, 20", std::vector<uint8_t>(20, 0)});
    {
        std::vector<uint8_t> one(299, 0);
        one[77] = 1;
        sets.push_back({"single code of length 1", one});
        // The first set was already pushed as a copy, so changing the same vector gives a second
        // set that differs only in that length.
        one[77] = 15;
        sets.push_back({"single code of length 15", one});
    }
    // 299 codes of length 1 would need 299 halves of the code space. Only 2 exist.
    sets.push_back({"over-full: every symbol length 1", std::vector<uint8_t>(299, 1)});
    sets.push_back({"over-full: 60 symbols of length 4", std::vector<uint8_t>(60, 4)});
    {
        std::vector<uint8_t> lengths(28, 0);
        lengths[0] = 2;
        lengths[5] = 3;
        // 1/4 + 1/8 + 1/4096 is below 1, so part of the code space has no code.
        lengths[27] = 12;
        sets.push_back({"incomplete, short and long codes", lengths});
    }
    {
        // Complete: two of length 1..14 halves, closing with two codes of 15.
        std::vector<uint8_t> lengths(17, 0);
        // 1/2 + ... + 1/2^14 = 1 - 1/2^14, and the two codes of length 15 add exactly the missing
        // 1/2^14.
        for (int i = 0; i < 14; ++i) lengths[i] = uint8_t(i + 1);
        lengths[14] = 15;
        lengths[15] = 15;
        sets.push_back({"complete, lengths 1..15", lengths});
    }
    {
        std::vector<uint8_t> lengths(299);
        // 213/256 + 86/512 = 426/512 + 86/512 = 1, so the set is exactly complete.
        for (size_t i = 0; i < lengths.size(); ++i) lengths[i] = uint8_t(i < 213 ? 8 : 9);
        sets.push_back({"complete, 8 and 9 bits", lengths});
    }
    {
        std::vector<uint8_t> lengths(299, 0);
        // Every seventh symbol (0..273) gets a length from 11 to 15 in turn. All other symbols
        // stay unused.
        for (size_t i = 0; i < 40; ++i) lengths[i * 7] = uint8_t(11 + i % 5);
        sets.push_back({"only codes longer than the lookup", lengths});
    }
    {
        std::vector<uint8_t> lengths(20, 0x1F);  // only the low four bits count
        sets.push_back({"lengths with high bits set", lengths});
    }
    // The fixed seed makes the random sets the same on every run, so a failure can be reproduced.
    std::mt19937 random(12345);
    const uint32_t sizes[] = {20, 28, 17, 60, 299};
    for (int round = 0; round < 40; ++round) {
        const uint32_t size = sizes[round % 5];
        std::vector<uint8_t> lengths(size);
        // About zeroShare quarters of the symbols get length 0: none when zeroShare is 0, about
        // three quarters when it is 3.
        const uint32_t zeroShare = random() % 4;  // sparse to dense sets
        for (uint8_t& length : lengths)
            length = uint8_t(random() % 4 < zeroShare ? 0 : 1 + random() % 15);
        sets.push_back({"random " + std::to_string(round), lengths});
    }
    return sets;
}

TEST(HuffmanLookup, AgreesWithTheComparisonWalkOnAllPeekValues) {
    for (const LengthSet& set : LengthSets()) {
        HuffmanTable table;
        BuildHuffmanTable(set.lengths.data(), uint32_t(set.lengths.size()), &table);
        // Every 16-bit peek value is tried. ASSERT_EQ ends the whole test at the first
        // disagreement.
        for (uint32_t peek = 0; peek < 65536; ++peek) {
            const DecodedSymbol reference = DecodeSymbolReference(table, peek);
            const DecodedSymbol fast = DecodeSymbolFast(table, peek);
            ASSERT_EQ(reference.symbol, fast.symbol) << set.name << " peek " << peek;
            ASSERT_EQ(reference.length, fast.length) << set.name << " peek " << peek;
        }
    }
}

TEST(HuffmanTable, AllZeroLengthsDecodeSymbolZeroWithFifteenBits) {
    std::vector<uint8_t> lengths(60, 0);
    HuffmanTable table;
    BuildHuffmanTable(lengths.data(), 60, &table);
    for (uint32_t peek : {0u, 1u, 0x8000u, 0xFFFFu}) {
        EXPECT_EQ(DecodeSymbolFast(table, peek).symbol, 0u);
        EXPECT_EQ(DecodeSymbolFast(table, peek).length, 15u);
    }
}

TEST(HuffmanTable, CanonicalCodesDecodeToTheirSymbols) {
    // Lengths A=2, B=1, C=3, D=3 give B=0, A=10, C=110, D=111.
    const uint8_t lengths[4] = {2, 1, 3, 3};
    HuffmanTable table;
    BuildHuffmanTable(lengths, 4, &table);
    struct Case {
        uint32_t peek;
        uint32_t symbol;
        uint32_t length;
    };
    // Codes are read from the top bits of the 16-bit peek: B = 0 covers 0x0000-0x7FFF, A = 10
    // covers 0x8000-0xBFFF, C = 110 covers 0xC000-0xDFFF, and D = 111 covers 0xE000-0xFFFF.
    const Case cases[] = {{0x0000, 1, 1}, {0x7FFF, 1, 1}, {0x8000, 0, 2}, {0xBFFF, 0, 2},
                          {0xC000, 2, 3}, {0xDFFF, 2, 3}, {0xE000, 3, 3}, {0xFFFF, 3, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeSymbolFast(table, c.peek).symbol, c.symbol) << c.peek;
        EXPECT_EQ(DecodeSymbolFast(table, c.peek).length, c.length) << c.peek;
    }
    // Each limit is the first peek past all codes of that length or shorter. After length 3 that
    // would be 0x10000, which is stored as 65535. firstIndex[3] = 2, the number of shorter codes
    // (B and A).
    EXPECT_EQ(table.limit[1], 0x8000u);
    EXPECT_EQ(table.limit[2], 0xC000u);
    EXPECT_EQ(table.limit[3], 65535u);  // 0x10000 clamped
    EXPECT_EQ(table.firstIndex[3], 2u);
}

TEST(HuffmanTable, IncompleteCodeSpaceFollowsTheIndexRule) {
    // One code of length 1 ("0" = symbol 3). Values starting with 1 find no length and
    // take 15 bits; their index lands on an unused slot (symbol 0) or past the table
    // (back to symbols[0], which is 3).
    const uint8_t lengths[4] = {0, 0, 0, 1};
    HuffmanTable table;
    BuildHuffmanTable(lengths, 4, &table);
    // The peek starts with bit 0, which matches the single code "0".
    EXPECT_EQ(DecodeSymbolFast(table, 0x0000).symbol, 3u);
    EXPECT_EQ(DecodeSymbolFast(table, 0x0000).length, 1u);
    EXPECT_EQ(DecodeSymbolFast(table, 0x8000).symbol, 0u);
    EXPECT_EQ(DecodeSymbolFast(table, 0x8000).length, 15u);
    EXPECT_EQ(DecodeSymbolFast(table, 0xFFFF).symbol, 3u);
}

TEST(HuffmanTable, OverFullLengthsClampTheLimit) {
    const uint8_t lengths[4] = {1, 1, 1, 1};
    HuffmanTable table;
    BuildHuffmanTable(lengths, 4, &table);
    // Four codes of length 1 would reach 4 * 0x8000 = 0x20000, so the limit is clamped to 65535.
    // Every peek then decodes with length 1, and 0x8000 falls on the second symbol.
    EXPECT_EQ(table.limit[1], 65535u);
    EXPECT_EQ(DecodeSymbolFast(table, 0x8000).symbol, 1u);
    EXPECT_EQ(DecodeSymbolFast(table, 0xFFFF).length, 1u);
}

}  // namespace
