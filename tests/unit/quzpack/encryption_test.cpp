// The packer's encryption against FIPS-197 / SP 800-38A and round trips through the module's
// decryption with keys from the same password derivation.
#include "quzpack/encryption.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "integrity/aes128.hpp"
#include "integrity/key_derivation.hpp"
#include "quzpack/pack_error.hpp"
#include "unit/integrity/hex.hpp"

namespace {

// Collects everything an EncryptingSink passes on, so a stream's output can be compared byte for
// byte with one whole-buffer encryption.
class VectorSink : public ByteSink {
public:
    void Put(const uint8_t* data, size_t size) override {
        bytes.insert(bytes.end(), data, data + size);
    }
    Bytes bytes;
};

// Gives deterministic filler: the same size and seed always give the same bytes, and each byte is
// the low 8 bits of one mt19937 output.
Bytes RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    return bytes;
}

// With a zero IV, CBC over a single block is the bare block cipher, so the output must equal the
// standard's single-block AES-128 example.
TEST(PackerEncryption, EncryptsTheFips197Example) {
    const uint8_t zeroIv[16] = {};
    AesEncryptor encryptor(FromHex("000102030405060708090a0b0c0d0e0f").data(), zeroIv);
    Bytes block = FromHex("00112233445566778899aabbccddeeff");
    encryptor.EncryptCbc(block.data(), block.size());
    EXPECT_EQ(ToHex(block.data(), 16), "69c4e0d86a7b0430d8cdb78070b4c55a");
}

