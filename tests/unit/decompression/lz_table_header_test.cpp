// Hand-built table headers: the length code's special forms and the run codes of the
// 404 lengths, each checked by decoding symbols that only come out right when the
// header was read bit for bit.
#include <gtest/gtest.h>

#include "unit/decompression/lz_test_support.hpp"

namespace {

using namespace lztest;
using Bytes = std::vector<uint8_t>;

// "Hi!" in the uniform tables, then the file end.
void PutProbe(BitWriter& w, const TableSet& t) {
    PutLiteral(w, t, 'H');
    PutLiteral(w, t, 'i');
    PutLiteral(w, t, '!');
    PutFileEnd(w, t);
}

const Bytes kProbe = {'H', 'i', '!'};

TEST(LzTableHeader, AllZeroLengthCodeReadsEveryLengthAsSymbolZeroOfFifteenBits) {
    const std::vector<uint8_t> lengths = UniformLengths();
    const TableSet tables(lengths);
    BitWriter w;
    PutTableSet(w, lengths);
    PutLiteral(w, tables, 'A');
    Put(w, tables.main, 256);  // a new table set follows
    w.Bit(1);
    // Second header: delta on, all 20 length-code lengths zero (15,15 = 17 zeros; 0,0,0).
    w.AlignToByte();
    w.Bit(0);
    w.Bit(1);
    w.Bits(15, 4);
    w.Bits(15, 4);
    w.Bits(0, 4);
    w.Bits(0, 4);
    w.Bits(0, 4);
    // Each of the 404 lengths is symbol 0 (delta 0) and takes 15 bits, whatever they hold.
    for (int i = 0; i < 404; ++i) w.Bits(0x5A5A & 0x7FFF, 15);
    PutProbe(w, tables);  // the delta kept every length: the same codes still work
    DecoderRig rig;
    EXPECT_EQ(rig.Decode(w.bytes, 4).output, (Bytes{'A', 'H', 'i', '!'}));
}

TEST(LzTableHeader, LengthFifteenInTheHeaderIsThePairFifteenZero) {
    const std::vector<uint8_t> lengths = UniformLengths();
    const TableSet tables(lengths);
    BitWriter w;
    w.Bit(0);
    w.Bit(0);
    // Length code: symbols 0..18 five bits, symbol 19 fifteen bits (sent as 15, 0).
    for (int i = 0; i < 19; ++i) w.Bits(5, 4);
    w.Bits(15, 4);
    w.Bits(0, 4);
    std::vector<uint8_t> codeLengths(20, 5);
    codeLengths[19] = 15;
    const CanonicalCode lengthCode = MakeCanonicalCode(codeLengths);
    for (int i = 0; i < 404; ++i) Put(w, lengthCode, lengths[i]);
    PutProbe(w, tables);
    DecoderRig rig;
    EXPECT_EQ(rig.Decode(w.bytes, 3).output, kProbe);
}

TEST(LzTableHeader, RunsPastTheEndOfATableStopThereAndStillConsumeTheirCount) {
    std::vector<uint8_t> lengths = UniformLengths();
    for (int i = 400; i < 404; ++i) lengths[i] = 0;  // four repeat-length codes unused
    const TableSet tables(lengths);
    BitWriter w;
    w.Bit(0);
    w.Bit(0);
    // Length code: 18 lengths of 5, then "15, 15": 17 zeros of which only 2 fit.
    for (int i = 0; i < 18; ++i) w.Bits(5, 4);
    w.Bits(15, 4);
    w.Bits(15, 4);
    std::vector<uint8_t> codeLengths(20, 5);
    codeLengths[18] = 0;
    codeLengths[19] = 0;
    const CanonicalCode lengthCode = MakeCanonicalCode(codeLengths);
    for (int i = 0; i < 400; ++i) Put(w, lengthCode, lengths[i]);
    // Symbol 17 (repeat the previous length 11 + 7 bits times) cannot be sent: 18 and 19
    // have no code here. Use symbol 16 at 10 (3 + 7) to overrun by six entries.
    Put(w, lengthCode, 0);   // entry 400: zero
    Put(w, lengthCode, 16);  // repeat it 3 + 7 = 10 times: entries 401..403, 7 dropped
    w.Bits(7, 3);
    PutProbe(w, tables);
    DecoderRig rig;
    EXPECT_EQ(rig.Decode(w.bytes, 3).output, kProbe);
}

TEST(LzTableHeader, ZeroRunPastTheLastLengthIsCutAtEntry404) {
    std::vector<uint8_t> lengths = UniformLengths();
    for (int i = 390; i < 404; ++i) lengths[i] = 0;
    const TableSet tables(lengths);
    BitWriter w;
    w.Bit(0);
    w.Bit(0);
    for (int i = 0; i < 20; ++i) w.Bits(5, 4);
    const CanonicalCode lengthCode = MakeCanonicalCode(std::vector<uint8_t>(20, 5));
    for (int i = 0; i < 390; ++i) Put(w, lengthCode, lengths[i]);
    Put(w, lengthCode, 19);  // 11 + 127 = 138 zeros, 14 of them fit
    w.Bits(127, 7);
    PutProbe(w, tables);
    DecoderRig rig;
    EXPECT_EQ(rig.Decode(w.bytes, 3).output, kProbe);
}

TEST(LzTableHeader, ARepeatAsTheFirstLengthIsRefused) {
    BitWriter w;
    w.Bit(0);
    w.Bit(0);
    for (int i = 0; i < 20; ++i) w.Bits(5, 4);
    const CanonicalCode lengthCode = MakeCanonicalCode(std::vector<uint8_t>(20, 5));
    Put(w, lengthCode, 16);  // nothing precedes it
    w.Bits(0, 3);
    const std::vector<uint8_t> lengths = UniformLengths();
    for (int i = 3; i < 404; ++i) Put(w, lengthCode, lengths[i]);
    PutProbe(w, TableSet(lengths));
    DecoderRig rig;
    const DecodeResult result = rig.Decode(w.bytes, 3);
    EXPECT_TRUE(result.output.empty());
    EXPECT_EQ(result.unpackedWritten, 0u);  // a failed first table set writes nothing at all
}

TEST(LzTableHeader, ClearDeltaBitMakesTheSameSymbolsGiveOtherLengths) {
    // Set 1: uniform. Set 2 sends "+1 mod 16" for every entry: with the delta bit the
    // lengths become uniform + 1; without it they would be plain 1s (a different code).
    const std::vector<uint8_t> first = UniformLengths();
    std::vector<uint8_t> second = first;
    for (uint8_t& l : second) l = uint8_t(l + 1);
    for (bool keep : {true, false}) {
        BitWriter w;
        PutTableSet(w, first);
        Put(w, TableSet(first).main, 256);
        w.Bit(1);
        w.AlignToByte();
        w.Bit(0);
        w.Bit(keep ? 1 : 0);
        for (int i = 0; i < 20; ++i) w.Bits(5, 4);
        const CanonicalCode lengthCode = MakeCanonicalCode(std::vector<uint8_t>(20, 5));
        for (int i = 0; i < 404; ++i) Put(w, lengthCode, 1);
        PutProbe(w, TableSet(second));
        DecoderRig rig;
        const Bytes output = rig.Decode(w.bytes, 3).output;
        if (keep) {
            EXPECT_EQ(output, kProbe);
        } else {
            EXPECT_NE(output, kProbe);
        }
    }
}

}  // namespace
