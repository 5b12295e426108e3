// Streams the decoder must stop on: they hand on what was decoded before the fault and
// nothing after it.
#include <gtest/gtest.h>

#include "unit/decompression/lz_test_support.hpp"

namespace {

using namespace lztest;
using Bytes = std::vector<uint8_t>;

TEST(LzStreamFailure, FilterRecordStopsDecodingAfterTheBytesBeforeIt) {
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    for (uint8_t c : {'a', 'b', 'c'}) PutLiteral(w, t, c);
    Put(w, t.main, 257);
    w.Bits(0x80 | 2, 8);  // flags, record length 3
    w.Bits(0x12, 8);
    w.Bits(0x34, 8);
    w.Bits(0x56, 8);
    PutLiteral(w, t, 'd');
    PutFileEnd(w, t);
    DecoderRig rig;
    EXPECT_EQ(rig.Decode(w.bytes, 4).output, (Bytes{'a', 'b', 'c'}));
}

TEST(LzStreamFailure, LongFilterRecordCutByTheStreamEndStops) {
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    PutLiteral(w, t, 'a');
    Put(w, t.main, 257);
    w.Bits(7, 8);       // length in the next 16 bits
    w.Bits(60000, 16);  // far more than the stream holds
    for (int i = 0; i < 100; ++i) w.Bits(i, 8);
    DecoderRig rig;
    EXPECT_EQ(rig.Decode(w.bytes, 2).output, Bytes{'a'});
}

TEST(LzStreamFailure, PpmdBlockStopsDecoding) {
    // First block PPMd: nothing at all. After LZ data: that data only.
    DecoderRig rig;
    EXPECT_TRUE(rig.Decode(Bytes{0xA0, 0x05, 0x40, 0, 0, 0, 0, 0}, 10).output.empty());

    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    PutLiteral(w, t, 'q');
    Put(w, t.main, 256);
    w.Bit(1);
    w.AlignToByte();
    for (uint8_t b : {0xA0, 0x05, 0x40, 0x00, 0x00, 0x00, 0x00}) w.Bits(b, 8);
    EXPECT_EQ(rig.Decode(w.bytes, 10).output, Bytes{'q'});
}

TEST(LzStreamFailure, TruncatedStreamHandsOnWhatItDecodedAndStops) {
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    for (int i = 0; i < 1000; ++i) PutLiteral(w, t, uint8_t(i * 7));
    Bytes packed = w.bytes;
    packed.resize(packed.size() - 200);  // no file end, and the last symbols missing
    DecoderRig rig;
    const DecodeResult result = rig.Decode(packed, 1000);
    ASSERT_LT(result.output.size(), 1000u);
    ASSERT_GT(result.output.size(), 700u);
    for (size_t i = 0; i < 700; ++i) ASSERT_EQ(result.output[i], uint8_t(i * 7));
}

TEST(LzStreamFailure, EmptyPackedDataWritesNothing) {
    DecoderRig rig;
    EXPECT_EQ(rig.Decode(Bytes(), 100).unpackedWritten, 0u);
}

}  // namespace
