// Bit strings written field by field with the format's own numbers (slot bases, extra
// bits, length adjustments) typed in here, not taken from the decoder's tables: the
// encoder and the decoder share those tables, so only an outside statement of the
// format can catch a misreading both would agree on.
//
// Every stream uses one table set in which each alphabet has equal code lengths, so a
// symbol's code is the symbol itself: main 9 bits, distance slot 6, low distance 5,
// repeat length 5, length code 5.
#include <gtest/gtest.h>

#include <random>

#include "unit/decompression/lz_test_support.hpp"

namespace {

using namespace lztest;
using Bytes = std::vector<uint8_t>;

// The table set, with runs: "9" then 17-runs fill the 299 main lengths, "6" and a run
// the 60 distance lengths, and one run of "5" crosses from the low-distance lengths
// into the repeat-length ones (the 404 lengths are one list).
void PutEqualLengthTables(BitWriter& w) {
    w.AlignToByte();
    w.Bit(0);  // LZ block
    w.Bit(0);  // lengths against zeros
    for (int i = 0; i < 20; ++i) w.Bits(5, 4);
    w.Bits(9, 5);                   // entry 0
    w.Bits(17, 5), w.Bits(127, 7);  // 138 more: 1..138
    w.Bits(17, 5), w.Bits(127, 7);  // 139..276
    w.Bits(17, 5), w.Bits(11, 7);   // 22 more: 277..298
    w.Bits(6, 5);                   // 299
    w.Bits(17, 5), w.Bits(48, 7);   // 59 more: 300..358
    w.Bits(5, 5);                   // 359
    w.Bits(17, 5), w.Bits(33, 7);   // 44 more: 360..403
}

void Main(BitWriter& w, uint32_t symbol) { w.Bits(symbol, 9); }

void FileEnd(BitWriter& w, bool newTablesNext) {
    Main(w, 256);
    w.Bit(0);
    w.Bit(newTablesNext ? 1 : 0);
}

void RandomLiterals(BitWriter& w, std::vector<Op>& ops, uint32_t count, uint32_t seed) {
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t byte = uint8_t(random());
        Main(w, byte);
        ops.push_back(Op{0, 0, byte});
    }
}

// One coded symbol: the fields as (value, bit count) pairs, and the match the format
// says they mean.
struct Field {
    uint32_t value;
    uint32_t bits;
};
struct CodedMatch {
    const char* what;
    std::vector<Field> fields;
    uint32_t length;
    uint32_t distance;
};

