// quzpack's LZ encoder against the module's decoder, on inputs chosen to reach every
// code: runs, text, random bytes, far distances, window wrap, solid chains and streams
// with many table sets.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "quzpack/lz_encoder.hpp"
#include "unit/decompression/lz_test_support.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Random(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

Bytes Text(size_t size, uint32_t seed) {
    static const char* const words[] = {"the ", "window ",  "decoder ", "of ",      "archive ",
                                        "and ", "a ",       "match ",   "literal ", "table ",
                                        "\n",   "stream, ", "bytes. ",  "solid "};
    std::mt19937 random(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        const char* word = words[random() % (sizeof(words) / sizeof(words[0]))];
        while (*word && bytes.size() < size) bytes.push_back(uint8_t(*word++));
    }
    return bytes;
}

// A random block repeated at `distance`, with noise between copies: forces matches at
// exactly that distance (and so the length the decoder adds there).
Bytes RepeatAt(uint32_t distance, uint32_t copies, uint32_t seed) {
    Bytes bytes = Random(distance, seed);
    std::mt19937 random(seed + 1);
    for (uint32_t c = 1; c < copies; ++c) {
        for (uint32_t i = 0; i < distance; ++i) {
            const uint8_t byte = bytes[bytes.size() - distance];
            bytes.push_back(random() % 97 == 0 ? uint8_t(random()) : byte);
        }
    }
    return bytes;
}

// Structured records: 16-byte aligned fields, like tables in binaries, so that many far
// matches share their low four distance bits (the low-distance repeat).
Bytes Records(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t id = uint32_t(random() % 5000);
        for (int k = 0; k < 16; ++k)
            bytes.push_back(uint8_t(k < 4 ? id >> (8 * k) : (id * 7 + k) % 13));
    }
    return bytes;
}

struct RoundTripCase {
    std::string name;
    std::function<Bytes()> make;
};

std::vector<RoundTripCase> Cases() {
    return {
        {"empty", [] { return Bytes(); }},
        {"one byte", [] { return Bytes{0x5A}; }},
        {"all byte values",
         [] {
             Bytes b;
             for (int r = 0; r < 3; ++r)
                 for (int i = 0; i < 256; ++i) b.push_back(uint8_t(i));
             return b;
         }},
        {"long run", [] { return Bytes(300000, 0x41); }},
        {"two-byte pattern",
         [] {
             Bytes b;
             for (int i = 0; i < 5000; ++i) b.push_back(uint8_t(i & 1 ? 0x10 : 0x20));
             return b;
         }},
        {"random", [] { return Random(200000, 7); }},
        {"text", [] { return Text(400000, 3); }},
        {"records", [] { return Records(40000, 11); }},
        {"distance 0x2000", [] { return RepeatAt(0x2000, 6, 21); }},
        {"distance 0x40000", [] { return RepeatAt(0x40000, 3, 22); }},
        {"distance 0x1FFF and 0x3FFFF",
         [] {
             Bytes b = RepeatAt(0x1FFF, 4, 23);
             Bytes c = RepeatAt(0x3FFFF, 2, 24);
             b.insert(b.end(), c.begin(), c.end());
             return b;
         }},
        {"larger than the window",
         [] {
             Bytes b = Text(0x400000 + 0x123456, 5);
             Bytes r = Random(70000, 9);
             b.insert(b.end(), r.begin(), r.end());
             b.insert(b.end(), r.begin(), r.end());
             return b;
         }},
    };
}

class LzRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(LzRoundTrip, EveryInputDecodesToItself) {
    const int level = GetParam();
    lztest::DecoderRig rig;
    for (const RoundTripCase& c : Cases()) {
        if (level != 3 && c.name == "larger than the window")
            continue;  // slow; one level is enough
        const Bytes input = c.make();
        const Bytes packed = EncodeLz(input.data(), input.size(), level, nullptr);
        const lztest::DecodeResult result = rig.Decode(packed, int64_t(input.size()));
        ASSERT_EQ(result.output.size(), input.size()) << c.name << " at level " << level;
        ASSERT_TRUE(result.output == input) << c.name << " at level " << level;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LzRoundTrip, ::testing::Values(1, 2, 3, 4, 5));

TEST(LzRoundTripStreams, ManyTableSetsInOneFile) {
    LzEncoderOptions options;
    options.level = 3;
    options.blockBytes = 20000;  // about 20 table sets, most delta-coded
    Bytes input = Text(200000, 8);
    const Bytes records = Records(12000, 4);
    input.insert(input.begin() + 100000, records.begin(), records.end());
    const Bytes packed = EncodeLz(input.data(), input.size(), options, nullptr);
    lztest::DecoderRig rig;
    EXPECT_TRUE(rig.Decode(packed, int64_t(input.size())).output == input);
}

TEST(LzRoundTripStreams, SolidChainDecodesFileAfterFile) {
    for (int level : {1, 3, 5}) {
        std::vector<Bytes> files = {Text(50000, 1),   Bytes(),  Text(3000, 1),
                                    Random(1000, 2),  Bytes{1}, Text(120000, 1),
                                    Records(3000, 5), Bytes()};
        LzEncoderState state;
        lztest::DecoderRig rig;
        for (size_t i = 0; i < files.size(); ++i) {
            const bool solid = state.ContinuesStream();
            EXPECT_EQ(solid, i > 0);
            const Bytes packed = EncodeLz(files[i].data(), files[i].size(), level, &state);
            EXPECT_FALSE(packed.empty()) << "file " << i;
            const lztest::DecodeResult result = rig.Decode(packed, int64_t(files[i].size()), solid);
            ASSERT_TRUE(result.output == files[i]) << "file " << i << " at level " << level;
        }
    }
}

// Text, records and far repeats together, coded in several table sets and then as a
// solid chain: the encoder must reach for every code the decoder knows.
TEST(LzRoundTripStreams, EncoderUsesEveryCode) {
    for (int level : {3, 5}) {
        Bytes input = Text(150000, 12);
        for (const Bytes& part : {Records(20000, 13), RepeatAt(0x40000, 2, 14), Text(60000, 15)})
            input.insert(input.end(), part.begin(), part.end());
        LzEncoderStats stats;
        LzEncoderOptions options;
        options.level = level;
        options.blockBytes = 200000;
        options.stats = &stats;
        LzEncoderState state;
        lztest::DecoderRig rig;
        const Bytes packed = EncodeLz(input.data(), input.size(), options, &state);
        ASSERT_TRUE(rig.Decode(packed, int64_t(input.size())).output == input);
        const Bytes small = Text(600, 16);
        const Bytes next = EncodeLz(small.data(), small.size(), options, &state);
        ASSERT_TRUE(rig.Decode(next, int64_t(small.size()), true).output == small);

        EXPECT_GT(stats.literals, 0u) << level;
        EXPECT_GT(stats.longMatches, 0u) << level;
        EXPECT_GT(stats.longMatchesLengthened, 0u) << level;
        EXPECT_GT(stats.shortMatches, 0u) << level;
        for (int i = 0; i < 4; ++i)
            EXPECT_GT(stats.recentMatches[i], 0u) << level << " recent " << i;
        EXPECT_GT(stats.lastMatchRepeats, 0u) << level;
        EXPECT_GT(stats.lowDistRepeats, 0u) << level;
        EXPECT_GT(stats.tableSets, 2u) << level;
        EXPECT_GT(stats.deltaTableSets, 0u) << level;
        EXPECT_GT(stats.blockEndsWithTables, 0u) << level;
        EXPECT_EQ(stats.tablesKeptAcrossFiles, 1u) << level;
        EXPECT_EQ(stats.fileEnds, 2u) << level;
    }
}

// A file fed in pieces (the packer's way with files too large for memory) is one lone
// stream: it decodes whole, matches reach back across piece ends, and an empty last
// piece (a file ending on a piece boundary) closes it.
TEST(LzRoundTripStreams, PiecesDecodeAsOneFile) {
    // The repeat stands 200,000 bytes back: within every level's search window.
    Bytes input = Random(100000, 21);
    const Bytes text = Text(100000, 22);
    input.insert(input.end(), text.begin(), text.end());
    const Bytes again = Random(100000, 21);
    input.insert(input.end(), again.begin(), again.end());
    const struct {
        const char* name;
        std::vector<size_t> pieces;  // sizes; the rest of the input is the last piece
    } cases[] = {
        {"one byte, then big pieces", {1, 65536, 150000}},
        {"even pieces", {100000, 100000}},
        {"ends on a piece boundary", {150000, 150000}},
    };
    for (int level : {1, 3, 5}) {
        const Bytes whole = EncodeLz(input.data(), input.size(), level, nullptr);
        for (const auto& c : cases) {
            LzPieceEncoder encoder(level);
            Bytes packed;
            size_t done = 0;
            for (size_t size : c.pieces) {
                const Bytes part = encoder.Encode(input.data() + done, size, false);
                packed.insert(packed.end(), part.begin(), part.end());
                done += size;
            }
            const Bytes tail = encoder.Encode(input.data() + done, input.size() - done, true);
            packed.insert(packed.end(), tail.begin(), tail.end());
            lztest::DecoderRig rig;
            ASSERT_TRUE(rig.Decode(packed, int64_t(input.size())).output == input)
                << c.name << " at level " << level;
            // The repeat of the random part is found across the pieces.
            EXPECT_LT(packed.size(), whole.size() + whole.size() / 50) << c.name << " " << level;
            EXPECT_LT(packed.size(), 150000u) << c.name << " at level " << level;
        }
    }
}

TEST(LzRoundTripStreams, SolidFilesMatchIntoEarlierFiles) {
    const Bytes text = Text(100000, 6);
    LzEncoderState state;
    const Bytes first = EncodeLz(text.data(), text.size(), 3, &state);
    const Bytes second = EncodeLz(text.data(), text.size(), 3, &state);
    EXPECT_LT(second.size() * 20, first.size());  // the repeat is nearly free
    lztest::DecoderRig rig;
    EXPECT_TRUE(rig.Decode(first, int64_t(text.size())).output == text);
    EXPECT_TRUE(rig.Decode(second, int64_t(text.size()), true).output == text);
}

TEST(LzRoundTripStreams, ResetStartsANewStream) {
    const Bytes text = Text(20000, 2);
    LzEncoderState state;
    EncodeLz(text.data(), text.size(), 2, &state);
    state.Reset();
    EXPECT_FALSE(state.ContinuesStream());
    const Bytes packed = EncodeLz(text.data(), text.size(), 2, &state);
    lztest::DecoderRig rig;
    EXPECT_TRUE(rig.Decode(packed, int64_t(text.size()), false).output == text);
}

}  // namespace
