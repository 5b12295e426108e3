// The window: wrap-around at its end, output clipped to the file size, the flush that
// keeps the decode position off the flushed position, and solid continuation.
#include <gtest/gtest.h>

#include <random>

#include "unit/decompression/lz_test_support.hpp"

namespace {

using namespace lztest;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kWindow = 0x400000;

// Emits `total` bytes quickly: 1000 random literals, then 258-byte matches at distance
// 1000 and one shorter match for the rest.
void PutFiller(BitWriter& w, const TableSet& t, std::vector<Op>& ops, uint32_t total) {
    std::mt19937 random(99);
    for (uint32_t i = 0; i < 1000; ++i) {
        const uint8_t byte = uint8_t(random());
        PutLiteral(w, t, byte);
        ops.push_back(Op{0, 0, byte});
    }
    uint32_t left = total - 1000;
    while (left > 0) {
        uint32_t length = left > 258 ? 258 : left;
        if (left > 258 && left - 258 < 3) length = left - 3;  // keep the last match >= 3
        PutLongMatch(w, t, length, 1000);
        ops.push_back(Op{length, 1000, 0});
        left -= length;
    }
}

TEST(LzWindow, MatchesCrossingTheWindowEndWrapToItsStart) {
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    std::vector<Op> ops;
    PutFiller(w, t, ops, kWindow - 100);
    // Destination crosses the end: 200 bytes from 150 back, starting 100 before the end.
    PutLongMatch(w, t, 200, 150);
    ops.push_back(Op{200, 150, 0});
    // Source crosses the end now (it starts 50 before it).
    PutLongMatch(w, t, 120, 150);
    ops.push_back(Op{120, 150, 0});
    for (uint8_t c : {'e', 'n', 'd'}) {
        PutLiteral(w, t, c);
        ops.push_back(Op{0, 0, c});
    }
    PutFileEnd(w, t);
    const Bytes expected = ExpectedOutput(ops);
    DecoderRig rig;
    const DecodeResult result = rig.Decode(w.bytes, int64_t(expected.size()));
    ASSERT_EQ(result.output.size(), expected.size());
    EXPECT_TRUE(result.output == expected);
}

TEST(LzWindow, OutputStopsAtTheExpectedSize) {
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    for (int i = 0; i < 100; ++i) PutLiteral(w, t, uint8_t('A' + i % 26));
    PutFileEnd(w, t);
    DecoderRig rig;
    const DecodeResult result = rig.Decode(w.bytes, 40);
    ASSERT_EQ(result.output.size(), 40u);
    EXPECT_EQ(result.unpackedWritten, 40u);
    EXPECT_EQ(result.output[39], 'A' + 39 % 26);
}

TEST(LzWindow, MatchOntoTheLast260FreeBytesStillHandsTheWindowOn) {
    // 0x3FFEFC bytes leave exactly 260 free window bytes before the unflushed start; a
    // 260-byte match (coded 258 at distance 0x40000) fills them up to the flushed
    // position. Every byte of the 4 MiB must still arrive.
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    std::vector<Op> ops;
    PutFiller(w, t, ops, kWindow - 260);
    PutLongMatch(w, t, 258, 0x40000);
    ops.push_back(Op{260, 0x40000, 0});
    PutFileEnd(w, t);
    const Bytes expected = ExpectedOutput(ops);
    ASSERT_EQ(expected.size(), kWindow);
    DecoderRig rig;
    const DecodeResult result = rig.Decode(w.bytes, int64_t(expected.size()));
    ASSERT_EQ(result.output.size(), expected.size());
    EXPECT_TRUE(result.output == expected);
}

TEST(LzWindow, SolidFileStartsInTheOldTablesAfterAFileEndWithoutNewTables) {
    const TableSet t(UniformLengths());
    BitWriter first;
    PutTableSet(first, t.lengths);
    PutLiteral(first, t, 'a');
    PutLiteral(first, t, 'b');
    PutFileEnd(first, t, false);    // the next file keeps these tables
    BitWriter second;               // no table header at all
    PutLongMatch(second, t, 3, 2);  // reaches back into the first file: "aba"
    PutLiteral(second, t, '!');
    PutFileEnd(second, t, true);  // the next file must read new tables
    BitWriter third;
    const std::vector<uint8_t> other(kTableLengthCount, 9);  // another table set
    PutTableSet(third, other);
    PutLiteral(third, TableSet(other), '?');
    PutFileEnd(third, TableSet(other));

    DecoderRig rig;
    EXPECT_EQ(rig.Decode(first.bytes, 2).output, (Bytes{'a', 'b'}));
    EXPECT_EQ(rig.Decode(second.bytes, 4, true).output, (Bytes{'a', 'b', 'a', '!'}));
    EXPECT_EQ(rig.Decode(third.bytes, 1, true).output, Bytes{'?'});
}

}  // namespace