TEST(PackerEncryption, CbcEncryptionMatchesSp80038aAcrossCalls) {
    AesEncryptor encryptor(FromHex("2b7e151628aed2a6abf7158809cf4f3c").data(),
                           FromHex("000102030405060708090a0b0c0d0e0f").data());
    Bytes data = FromHex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    // Splitting the input into 16 + 48 bytes checks that the encryptor carries the last ciphertext
    // block over as the next call's chaining value; restarting from the IV on the second call
    // would change every block after the first.
    encryptor.EncryptCbc(data.data(), 16);
    encryptor.EncryptCbc(data.data() + 16, 48);
    EXPECT_EQ(ToHex(data.data(), 64),
              "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
              "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
}

TEST(PackerEncryption, PartialUnitIsRefused) {
    const uint8_t key[16] = {}, iv[16] = {};
    AesEncryptor encryptor(key, iv);
    uint8_t data[17] = {};
    // 17 bytes is not a whole number of 16-byte blocks, so EncryptCbc must throw rather than
    // encrypt a partial unit.
    EXPECT_THROW(encryptor.EncryptCbc(data, 17), PackError);
}

TEST(PackerEncryption, RoundTripsThroughTheModuleInBothModes) {
    // The key cache is wiped before and after, so this test starts from an empty cache and leaves
    // its keys to no later test.
    WipeKeyCache();
    const Salt salt = RandomSalt();
    // 28 bytes stay in one mode's reach; 40 bytes hash blocks in place for version 29.
    for (const std::string& password : {std::string("secret"), std::string(40, 'p')}) {
        for (bool keepInput : {true, false}) {
            // The sizes cover empty input, less than one block, exactly one block, one byte over a
            // block, and a buffer past 65536. The seed is the size, so each size gets the same
            // plaintext for every password and mode.
            for (size_t size : {0, 1, 15, 16, 17, 1000, 65536 + 5}) {
                const Bytes plain = RandomBytes(size, static_cast<uint32_t>(size));
                Bytes packed = plain;
                // keepInput goes to both CipherKeyFor and SetupKey, so packer and module derive
                // with the same flag, and a mismatch in either mode shows up as wrong plaintext.
                AesEncryptor encryptor(CipherKeyFor(password, &salt, keepInput));
                encryptor.EncryptPadded(packed);
                ASSERT_EQ(packed.size(), PaddedSize(size));

                AesCipher cipher;
                cipher.SetupKey(password.c_str(), salt.data(), keepInput, false);
                // Decryption must report the whole padded length, not the original size.
                EXPECT_EQ(cipher.DecryptInPlace(packed.data(), static_cast<int32_t>(packed.size())),
                          static_cast<int32_t>(packed.size()));
                Bytes expected = plain;
                expected.resize(packed.size(), 0);  // zero padding
                EXPECT_EQ(packed, expected) << password.size() << " " << keepInput << " " << size;
            }
        }
    }
    WipeKeyCache();
}

TEST(PackerEncryption, SinkEncryptsTheStreamWhateverThePieceSizes) {
    const CipherKey key = CipherKeyFor("stream", nullptr, true);
    const Bytes plain = RandomBytes(10007, 7);
    Bytes whole = plain;
    AesEncryptor(key).EncryptPadded(whole);

    // 10007 is not a multiple of 16, so Finish must pad the tail. Pieces of 1 and 15 make the sink
    // hold partial blocks across Puts, and 20000 delivers everything in one Put.
    for (size_t piece : {1, 15, 16, 100, 5000, 20000}) {
        VectorSink out;
        EncryptingSink sink(key, out);
        for (size_t at = 0; at < plain.size(); at += piece)
            sink.Put(plain.data() + at, std::min(piece, plain.size() - at));
        sink.Finish();
        EXPECT_EQ(out.bytes, whole) << "pieces of " << piece;
    }
    WipeKeyCache();
}

TEST(PackerEncryption, PasswordsTheModuleCannotTakeAreRefused) {
    // The bounds shown are: empty and 128 characters are refused, 127 is accepted, and an embedded
    // NUL is refused even though the string is short.
    EXPECT_FALSE(IsUsablePassword(""));
    EXPECT_TRUE(IsUsablePassword(std::string(127, 'x')));
    EXPECT_FALSE(IsUsablePassword(std::string(128, 'x')));
    EXPECT_FALSE(IsUsablePassword(std::string("a\0b", 3)));
    // CipherKeyFor throws PackError for passwords IsUsablePassword rejects, as the empty and
    // 128-character cases show.
    EXPECT_THROW(CipherKeyFor("", nullptr, true), PackError);
    EXPECT_THROW(CipherKeyFor(std::string(128, 'x'), nullptr, true), PackError);
}

// The key is made from the password's UTF-16 units on every system: on Windows the
// module's narrow conversion would read the packer's UTF-8 text in the ANSI code page.
TEST(PackerEncryption, KeysComeFromThePasswordsUnicodeCharacters) {
    const Salt salt = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* utf8;
        std::u16string units;
    } cases[] = {
        {"plain ascii", u"plain ascii"},
        {"p\xC3\xA4ssw\xC3\xB6rd", u"p\u00E4ssw\u00F6rd"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
        {"\xF0\x9F\x98\x80 smile", u"\U0001F600 smile"},
    };
    for (const auto& c : cases) {
        for (bool withSalt : {false, true}) {
            // The emoji becomes a surrogate pair of two units. DeriveKey takes this UTF-16 length
            // directly, while CipherKeyFor must reach the same units from the UTF-8 text.
            std::vector<wchar16> units(c.units.begin(), c.units.end());
            uint8_t key[16], iv[16];
            DeriveKey(units.data(), static_cast<uint32_t>(units.size()),
                      withSalt ? salt.data() : nullptr, false, key, iv);
            CipherKey packer = CipherKeyFor(c.utf8, withSalt ? &salt : nullptr, false);
            EXPECT_EQ(ToHex(packer.key, 16), ToHex(key, 16)) << c.utf8;
            EXPECT_EQ(ToHex(packer.iv, 16), ToHex(iv, 16)) << c.utf8;
        }
    }
}

// Two calls in a row must return different salts.
TEST(PackerEncryption, SaltsAreFreshEachTime) { EXPECT_NE(RandomSalt(), RandomSalt()); }

}  // namespace
