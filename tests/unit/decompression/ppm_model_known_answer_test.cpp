// Known answers for the PPMd model: coded bytes worked out by hand for the first symbols
// of a fresh model, and coded bytes of a second, plain implementation (ppm_reference_model.hpp)
// for inputs that reach binary contexts, SEE, halving and deep successor chains.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "quzpack/ppmd_encoder.hpp"
#include "unit/decompression/lz_test_support.hpp"
#include "unit/decompression/ppm_reference_model.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

// "ab" in a fresh model (order 2, 1 MiB; header A1 00): both bytes come from the root, 256 symbols
// of count 1, summFreq 257.
//   'a' (97): interval 97..98 of 257. range = 0xFFFFFFFF / 257 = 0xFF00FF,
//             low = 97 * 0xFF00FF = 0x609F609F, range = 0xFF00FF; nothing settles.
//             'a' gets count 5 and moves before symbol 0x60 (index 96); summFreq 261.
//   'b' (98): symbols 0..95, 'a' (5) and 0x60 come first: interval 102..103 of 261.
//             range = 0xFF00FF / 261 = 0xFA1E, low = 0x609F609F + 102 * 0xFA1E = 0x61030893;
//             low and low + range share the top byte 0x61: out it goes, then
//             low = 0x03089300, range = 0xFA1E00.
//   flush:    03 08 93 00.
TEST(PpmModelKnownAnswer, FirstBytesOfAFreshModelByHand) {
    Bytes out;
    PpmdBlockWriter w;
    w.StartNewModel(out, 2, 1);
    w.Byte('a');
    w.Byte('b');
    w.Finish();
    EXPECT_EQ(out, (Bytes{0xA1, 0x00, 0x61, 0x03, 0x08, 0x93, 0x00}));
}

Bytes Repeat(const std::string& text, int times) {
    Bytes b;
    for (int i = 0; i < times; ++i) b.insert(b.end(), text.begin(), text.end());
    return b;
}

TEST(PpmModelKnownAnswer, SameBytesAsAPlainSecondImplementation) {
    std::mt19937 random(11);
    Bytes skewed(3000);
    for (uint8_t& b : skewed) b = uint8_t("eeeeettttaaoinshr \n"[random() % 19]);
    Bytes noisy(2000);
    for (uint8_t& b : noisy) b = uint8_t(random() % 7 == 0 ? random() : 'x' + random() % 3);
    const struct {
        const char* name;
        Bytes data;
    } inputs[] = {
        {"one symbol repeated (binary contexts, counts to the limit)", Bytes(600, 'z')},
        {"abracadabra", Repeat("abracadabra ", 40)},
        {"sentence",
         Repeat("the quick brown fox jumps over the lazy dog; THE QUICK BROWN FOX\n", 30)},
        {"skewed letters (halving in large contexts)", skewed},
        {"noise between repeats (SEE, masking)", noisy},
        {"all byte values",
         [] {
             Bytes b;
             for (int r = 0; r < 4; ++r)
                 for (int i = 0; i < 256; ++i) b.push_back(uint8_t(i * 7 + r));
             return b;
         }()},
    };
    for (const auto& input : inputs) {
        for (int order : {2, 3, 5, 8, 16, 64}) {
            Bytes real;
            PpmdBlockWriter w;
            w.StartNewModel(real, order, 1);
            for (uint8_t b : input.data) w.Byte(b);
            w.Finish();
            ASSERT_EQ(w.Restarts(), 0u);

            ppmref::Encoder plain(order);
            for (uint8_t b : input.data) plain.Code(b);
            plain.Flush();
            const Bytes coded(real.begin() + 2, real.end());
            EXPECT_EQ(coded, plain.out) << input.name << ", order " << order;
        }
    }
}

}  // namespace
