// AES-128: tables from their definition, FIPS-197 and SP 800-38A vectors, and the CBC
// chaining rules of DecryptCbc.
#include "integrity/aes128.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hex.hpp"

namespace {

// Constructing an AesCipher fills the shared aesTables. Known S-box, inverse S-box and
// round-constant entries are checked. The loop then proves invSbox undoes sbox for all 256 bytes.
TEST(Aes128, TablesComeFromTheFieldArithmetic) {
    AesCipher cipher;  // computes the tables
    EXPECT_EQ(aesTables.sbox[0x00], 0x63);
    EXPECT_EQ(aesTables.sbox[0x01], 0x7C);
    EXPECT_EQ(aesTables.sbox[0x53], 0xED);
    EXPECT_EQ(aesTables.sbox[0xFF], 0x16);
    EXPECT_EQ(aesTables.invSbox[0x00], 0x52);
    EXPECT_EQ(aesTables.invSbox[0x63], 0x00);
    const uint8_t rcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};
    EXPECT_EQ(std::memcmp(aesTables.rcon, rcon, 10), 0);
    for (int x = 0; x < 256; x++) ASSERT_EQ(aesTables.invSbox[aesTables.sbox[x]], x);
}

// No cipher is constructed here, so the tables are filled directly before AesExpandKey reads them.
// Round keys 1 and 10 are compared with the published key-expansion example.
TEST(Aes128, KeyExpansionMatchesFips197) {
    ComputeAesTables();
    uint8_t roundKeys[11][16];
    std::vector<uint8_t> key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    AesExpandKey(key.data(), roundKeys);
    EXPECT_EQ(ToHex(roundKeys[1], 16), "a0fafe1788542cb123a339392a6c7605");
    EXPECT_EQ(ToHex(roundKeys[10], 16), "d014f9a8c9ee2589e13f0cc8b6630ca6");
}

struct BlockVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// With a zero IV, CBC decryption of a single block equals plain block decryption, so these
// single-block examples can go through DecryptInPlace. AesInit must leave mode at 1.
TEST(Aes128, DecryptsTheFips197Examples) {
    const BlockVector vectors[] = {
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32"},
    };
    const uint8_t zeroIv[16] = {};
    for (const BlockVector& v : vectors) {
        AesCipher cipher;
        cipher.AesInit(FromHex(v.key).data(), zeroIv);
        EXPECT_EQ(cipher.mode, 1);
        std::vector<uint8_t> data = FromHex(v.cipher);
        EXPECT_EQ(cipher.DecryptInPlace(data.data(), 16), 16);
        EXPECT_EQ(ToHex(data.data(), 16), v.plain);
    }
}

// These are four 16-byte blocks of the SP 800-38A CBC example, shared by the chaining tests below.
const char* const kCbcKey = "2b7e151628aed2a6abf7158809cf4f3c";
const char* const kCbcIv = "000102030405060708090a0b0c0d0e0f";
const char* const kCbcPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char* const kCbcCipher =
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";

// The FromHex temporaries live until the end of the full expression, so both pointers stay valid
// for the whole AesInit call.
void InitCbc(AesCipher& cipher) { cipher.AesInit(FromHex(kCbcKey).data(), FromHex(kCbcIv).data()); }

// After 64 bytes, chain must equal the last ciphertext block, which is the final 32 hex digits of
// kCbcCipher. That block is the IV for a following call.
TEST(Aes128, CbcDecryptionMatchesSp80038a) {
    AesCipher cipher;
    InitCbc(cipher);
    std::vector<uint8_t> input = FromHex(kCbcCipher);
    std::vector<uint8_t> output(64);
    EXPECT_EQ(cipher.DecryptCbc(input.data(), 64, output.data()), 64);
    EXPECT_EQ(ToHex(output.data(), 64), kCbcPlain);
    EXPECT_EQ(ToHex(cipher.chain, 16), "3ff1caa1681fac09120eca307586e1a7");
}

// Because chain carries over between calls, decrypting in two halves gives the same plaintext as
// one 64-byte call.
TEST(Aes128, TwoCallsOfThirtyTwoEqualOneOfSixtyFour) {
    AesCipher cipher;
    InitCbc(cipher);
    std::vector<uint8_t> data = FromHex(kCbcCipher);
    EXPECT_EQ(cipher.DecryptInPlace(data.data(), 32), 32);
    EXPECT_EQ(cipher.DecryptInPlace(data.data() + 32, 32), 32);
    EXPECT_EQ(ToHex(data.data(), 64), kCbcPlain);
}

// A length of 31 covers one whole block only, so 16 is returned. Output bytes 16 to 31 keep their
// 0xAA fill. Decrypting the next block then proves the chain advanced by exactly 16 bytes.
TEST(Aes128, PartialFinalBlockIsLeftUntouched) {
    AesCipher cipher;
    InitCbc(cipher);
    std::vector<uint8_t> input = FromHex(kCbcCipher);
    std::vector<uint8_t> output(32, 0xAA);
    EXPECT_EQ(cipher.DecryptCbc(input.data(), 31, output.data()), 16);
    EXPECT_EQ(ToHex(output.data(), 16), std::string(kCbcPlain).substr(0, 32));
    for (int i = 16; i < 32; i++) EXPECT_EQ(output[i], 0xAA) << i;
    // The chain moved by exactly one block: the next block still decrypts.
    EXPECT_EQ(cipher.DecryptCbc(input.data() + 16, 16, output.data()), 16);
    EXPECT_EQ(ToHex(output.data(), 16), std::string(kCbcPlain).substr(32, 32));
}

// Zero, negative and INT32_MIN lengths, and a null input, each return 0. No output byte changes,
// and chain still holds the IV.
TEST(Aes128, NothingHappensForEmptyNegativeOrNullInput) {
    AesCipher cipher;
    InitCbc(cipher);
    std::vector<uint8_t> input = FromHex(kCbcCipher);
    std::vector<uint8_t> output(64, 0x55);
    for (int32_t length : {0, -1, -16, INT32_MIN}) {
        EXPECT_EQ(cipher.DecryptCbc(input.data(), length, output.data()), 0) << length;
    }
    EXPECT_EQ(cipher.DecryptCbc(nullptr, 64, output.data()), 0);
    EXPECT_EQ(output, std::vector<uint8_t>(64, 0x55));
    EXPECT_EQ(ToHex(cipher.chain, 16), kCbcIv);
}

// AesInit resets chain to the IV. Without it, the second pass would chain from the last block of
// the first pass and give a different first block.
TEST(Aes128, ReinitialisingRestartsTheChain) {
    AesCipher cipher;
    InitCbc(cipher);
    std::vector<uint8_t> first = FromHex(kCbcCipher);
    cipher.DecryptInPlace(first.data(), 64);
    InitCbc(cipher);
    std::vector<uint8_t> second = FromHex(kCbcCipher);
    cipher.DecryptInPlace(second.data(), 64);
    EXPECT_EQ(first, second);
}

}  // namespace
