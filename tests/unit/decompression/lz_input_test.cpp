// The decoder's input side: refills ask for whole 16-byte units, move the unread tail
// only after half the buffer is used, fail only past the valid data; the PPMd byte
// fetch never leaves the buffer.
#include <gtest/gtest.h>

#include <vector>

#include "unit/decompression/lz_test_support.hpp"

namespace {

std::vector<uint32_t> asks;

void RecordAsk(DataPipe*, uint32_t asked, int32_t) { asks.push_back(asked); }

struct InputRig {
    explicit InputRig(size_t size) : packed(size) {
        for (size_t i = 0; i < size; ++i) packed[i] = uint8_t(i * 31 + 7);
        pipe.SetMemoryInput(packed.data(), int64_t(packed.size()));
        pipe.packedLeft = int64_t(packed.size());
        pipe.readObserver = RecordAsk;
        decoder.InitWindow();
        asks.clear();
    }
    std::vector<uint8_t> packed;
    DataPipe pipe;
    LzDecoder decoder{&pipe};
};

TEST(LzInput, RefillsAskForWholeUnitsAndMoveTheTailOnlyPastHalfTheBuffer) {
    InputRig rig(100000);
    LzDecoder& d = rig.decoder;
    ASSERT_TRUE(d.RefillInput());
    EXPECT_EQ(d.validEnd, 32768);
    EXPECT_EQ(d.refillMark, 32768 - 30);

    d.input.bytePos = 10000;  // not past half: nothing moves, nothing fits
    ASSERT_TRUE(d.RefillInput());
    EXPECT_EQ(d.input.bytePos, 10000);
    EXPECT_EQ(d.validEnd, 32768);

    d.input.bytePos = 20005;  // past half: 12763 unread bytes move to the front
    ASSERT_TRUE(d.RefillInput());
    EXPECT_EQ(d.input.bytePos, 0);
    EXPECT_EQ(d.input.buffer[0], rig.packed[20005]);
    EXPECT_EQ(d.validEnd, 12763 + 20000);  // (32768 - 12763) rounded down to 16
    for (uint32_t asked : asks) EXPECT_EQ(asked % 16, 0u) << asked;
    EXPECT_EQ(asks.back(), 20000u);
}

TEST(LzInput, EndOfDataIsNoFailureButRunningPastItIs) {
    InputRig rig(100);
    LzDecoder& d = rig.decoder;
    ASSERT_TRUE(d.RefillInput());
    EXPECT_EQ(d.validEnd, 100);
    d.input.bytePos = 100;
    EXPECT_TRUE(d.RefillInput());  // nothing more, still fine
    d.input.bytePos = 101;
    EXPECT_FALSE(d.RefillInput());
    EXPECT_EQ(d.input.bytePos, 101);  // unchanged
}

TEST(LzInput, PackedByteFetchStaysInsideTheBuffer) {
    InputRig rig(40000);
    LzDecoder& d = rig.decoder;
    ASSERT_TRUE(d.RefillInput());
    for (size_t i = 0; i < rig.packed.size(); ++i)
        ASSERT_EQ(d.ReadPackedByte(), rig.packed[i]) << i;
    for (int i = 0; i < 70000; ++i) {
        d.ReadPackedByte();
        ASSERT_LE(d.input.bytePos, kInputBufferSize);
    }
}

}  // namespace
