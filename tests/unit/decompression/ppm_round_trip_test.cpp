// quzpack's PPMd encoder against the module's decoder: both drive the same model, so
// every byte must come back, across restarts, orders, solid files and block switches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/crc32.hpp"
#include "quzpack/ppmd_encoder.hpp"
#include "unit/decompression/lz_test_support.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Random(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

// Text with a vocabulary large enough to grow many contexts.
Bytes Text(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::string> words;
    for (int i = 0; i < 400; ++i) {
        std::string w;
        const int length = 2 + int(random() % 9);
        for (int k = 0; k < length; ++k) w += char('a' + random() % 26);
        words.push_back(w);
    }
    Bytes bytes;
    while (bytes.size() < size) {
        const std::string& w = words[(random() % 20) * (random() % 20)];
        bytes.insert(bytes.end(), w.begin(), w.end());
        bytes.push_back(random() % 12 == 0 ? '\n' : ' ');
    }
    bytes.resize(size);
    return bytes;
}

// Code-like binary: small integers, repeated records, runs of zeros.
Bytes Binary(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        const uint32_t kind = random() % 4;
        if (kind == 0) bytes.insert(bytes.end(), 8 + random() % 40, 0);
        for (int i = 0; i < 16; ++i)
            bytes.push_back(uint8_t(kind == 1 ? random() % 8 : 0x40 + i * kind));
    }
    bytes.resize(size);
    return bytes;
}

Bytes Decode(const Bytes& packed, size_t size, bool solid = false,
             lztest::DecoderRig* rig = nullptr) {
    lztest::DecoderRig own;
    lztest::DecoderRig& r = rig != nullptr ? *rig : own;
    return r.Decode(packed, int64_t(size), solid).output;
}

TEST(PpmRoundTrip, TextBinaryRandomAndTinyInputs) {
    const struct {
        const char* name;
        Bytes data;
    } cases[] = {
        {"empty", Bytes()},
        {"one byte", Bytes{'x'}},
        {"escape bytes", Bytes(300, 2)},
        {"all byte values",
         [] {
             Bytes b;
             for (int r = 0; r < 3; ++r)
                 for (int i = 0; i < 256; ++i) b.push_back(uint8_t(i));
             return b;
         }()},
        {"text", Text(300000, 1)},
        {"binary", Binary(200000, 2)},
        {"random", Random(100000, 3)},
    };
    for (const auto& c : cases) {
        const Bytes packed = EncodePpmd(c.data.data(), c.data.size(), PpmdSettings{}, nullptr);
        EXPECT_EQ(Decode(packed, c.data.size()), c.data) << c.name;
    }
}

TEST(PpmRoundTrip, EveryStorableOrder) {
    const Bytes data = Text(60000, 4);
    for (int order = 2; order <= 64; ++order) {
        if (!IsPpmdOrder(order)) continue;
        PpmdSettings settings;
        settings.order = order;
        settings.megabytes = 4;
        const Bytes packed = EncodePpmd(data.data(), data.size(), settings, nullptr);
        EXPECT_EQ(Decode(packed, data.size()), data) << "order " << order;
    }
}

TEST(PpmRoundTrip, TinyHeapRestartsManyTimesInOneFile) {
    Bytes data = Text(600000, 5);
    const Bytes noise = Random(200000, 6);
    data.insert(data.begin() + 300000, noise.begin(), noise.end());
    for (int order : {2, 8, 64}) {
        PpmdSettings settings;
        settings.order = order;
        settings.megabytes = 1;
        PpmdEncodeStats stats;
        const Bytes packed = EncodePpmd(data.data(), data.size(), settings, nullptr, &stats);
        EXPECT_GE(stats.restarts, order == 2 ? 1u : 4u) << "order " << order;
        EXPECT_EQ(Decode(packed, data.size()), data) << "order " << order;
    }
}

