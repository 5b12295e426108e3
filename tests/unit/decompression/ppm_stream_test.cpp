// PPMd blocks inside the LZ stream, built by hand: switching LZ -> PPMd -> LZ in one
// file, the escape codes, the block header's flags, the model and escape value across
// solid and non-solid files, and the out-of-memory path of a header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decompression/ppm_model.hpp"
#include "foundation/memory.hpp"
#include "quzpack/ppmd_encoder.hpp"
#include "unit/decompression/lz_test_support.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

TEST(PpmStream, LzThenPpmdThenLzInOneFile) {
    const lztest::TableSet tables(lztest::UniformLengths());
    lztest::BitWriter lz;
    lztest::PutTableSet(lz, tables.lengths);
    for (char c : std::string("LZ one|")) lztest::PutLiteral(lz, tables, uint8_t(c));
    lztest::Put(lz, tables.main, 256);  // block end, a new table set follows
    lz.Bit(1);
    Bytes packed = lz.bytes;

    Bytes ppmd;
    PpmdBlockWriter w;
    w.StartNewModel(ppmd, 4, 1);
    for (char c : std::string("PPMd two|")) w.Literal(uint8_t(c));
    w.Match(33, 16);  // "LZ one|PPMd two|" once more, and "L"
    w.Escape(0);      // a new block header follows
    w.Finish();
    Append(packed, ppmd);

    lztest::BitWriter lz2;
    lztest::PutTableSet(lz2, tables.lengths);
    for (char c : std::string("|three")) lztest::PutLiteral(lz2, tables, uint8_t(c));
    lztest::PutLongMatch(lz2, tables, 9, 16);  // "PPMd two|" from the PPMd part
    lztest::PutFileEnd(lz2, tables);
    Append(packed, lz2.bytes);

    const std::string expected = "LZ one|PPMd two|LZ one|PPMd two|LZ one|PPMd two|L|threePPMd two|";
    lztest::DecoderRig rig;
    EXPECT_EQ(rig.Decode(packed, int64_t(expected.size())).output, Of(expected));
}

TEST(PpmStream, EscapeCodes) {
    const struct {
        const char* name;
        void (*write)(PpmdBlockWriter&);
        std::string expected;
    } cases[] = {
        {"escape value as data (1)",
         [](PpmdBlockWriter& w) { w.Literal('x'), w.Literal(2), w.Literal('y'); },
         std::string("x\002y")},
        {"escape value for other codes (7)",
         [](PpmdBlockWriter& w) { w.Literal('x'), w.Escape(7), w.Literal('y'); },
         std::string("x\002y")},
        {"run of 4 (5, 0)", [](PpmdBlockWriter& w) { w.Literal('r'), w.Run(4); },
         std::string(5, 'r')},
        {"run of 259 (5, 255)",
         [](PpmdBlockWriter& w) { w.Literal('r'), w.Run(259), w.Literal('.'); },
         std::string(260, 'r') + "."},
        {"match of 32 at distance 2 (4)",
         [](PpmdBlockWriter& w) { w.Literal('a'), w.Literal('b'), w.Match(32, 2); },
         [] {
             std::string s;
             for (int i = 0; i < 17; ++i) s += "ab";
             return s;
         }()},
        {"match of 287 at distance 3",
         [](PpmdBlockWriter& w) {
             for (char c : std::string("abc")) w.Literal(uint8_t(c));
             w.Match(287, 3);
         },
         [] {
             std::string s;
             while (s.size() < 290) s += "abc";
             return s.substr(0, 290);
         }()},
    };
    for (const auto& c : cases) {
        Bytes packed;
        PpmdBlockWriter w;
        w.StartNewModel(packed, 6, 1);
        c.write(w);
        w.Escape(2);
        w.Finish();
        lztest::DecoderRig rig;
        EXPECT_EQ(rig.Decode(packed, int64_t(c.expected.size())).output, Of(c.expected)) << c.name;
    }
}

TEST(PpmStream, OrderBitsOfTheHeader) {
    const struct {
        int order;
        uint8_t bits;
    } cases[] = {{2, 0x01}, {16, 0x0F}, {19, 0x10}, {22, 0x11}, {64, 0x1F}};
    for (const auto& c : cases) {
        EXPECT_EQ(PpmdOrderBits(c.order), c.bits);
        EXPECT_EQ(PpmOrderFromFlags(c.bits), c.order);
        Bytes packed;
        PpmdBlockWriter w;
        w.StartNewModel(packed, c.order, 1);
        w.Literal('z');
        w.Escape(2);
        w.Finish();
        lztest::DecoderRig rig;
        EXPECT_EQ(rig.Decode(packed, 1).output, Of("z"));
        ASSERT_NE(rig.decoder->ppm, nullptr);
        EXPECT_EQ(rig.decoder->ppm->maxOrder, c.order);
    }
}