TEST(LzFormat, MatchCodesMeanWhatTheFormatSays) {
    // Recent distances after each line are noted most recent first.
    const std::vector<CodedMatch> matches = {
        // Length slot 27 (224, 5 bits) + 31 + 3 = 258; distance slot 48 (1048576, 18 bits:
        // 14 direct, 4 low) + 1 + 0x3FFFF; two more bytes beyond 0x40000.
        {"longest match", {{298, 9}, {31, 5}, {48, 6}, {0x3FFF, 14}, {15, 5}}, 260, 1310720},
        // Slot 20 (64, 4 bits) + 5 + 3 = 72, +1 at slot 34 (131072, 16 bits: 12 + 4).
        {"slot 34", {{291, 9}, {5, 4}, {34, 6}, {0x123, 12}, {9, 5}}, 73, 131072 + 1 + 0x1239},
        // Slot 8 (8, 1 bit): 12; distance slot 10 (32, 4 bits, all from the low code).
        {"slot 10", {{279, 9}, {1, 1}, {10, 6}, {7, 5}}, 12, 40},
        // Distance slot 9 (24, 3 bits) is the last with all bits direct.
        {"slot 9", {{276, 9}, {9, 6}, {5, 3}}, 8, 30},
        // Slot 25 (6144, 11 bits) + 1 + 2047 = 0x2000: one byte longer.
        {"at 0x2000", {{271, 9}, {25, 6}, {127, 7}, {15, 5}}, 4, 0x2000},
        // Slot 35 (196608, 16 bits) + 1 + 65535 = 0x40000: two bytes longer.
        {"at 0x40000", {{271, 9}, {35, 6}, {0xFFF, 12}, {15, 5}}, 5, 0x40000},
        // The same slot + 1 + 2046 = 0x1FFF: not lengthened.
        {"below 0x2000", {{271, 9}, {25, 6}, {127, 7}, {14, 5}}, 3, 0x1FFF},
        {"distance 1", {{271, 9}, {0, 6}}, 3, 1},  // recent: 1 1FFF 40000 2000
        // Short matches: slot 7 (192, 6 bits), slot 0 (0, 2 bits); length 2.
        {"short 256", {{270, 9}, {63, 6}}, 2, 256},  // 256 1 1FFF 40000
        {"short 4", {{263, 9}, {3, 2}}, 2, 4},       // 4 256 1 1FFF
        {"short 9", {{265, 9}, {0, 3}}, 2, 9},       // slot 2 (8, 3 bits): 9 4 256 1
        // Recent 3 (distance 1) with repeat-length slot 27 + 31 + 2 = 257, never lengthened.
        {"recent 3", {{262, 9}, {27, 5}, {31, 5}}, 257, 1},  // 1 9 4 256
        {"last match", {{258, 9}}, 257, 1},                  // nothing moves
        {"recent 3 again", {{262, 9}, {0, 5}}, 2, 256},      // 256 1 9 4
        // Repeat-length slot 8 (8, 1 bit) + 1 + 2 = 11.
        {"recent 0", {{259, 9}, {8, 5}, {1, 1}}, 11, 256},  // 256 1 9 4
        {"recent 2", {{261, 9}, {1, 5}}, 3, 9},             // 9 256 1 4
        {"recent 1", {{260, 9}, {2, 5}}, 4, 256},           // 256 9 1 4
        {"last match again", {{258, 9}}, 4, 256},
        // Slot 36 (262144, 16 bits): far long match after recents, adjusted by two.
        {"slot 36", {{271, 9}, {36, 6}, {0, 12}, {0, 5}}, 5, 262145},  // 262145 256 9 1
        {"recent 3 after a long", {{262, 9}, {3, 5}}, 5, 1},
    };

    BitWriter w;
    PutEqualLengthTables(w);
    std::vector<Op> ops;
    RandomLiterals(w, ops, 1310720 + 100, 7);
    for (const CodedMatch& match : matches) {
        for (const Field& field : match.fields) w.Bits(field.value, field.bits);
        ops.push_back(Op{match.length, match.distance, 0});
    }
    Main(w, 'Z');
    ops.push_back(Op{0, 0, 'Z'});
    FileEnd(w, false);

    const Bytes expected = ExpectedOutput(ops);
    DecoderRig rig;
    const Bytes decoded = rig.Decode(w.bytes, int64_t(expected.size())).output;
    ASSERT_EQ(decoded.size(), expected.size());
    // Name the first match that comes out wrong.
    size_t end = 1310720 + 100;
    for (const CodedMatch& match : matches) {
        const size_t start = end;
        end += match.length;
        ASSERT_TRUE(std::equal(expected.begin() + long(start), expected.begin() + long(end),
                               decoded.begin() + long(start)))
            << match.what;
    }
    EXPECT_EQ(decoded, expected);
}

TEST(LzFormat, NewTablesResetTheLowDistanceStateButASolidFileKeepsIt) {
    BitWriter w;
    PutEqualLengthTables(w);
    std::vector<Op> ops;
    RandomLiterals(w, ops, 600, 8);
    // Slot 10 (32, 4 low bits): low 7 -> 40, the last low value is 7.
    w.Bits(271, 9), w.Bits(10, 6), w.Bits(7, 5);
    ops.push_back(Op{3, 40, 0});
    // Low code 16: this match and 15 more take the low bits 7 without a code.
    w.Bits(271, 9), w.Bits(10, 6), w.Bits(16, 5);
    ops.push_back(Op{3, 40, 0});
    // Slot 12 (64, 5 bits): one direct bit (1 -> 16), low 7 from the repeat: 88.
    w.Bits(271, 9), w.Bits(12, 6), w.Bits(1, 1);
    ops.push_back(Op{3, 88, 0});
    // New tables in mid-file: the repeat stops and the last low value becomes 0.
    Main(w, 256);
    w.Bit(1);
    PutEqualLengthTables(w);
    w.Bits(271, 9), w.Bits(12, 6), w.Bits(0, 1), w.Bits(16, 5);  // 64 + 1 + 0 + 0
    ops.push_back(Op{3, 65, 0});
    w.Bits(271, 9), w.Bits(10, 6);  // repeat: 32 + 1 + 0
    ops.push_back(Op{3, 33, 0});
    FileEnd(w, false);  // the next file continues in these tables
    const size_t firstSize = ExpectedOutput(ops).size();

    // The next solid file: no header; 14 repeats are still due.
    BitWriter next;
    next.Bits(271, 9), next.Bits(11, 6);  // slot 11 (48, 4 low bits from the repeat): 49
    ops.push_back(Op{3, 49, 0});
    next.Bits('q', 9);
    ops.push_back(Op{0, 0, 'q'});
    FileEnd(next, false);

    const Bytes expected = ExpectedOutput(ops);
    DecoderRig rig;
    EXPECT_EQ(rig.Decode(w.bytes, int64_t(firstSize)).output,
              Bytes(expected.begin(), expected.begin() + long(firstSize)));
    EXPECT_EQ(rig.Decode(next.bytes, int64_t(expected.size() - firstSize), true).output,
              Bytes(expected.begin() + long(firstSize), expected.end()));
}

}  // namespace