// A block seen again a megabyte later comes back as matches (escape, 4); without them
// the model has to code it again.
TEST(PpmRoundTrip, LongRepeatsAcrossTheWindow) {
    const Bytes block = Random(20000, 12);
    Bytes data = block;
    Bytes middle(1000000);
    std::mt19937 random(13);
    for (uint8_t& b : middle) b = uint8_t('a' + random() % 26);
    data.insert(data.end(), middle.begin(), middle.end());
    data.insert(data.end(), block.begin(), block.end());
    size_t sizes[2] = {0, 0};
    for (bool longMatches : {true, false}) {
        PpmdSettings settings;
        settings.order = 4;
        settings.megabytes = 8;
        settings.longMatches = longMatches;
        const Bytes packed = EncodePpmd(data.data(), data.size(), settings, nullptr);
        EXPECT_EQ(Decode(packed, data.size()), data) << longMatches;
        sizes[longMatches] = packed.size();
    }
    // Without matches the second copy of the noise costs about its size again.
    EXPECT_LT(sizes[1] + 15000, sizes[0]);
}

TEST(PpmRoundTrip, SolidFilesContinueTheModel) {
    const Bytes files[] = {Text(50000, 7), Binary(30000, 8), Text(20000, 7), Bytes{'a', 2, 'b'}};
    PpmdEncoderState state;
    PpmdSettings settings;
    settings.megabytes = 2;
    lztest::DecoderRig rig;
    size_t continuedSize = 0;
    for (size_t i = 0; i < 4; ++i) {
        const bool solid = state.ContinuesStream();
        const Bytes packed = EncodePpmd(files[i].data(), files[i].size(), settings, &state);
        if (i == 2) continuedSize = packed.size();
        EXPECT_EQ(solid, i > 0);
        EXPECT_EQ(Decode(packed, files[i].size(), solid, &rig), files[i]) << "file " << i;
    }
    // The third file repeats the first: the continued model already knows it.
    const Bytes alone = EncodePpmd(files[2].data(), files[2].size(), settings, nullptr);
    EXPECT_LT(continuedSize * 2, alone.size());
}

uint32_t Crc(const Bytes& bytes) {
    return ~Crc32(0xFFFFFFFFu, bytes.data(), uint32_t(bytes.size()));
}

// Several megabytes of text, code-like binary and noise in turns, through a small heap
// that restarts the model again and again. The checksums were taken from the coder before
// it was tuned for speed: a change in the model's arithmetic changes the packed stream
// even when encoder and decoder still agree with each other. Long matches are off so that
// only the model and the range coder shape the stream.
TEST(PpmRoundTrip, LongMixedStreamKeepsItsRecordedChecksums) {
    Bytes data;
    for (uint32_t part = 0; part < 12; ++part) {
        const Bytes piece = part % 3 == 0   ? Text(600000, 100 + part)
                            : part % 3 == 1 ? Binary(300000, 200 + part)
                                            : Random(60000, 300 + part);
        data.insert(data.end(), piece.begin(), piece.end());
    }
    const struct {
        int order;
        uint32_t megabytes;
        uint32_t packedCrc;
    } cases[] = {
        {4, 1, 0x5e9d4821u},
        {8, 1, 0xecacc366u},
        {16, 2, 0x5ca17e4fu},
        {64, 1, 0xcd474364u},
    };
    EXPECT_EQ(Crc(data), 0xa3527faeu);
    for (const auto& c : cases) {
        PpmdSettings settings;
        settings.order = c.order;
        settings.megabytes = c.megabytes;
        settings.longMatches = false;
        PpmdEncodeStats stats;
        const Bytes packed = EncodePpmd(data.data(), data.size(), settings, nullptr, &stats);
        EXPECT_GE(stats.restarts, 2u) << "order " << c.order;
        EXPECT_EQ(Crc(packed), c.packedCrc) << "order " << c.order << " size " << packed.size()
                                            << std::hex << " crc " << Crc(packed);
        const Bytes decoded = Decode(packed, data.size());
        EXPECT_EQ(decoded.size(), data.size()) << "order " << c.order;
        EXPECT_EQ(Crc(decoded), Crc(data)) << "order " << c.order;
    }
}

}  // namespace
