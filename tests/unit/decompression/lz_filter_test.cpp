// Filter records in the LZ stream and the hand-over of filtered blocks: programs kept by
// number and reused, several invocations waiting at once, blocks across the window's
// wrap and across solid files, output clipped to the file size.
#include <gtest/gtest.h>

#include <random>

#include "decompression/standard_filters.hpp"
#include "quzpack/filter_programs.hpp"
#include "quzpack/bit_writer.hpp"
#include "quzpack/filter_record.hpp"
#include "unit/decompression/lz_test_support.hpp"

namespace {

using namespace lztest;
using namespace vmasm;
using Bytes = std::vector<uint8_t>;
using BitWriter = lztest::BitWriter;
using Op = lztest::Op;

constexpr uint32_t kWindow = 0x400000;

// Adds `delta` to every byte of the block, in place.
Bytes AddProgram(uint8_t delta) {
    Assembler a;
    const int loop = a.NewLabel(), end = a.NewLabel();
    a.Emit(Xor, R(1), R(1));
    a.Bind(loop);
    a.Emit(Cmp, R(1), R(4));
    a.Emit(Jae, L(end));
    a.EmitB(Add, M(1), I(delta));
    a.Emit(Inc, R(1));
    a.Emit(Jmp, L(loop));
    a.Bind(end);
    return a.Finish();
}

void PutRecord(BitWriter& w, const TableSet& t, const FilterRecordFields& fields) {
    Put(w, t.main, 257);
    for (uint8_t b : EncodeFilterRecord(fields)) w.Bits(b, 8);
}

FilterRecordFields NewFilter(uint32_t number, uint32_t start, uint32_t length, const Bytes& code) {
    FilterRecordFields f;
    f.numberCode = number + 1;
    f.startOffset = start;
    f.blockLength = length;
    f.code = code;
    return f;
}

FilterRecordFields Reuse(uint32_t number, uint32_t start, uint32_t length) {
    FilterRecordFields f;
    f.numberCode = number + 1;
    f.startOffset = start;
    f.blockLength = length;
    return f;
}

void PutText(BitWriter& w, const TableSet& t, const std::string& text) {
    for (char c : text) PutLiteral(w, t, uint8_t(c));
}

std::string Decode(DecoderRig& rig, const BitWriter& w, size_t size, bool solid = false) {
    const DecodeResult r = rig.Decode(w.bytes, int64_t(size), solid);
    return std::string(r.output.begin(), r.output.end());
}

TEST(LzFilters, BlockIsRunThroughItsProgram) {
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    PutText(w, t, "ab");
    PutRecord(w, t, NewFilter(0, 1, 4, AddProgram(1)));  // block: bytes 3..6
    PutText(w, t, "cdefghij");
    PutFileEnd(w, t);
    DecoderRig rig;
    EXPECT_EQ(Decode(rig, w, 10), "abcefghhij");
}

TEST(LzFilters, ProgramKeptByNumberIsReusedWithItsLastLength) {
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    PutRecord(w, t, NewFilter(0, 0, 2, AddProgram(1)));
    PutRecord(w, t, NewFilter(1, 2, 2, AddProgram(2)));
    PutText(w, t, "aaaa");
    FilterRecordFields again = Reuse(0, 0, 0);
    again.explicitLength = false;  // the last length of filter 0: 2
    PutRecord(w, t, again);
    PutText(w, t, "aaaa");
    FilterRecordFields last = Reuse(1, 0, 1);
    last.explicitNumber = false;  // the filter of the previous record (0)
    PutRecord(w, t, last);
    PutText(w, t, "aa");
    PutFileEnd(w, t);
    DecoderRig rig;
    EXPECT_EQ(Decode(rig, w, 10), "bbccbbaaba");
}

// The reset also drops the invocation still waiting for its block.
TEST(LzFilters, NumberZeroResetsAndDefinesFilterZeroAnew) {
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    PutRecord(w, t, NewFilter(0, 0, 2, AddProgram(1)));
    PutText(w, t, "aa");
    PutRecord(w, t, NewFilter(0xFFFFFFFF, 0, 2, AddProgram(5)));  // number code 0: reset
    PutText(w, t, "aa");
    PutFileEnd(w, t);
    DecoderRig rig;
    EXPECT_EQ(Decode(rig, w, 4), "aaff");
}

TEST(LzFilters, UnknownNumberOrMissingCodeStopsDecoding) {
    const TableSet t(UniformLengths());
    for (int variant = 0; variant < 3; ++variant) {
        BitWriter w;
        PutTableSet(w, t.lengths);
        PutText(w, t, "ok");
        if (variant < 2) {
            PutRecord(w, t, variant == 0 ? Reuse(3, 0, 2) : NewFilter(0, 0, 2, Bytes()));
        } else {
            // User data claiming 0x10000 bytes.
            ::BitWriter record;
            const Bytes code = AddProgram(1);
            for (uint32_t v : {1u, 0u, 2u, uint32_t(code.size())}) vmasm::PutNumber(record, v);
            for (uint8_t b : code) record.WriteBits(b, 8);
            vmasm::PutNumber(record, 0x10000);
            const Bytes body = record.Finish();
            Put(w, t.main, 257);
            w.Bits(0x80 | 0x20 | 0x08 | 6, 8);
            w.Bits(uint32_t(body.size() - 7), 8);
            for (uint8_t b : body) w.Bits(b, 8);
        }
        PutText(w, t, "more");
        PutFileEnd(w, t);
        DecoderRig rig;
        EXPECT_EQ(Decode(rig, w, 6), "ok") << variant;
    }
}

TEST(LzFilters, StartPlus258Flag) {
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    FilterRecordFields f = NewFilter(0, 2, 3, AddProgram(1));
    f.startPlus258 = true;  // block at 260
    PutRecord(w, t, f);
    const std::string text(300, 'a');
    PutText(w, t, text);
    PutFileEnd(w, t);
    std::string expect = text;
    for (int i = 260; i < 263; ++i) expect[size_t(i)] = 'b';
    DecoderRig rig;
    EXPECT_EQ(Decode(rig, w, 300), expect);
}

TEST(LzFilters, FiltersOnOneBlockRunInListOrder) {
    // Filter 0 doubles nothing but shrinks the output to 2 bytes; filter 1 then runs on
    // those 2 bytes because its length equals that output size.
    Assembler shrink;
    shrink.Emit(Mov, M(3, kVmGlobalBlockLength), I(2));
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    PutRecord(w, t, NewFilter(0, 0, 4, shrink.Finish()));
    PutRecord(w, t, NewFilter(1, 0, 2, AddProgram(1)));
    PutText(w, t, "abcdef");
    PutFileEnd(w, t);
    DecoderRig rig;
    const DecodeResult r = rig.Decode(w.bytes, 4);
    EXPECT_EQ(std::string(r.output.begin(), r.output.end()), "bcef");
}

TEST(LzFilters, OverlappingBlockStartingInsideAnEarlierOneWaitsForTheWindowToComeRound) {
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    PutRecord(w, t, NewFilter(0, 0, 4, AddProgram(1)));
    PutRecord(w, t, NewFilter(1, 2, 4, AddProgram(2)));  // starts inside block 0
    PutText(w, t, "aaaaaaaa");
    PutFileEnd(w, t);
    DecoderRig rig;
    // Block 0 is filtered; block 1 begins before the flushed position, so it is not run.
    EXPECT_EQ(Decode(rig, w, 8), "bbbbaaaa");
}

TEST(LzFilters, IncompleteBlockWaitsForTheNextFlushAndProgramSeesTheFileOffset) {
    // The x86 filter's result depends on r6, the bytes of the file handed on before the
    // block: a block after 100 plain bytes converts with offset 100.
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    FilterRecordFields f = NewFilter(0, 100, 10, filterprograms::StandardProgramCode(X86Call));
    PutRecord(w, t, f);
    for (int i = 0; i < 100; ++i) PutLiteral(w, t, 'x');
    for (uint8_t b : {0xE8, 0x70, 0x00, 0x00, 0x00, 0x90, 0x90, 0x90, 0x90, 0x90})
        PutLiteral(w, t, b);
    PutFileEnd(w, t);
    DecoderRig rig;
    const DecodeResult r = rig.Decode(w.bytes, 110);
    ASSERT_EQ(r.output.size(), 110u);
    // 0x70 - (1 + 100) = 0x0B
    EXPECT_EQ(r.output[101], 0x0B);
}

TEST(LzFilters, ExhaustedBudgetPassesLaterBlocksOfThatFilterUnchanged) {
    Assembler forever;
    const int top = forever.NewLabel();
    forever.Emit(Mov, M(3, kVmGlobalBlockLength), I(1));
    forever.Bind(top);
    forever.Emit(Jmp, L(top));
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    PutRecord(w, t, NewFilter(0, 0, 3, forever.Finish()));
    PutText(w, t, "abc");
    PutRecord(w, t, Reuse(0, 0, 3));
    PutText(w, t, "def");
    PutFileEnd(w, t);
    DecoderRig rig;
    // The first run ends out of steps with the output it set (1 byte); the second
    // invocation of the neutralised filter hands its block on whole.
    EXPECT_EQ(Decode(rig, w, 4), "adef");
}

TEST(LzFilters, OutputLargerThanTheFileIsClippedToItsSize) {
    Assembler grow;  // reports 0x1000 bytes of output
    grow.Emit(Mov, M(3, kVmGlobalBlockLength), I(0x1000));
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    PutRecord(w, t, NewFilter(0, 0, 4, grow.Finish()));
    PutText(w, t, "abcd");
    PutFileEnd(w, t);
    DecoderRig rig;
    const DecodeResult r = rig.Decode(w.bytes, 4);
    EXPECT_EQ(r.output, (Bytes{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(r.unpackedWritten, 4u);
    EXPECT_EQ(r.writtenSize, 0x1000);  // counted whole: decoding stops
}

TEST(LzFilters, BlockAcrossTheWindowWrap) {
    const TableSet t(UniformLengths());
    BitWriter w;
    PutTableSet(w, t.lengths);
    std::mt19937 random(5);
    std::vector<Op> ops;
    for (int i = 0; i < 1000; ++i) {
        const uint8_t b = uint8_t(random());
        PutLiteral(w, t, b);
        ops.push_back(Op{0, 0, b});
    }
    uint32_t left = kWindow - 1000 - 6;
    while (left > 0) {
        uint32_t length = left > 258 ? 258 : left;
        if (left > 258 && left - 258 < 3) length = left - 3;
        PutLongMatch(w, t, length, 1000);
        ops.push_back(Op{length, 1000, 0});
        left -= length;
    }
    // 6 bytes before the end: the block of 12 bytes runs 6 past the wrap.
    PutRecord(w, t, NewFilter(0, 0, 12, AddProgram(3)));
    for (int i = 0; i < 20; ++i) {
        PutLiteral(w, t, uint8_t('A' + i));
        ops.push_back(Op{0, 0, uint8_t('A' + i)});
    }
    PutFileEnd(w, t);
    Bytes expected = ExpectedOutput(ops);
    for (size_t i = kWindow - 6; i < kWindow + 6; ++i) expected[i] = uint8_t(expected[i] + 3);
    DecoderRig rig;
    const DecodeResult r = rig.Decode(w.bytes, int64_t(expected.size()));
    ASSERT_EQ(r.output.size(), expected.size());
    EXPECT_TRUE(r.output == expected);
}

TEST(LzFilters, FiltersCarryOverSolidFilesAndNotOverNonSolidOnes) {
    const TableSet t(UniformLengths());
    DecoderRig rig;
    {
        // File 1 defines filter 0 and places a block in file 2's data.
        BitWriter w;
        PutTableSet(w, t.lengths);
        PutRecord(w, t, NewFilter(0, 4, 3, AddProgram(1)));
        PutText(w, t, "abcd");
        PutFileEnd(w, t);
        EXPECT_EQ(Decode(rig, w, 4), "abcd");
    }
    {
        // File 2 (solid): the waiting block, then filter 0 again by number.
        BitWriter w;
        PutText(w, t, "efgh");
        PutRecord(w, t, Reuse(0, 0, 2));
        PutText(w, t, "ij");
        PutFileEnd(w, t);
        EXPECT_EQ(Decode(rig, w, 6, true), "fghhjk");
    }
    {
        // File 3 (not solid): filter 0 is unknown again, and without code the record fails.
        BitWriter w;
        PutTableSet(w, t.lengths);
        PutText(w, t, "x");
        PutRecord(w, t, Reuse(0, 0, 1));
        PutText(w, t, "y");
        PutFileEnd(w, t);
        EXPECT_EQ(Decode(rig, w, 2), "x");
    }
}

}  // namespace
