// Hand-built LZ symbols: each kind of match, the recent distances, the repeat of the
// last match and the low-distance repeat, checked against the byte-at-a-time rule.
#include <gtest/gtest.h>

#include <random>

#include "unit/decompression/lz_test_support.hpp"

namespace {

using namespace lztest;
using Bytes = std::vector<uint8_t>;

struct Stream {
    Stream() : tables(UniformLengths()) { PutTableSet(w, tables.lengths); }

    void Literal(uint8_t byte) {
        PutLiteral(w, tables, byte);
        ops.push_back(Op{0, 0, byte});
    }
    void Literals(size_t count, uint32_t seed) {
        std::mt19937 random(seed);
        for (size_t i = 0; i < count; ++i) Literal(uint8_t(random()));
    }
    // A long match whose decoded length is `length` (the coded one is smaller far away).
    void Long(uint32_t length, uint32_t distance, int lowSymbol = -1) {
        const uint32_t adjust = (distance >= 0x2000 ? 1 : 0) + (distance >= 0x40000 ? 1 : 0);
        PutLongMatch(w, tables, length - adjust, distance, lowSymbol);
        ops.push_back(Op{length, distance, 0});
    }
    Bytes Decode() {
        PutFileEnd(w, tables);
        const Bytes expected = ExpectedOutput(ops);
        DecoderRig rig;
        return rig.Decode(w.bytes, int64_t(expected.size())).output;
    }

    BitWriter w;
    TableSet tables;
    std::vector<Op> ops;
};

TEST(LzSymbols, RepeatOfTheLastMatchBeforeAnyMatchDoesNothing) {
    Stream s;
    s.Literal('a');
    Put(s.w, s.tables.main, 258);
    s.Literal('b');
    EXPECT_EQ(s.Decode(), (Bytes{'a', 'b'}));
}

TEST(LzSymbols, RepeatOfTheLastMatchCopiesItsLengthAndDistanceAgain) {
    Stream s;
    s.Literals(40, 1);
    s.Long(12, 30);
    Put(s.w, s.tables.main, 258);
    s.ops.push_back(Op{12, 30, 0});
    EXPECT_EQ(s.Decode(), ExpectedOutput(s.ops));
}

TEST(LzSymbols, FarMatchesAreLengthenedByTheDecoder) {
    // Coded length 3 at 0x2000 gives 4 bytes; at 0x40000 it gives 5; just below each
    // threshold nothing is added.
    for (uint32_t distance : {0x1FFFu, 0x2000u, 0x3FFFFu, 0x40000u}) {
        Stream s;
        s.Literals(distance, distance);
        const uint32_t adjust = (distance >= 0x2000 ? 1 : 0) + (distance >= 0x40000 ? 1 : 0);
        s.Long(3 + adjust, distance);
        s.Literal('z');
        const Bytes expected = ExpectedOutput(s.ops);
        EXPECT_EQ(expected.size(), distance + 3 + adjust + 1);
        EXPECT_EQ(s.Decode(), expected) << std::hex << distance;
    }
}

TEST(LzSymbols, RecentDistanceMovesToTheFrontAndOthersKeepTheirOrder) {
    Stream s;
    s.Literals(64, 2);
    s.Long(3, 10);
    s.Long(3, 20);
    s.Long(3, 30);
    s.Long(3, 40);                        // recent: 40 30 20 10
    PutRecentMatch(s.w, s.tables, 2, 5);  // 20 -> recent: 20 40 30 10
    s.ops.push_back(Op{5, 20, 0});
    PutRecentMatch(s.w, s.tables, 3, 2);  // 10 -> recent: 10 20 40 30
    s.ops.push_back(Op{2, 10, 0});
    PutRecentMatch(s.w, s.tables, 2, 257);  // 40, the longest recent match
    s.ops.push_back(Op{257, 40, 0});
    PutRecentMatch(s.w, s.tables, 0, 3);  // 40 again
    s.ops.push_back(Op{3, 40, 0});
    EXPECT_EQ(s.Decode(), ExpectedOutput(s.ops));
}

TEST(LzSymbols, ShortMatchesCoverDistancesOneTo256) {
    Stream s;
    s.Literals(300, 3);
    for (uint32_t distance : {1u, 4u, 5u, 9u, 17u, 33u, 65u, 128u, 129u, 192u, 193u, 256u}) {
        PutShortMatch(s.w, s.tables, distance);
        s.ops.push_back(Op{2, distance, 0});
    }
    EXPECT_EQ(s.Decode(), ExpectedOutput(s.ops));
}

TEST(LzSymbols, LowDistanceRepeatReusesTheLastLowValueForSixteenMatches) {
    // Distances with slot > 9 take their low four bits from the low-distance code. After
    // value 16 that match and the next 15 use the last value without a code; the 17th
    // needs one again.
    Stream s;
    s.Literals(2000, 4);
    s.Long(4, 0x107);  // low value of 0x106 is 6: lastLowDist = 6
    for (int i = 0; i < 16; ++i) {
        const uint32_t distance = 0x201 + 0x40 * uint32_t(i) + 6;  // (distance - 1) & 15 == 6
        // The encoder writes the high bits; the repeat supplies the low ones.
        if (i == 0) {
            s.Long(5, distance, 16);
        } else {
            // No low-distance code at all while the repeat runs.
            const uint32_t value = distance - 1;
            uint32_t slot = 59;
            while (kDistSlots.base[slot] > value) --slot;
            uint32_t lengthSlot = 2;  // length 5 = base 2 + 3
            Put(s.w, s.tables.main, 271 + lengthSlot);
            Put(s.w, s.tables.dist, slot);
            const uint32_t bits = kDistSlots.extraBits[slot];
            s.w.Bits((value - kDistSlots.base[slot]) >> 4, bits - 4);
            s.ops.push_back(Op{5, distance, 0});
        }
    }
    s.Long(3, 0x305);  // low value 4 must be coded again
    s.Long(3, 29);     // slot 9: all bits direct, no low-distance code
    EXPECT_EQ(s.Decode(), ExpectedOutput(s.ops));
}

TEST(LzSymbols, OtherMethodVersionsProduceNothing) {
    Stream s;
    s.Literal('x');
    PutFileEnd(s.w, s.tables);
    for (uint32_t version : {20u, 26u, 28u, 30u, 35u, 37u}) {
        DecoderRig rig;
        EXPECT_TRUE(rig.Decode(s.w.bytes, 1, false, version).output.empty()) << version;
    }
    DecoderRig rig;
    EXPECT_EQ(rig.Decode(s.w.bytes, 1, false, 36).output, Bytes{'x'});
}

}  // namespace