TEST(PpmStream, HeaderWithoutAModelOrWithOrderOneFails) {
    lztest::DecoderRig rig;
    // 0x80: go on with a model that does not exist.
    EXPECT_TRUE(rig.Decode(Bytes{0x80, 0, 0, 0, 0, 0, 0, 0}, 4).output.empty());

    // A model, then a header with order bits 0 (order 1) frees it: a later continuation
    // has nothing to go on with.
    Bytes first;
    PpmdBlockWriter w;
    w.StartNewModel(first, 3, 1);
    w.Literal('k');
    w.Escape(2);
    w.Finish();
    EXPECT_EQ(rig.Decode(first, 1).output, Of("k"));
    EXPECT_TRUE(rig.decoder->ppm->Exists());
    EXPECT_TRUE(rig.Decode(Bytes{0xA0, 0, 0, 0, 0, 0, 0, 0}, 4).output.empty());
    EXPECT_FALSE(rig.decoder->ppm->Exists());
    EXPECT_TRUE(rig.Decode(Bytes{0x80, 0, 0, 0, 0, 0, 0, 0}, 4).output.empty());
}

// File 1 starts a model with escape value 7; file 2 (solid) goes on with model and
// escape value; file 3 is LZ; file 4 is not solid yet goes on with the same model, with
// the escape value back at 2.
TEST(PpmStream, ModelAndEscapeValueAcrossFiles) {
    const std::string data1 = "seven \007 and two \002 ";
    const std::string data2 = "again seven \007 and two \002 ";
    const std::string data4 = "model kept, two \002 and seven \007 ";
    PpmdBlockWriter w;
    Bytes file1, file2, file4;
    w.StartNewModel(file1, 5, 1, 7);
    for (char c : data1) w.Literal(uint8_t(c));
    w.Escape(2);
    w.Finish();
    w.StartContinued(file2);
    for (char c : data2) w.Literal(uint8_t(c));
    w.Escape(2);
    w.Finish();
    w.ResetEscape();
    w.StartContinued(file4);
    for (char c : data4) w.Literal(uint8_t(c));
    w.Escape(2);
    w.Finish();

    const lztest::TableSet tables(lztest::UniformLengths());
    lztest::BitWriter lz;
    lztest::PutTableSet(lz, tables.lengths);
    for (char c : std::string("plain LZ")) lztest::PutLiteral(lz, tables, uint8_t(c));
    lztest::PutFileEnd(lz, tables);

    lztest::DecoderRig rig;
    EXPECT_EQ(rig.Decode(file1, int64_t(data1.size())).output, Of(data1));
    EXPECT_EQ(rig.decoder->ppmEscapeByte, 7);
    EXPECT_EQ(rig.Decode(file2, int64_t(data2.size()), true).output, Of(data2));
    EXPECT_EQ(rig.Decode(lz.bytes, 8).output, Of("plain LZ"));
    EXPECT_EQ(rig.decoder->ppmEscapeByte, 2);
    EXPECT_EQ(rig.Decode(file4, int64_t(data4.size())).output, Of(data4));
}

TEST(PpmStream, CorruptModelDataNeverReadsOutsideAndFailsTheFile) {
    const std::string text = "a context model codes text byte by byte; a context model codes text";
    Bytes packed;
    PpmdBlockWriter w;
    w.StartNewModel(packed, 8, 1);
    for (char c : text) w.Literal(uint8_t(c));
    w.Escape(2);
    w.Finish();
    // The last bytes only settle the final interval; every byte before them counts.
    for (size_t at = 3; at + 5 < packed.size(); ++at) {
        Bytes bad = packed;
        bad[at] ^= 0x5A;
        lztest::DecoderRig rig;
        EXPECT_NE(rig.Decode(bad, int64_t(text.size())).output, Of(text)) << "byte " << at;
    }
}

TEST(PpmStreamDeathTest, HeapThatCannotBeHadEndsWithCode8) {
    Bytes packed;
    PpmdBlockWriter w;
    w.StartNewModel(packed, 4, 1);
    w.Literal('q');
    w.Escape(2);
    w.Finish();
    for (int32_t nth : {1, 2}) {  // the model, then its heap
        EXPECT_EXIT(
            {
                lztest::DecoderRig rig;
                MemFailNthAllocation(nth);
                rig.Decode(packed, 1);
            },
            ::testing::ExitedWithCode(8), "")
            << nth;
    }
}

}  // namespace
