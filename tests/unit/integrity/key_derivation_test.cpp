// Password key derivation: known answers (from a second model of the derivation, see
// make_key_vectors.py), the two SHA-1 modes, and the four-entry key cache.
#include "integrity/key_derivation.hpp"

#include "integrity/aes128.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hex.hpp"

namespace {

// One known answer: the password as UTF-16 units, an optional salt in hex, the SHA-1 mode flag
// passed on as keepInput, and the expected 16-byte key and IV as 32 hex digits each.
struct KnownKey {
    std::u16string password;
    const char* salt;  // hex, or null for none
    bool keepInput;
    const char* key;
    const char* iv;
};

// Rows pair up on keepInput: "password", with and without salt, gives the same key in both modes,
// while the two 29-unit rows give different keys. The 28-unit row with its 8-byte salt fills
// exactly 64 bytes (28 × 2 + 8), the 29-unit rows 66. The non-ASCII row reaches only the wide-path
// test, since the narrow-path test skips it.
const KnownKey kKnownKeys[] = {
    {u"password", nullptr, true, "9b64ecb17a232951bb95744bace06808",
     "353b447f82c586792fc594e64c4e67f9"},
    {u"password", nullptr, false, "9b64ecb17a232951bb95744bace06808",
     "353b447f82c586792fc594e64c4e67f9"},
    {u"password", "0102030405060708", true, "41a7563217cfc8193f89bdd55afccb02",
     "e32ca60bca0ab1c28908804ee237a3a8"},
    {u"password", "0102030405060708", false, "41a7563217cfc8193f89bdd55afccb02",
     "e32ca60bca0ab1c28908804ee237a3a8"},
    {u"Gr\u00fc\u00dfe \u20ac \u65e5\u672c", "f0e1d2c3b4a59687", true,
     "be4a20c9217f2b8a0dac9df84a3373e1", "6dcb783cc01c3d001729e695c4b9eb09"},
    {std::u16string(28, u'A'), "73616c7473616c74", false, "312e6ad4b6698bef16c4fce9a4720297",
     "3de4d4081c25e143c9ea88feba98edd5"},
    {std::u16string(29, u'B'), "73616c7473616c74", true, "fcd1f140c0e111028f18646564b136eb",
     "a376edf7d7113785e221f2d4418f8bbe"},
    {std::u16string(29, u'B'), "73616c7473616c74", false, "86add4166ca4b048267a160bb3b3d8b3",
     "a3e8538fd8c2684d1f331c196af777a0"},
    // The longest password the prompt accepts: 127 units, the conversion's whole buffer.
    {std::u16string(127, u'x'), nullptr, false, "3d16db22d9fec7cbf48e8cf7edc23b6d",
     "5ee81ac8d2d4446d4d6c8301e65fb4cb"},
};

// A null salt becomes an empty vector; any other string is decoded by FromHex.
std::vector<uint8_t> SaltOf(const char* hex) {
    return hex == nullptr ? std::vector<uint8_t>() : FromHex(hex);
}

// Maps the empty vector back to a null pointer, so salt-less rows reach the code as no salt rather
// than as a pointer to zero bytes. The pointer lives only as long as the vector, which is why
// callers keep the salt in a local across the call.
const uint8_t* SaltPointer(const std::vector<uint8_t>& salt) {
    return salt.empty() ? nullptr : salt.data();
}

// Keeps the low byte of each unit, which equals the character only for ASCII; callers filter with
// IsAscii first.
std::string Narrow(const std::u16string& ascii) { return std::string(ascii.begin(), ascii.end()); }

bool IsAscii(const std::u16string& s) {
    for (char16_t c : s)
        if (c >= 0x80) return false;
    return true;
}

// Holds key and IV as hex so a failed comparison prints readable values; only == is defined, so
// inequality is written as EXPECT_FALSE(a == b).
struct Derived {
    std::string key, iv;
    bool operator==(const Derived& o) const { return key == o.key && iv == o.iv; }
};

// Runs the narrow path end to end on a fresh cipher, so each call also consults and may fill the
// global key cache, which the cache tests count through keyCache.next. The last argument is false;
// passing true leaves the cipher untouched, as the skip test shows.
Derived KeyOf(const std::string& password, const uint8_t* salt, bool keepInput) {
    AesCipher cipher;
    cipher.SetupKey(password.c_str(), salt, keepInput, false);
    return {ToHex(cipher.derivedKey, 16), ToHex(cipher.derivedIv, 16)};
}

class KeyDerivation : public ::testing::Test {
protected:
    // Wiping before and after gives each test an empty cache with next at 0, so slot positions in
    // the cache tests start from slot 0, and no password outlives its test.
    void SetUp() override { WipeKeyCache(); }
    void TearDown() override { WipeKeyCache(); }
};

TEST_F(KeyDerivation, KnownAnswersFromTheUnits) {
    for (const KnownKey& k : kKnownKeys) {
        std::vector<uint8_t> salt = SaltOf(k.salt);
        uint8_t key[16], iv[16];
        // The char16_t storage is passed as wchar16 units, with the length counted in units, not
        // bytes.
        DeriveKey((const wchar16*)k.password.data(), (uint32_t)k.password.size(), SaltPointer(salt),
                  k.keepInput, key, iv);
        // A u16string cannot be streamed, so a failing row is named by its length and mode.
        EXPECT_EQ(ToHex(key, 16), k.key)
            << k.password.size() << " units, keepInput " << k.keepInput;
        EXPECT_EQ(ToHex(iv, 16), k.iv) << k.password.size() << " units, keepInput " << k.keepInput;
    }
}

TEST_F(KeyDerivation, SetupKeyConvertsTheNarrowPasswordAndKeysTheCipher) {
    for (const KnownKey& k : kKnownKeys) {
        if (!IsAscii(k.password)) continue;  // the narrow code page differs between platforms
        std::vector<uint8_t> salt = SaltOf(k.salt);
        AesCipher cipher;
        cipher.SetupKey(Narrow(k.password).c_str(), SaltPointer(salt), k.keepInput, false);
        EXPECT_EQ(ToHex(cipher.derivedKey, 16), k.key);
        EXPECT_EQ(ToHex(cipher.derivedIv, 16), k.iv);
        // Besides storing the derived pair, SetupKey leaves the cipher in mode 1 with its chaining
        // block set to the IV.
        EXPECT_EQ(cipher.mode, 1);
        EXPECT_EQ(ToHex(cipher.chain, 16), k.iv);

        // Keying a second cipher directly with the expected key and IV must give identical round
        // keys, so SetupKey runs the full key schedule on what it derived.
        AesCipher direct;
        direct.AesInit(FromHex(k.key).data(), FromHex(k.iv).data());
        EXPECT_EQ(std::memcmp(cipher.roundKeys, direct.roundKeys, sizeof direct.roundKeys), 0);
    }
}

// Worked sizes: 28 narrow characters become 28 units, 56 bytes, which with the 8-byte salt make
// 64. Also 32 units without salt make 64. 29 units with the salt make 66, so the modes may part.
TEST_F(KeyDerivation, ModesAgreeUpToSixtyFourBytesAndCanDifferBeyond) {
    const uint8_t salt[8] = {'s', 'a', 'l', 't', 's', 'a', 'l', 't'};
    // 28 units and the salt make exactly 64 bytes: no block is ever hashed in place.
    const std::string a28(28, 'A');
    EXPECT_EQ(KeyOf(a28, salt, true), KeyOf(a28, salt, false));
    const std::string c32(32, 'C');
    EXPECT_EQ(KeyOf(c32, nullptr, true), KeyOf(c32, nullptr, false));
    // 29 units: some rounds hash a whole block of the password string in place.
    const std::string b29(29, 'B');
    EXPECT_FALSE(KeyOf(b29, salt, true) == KeyOf(b29, salt, false));
}

TEST_F(KeyDerivation, EmptyPasswordOrSkipLeavesTheCipherUnchanged) {
    AesCipher cipher;
    const uint8_t key[16] = {1, 2, 3}, iv[16] = {4, 5, 6};
    cipher.AesInit(key, iv);
    // Snapshot of every byte of the keyed cipher, compared raw afterwards so a change in any
    // field, not just the key, would show.
    std::vector<uint8_t> before((uint8_t*)&cipher, (uint8_t*)&cipher + sizeof cipher);

    // An empty string, a null pointer and the skip flag each return without touching the cipher or
    // the cache, which the next check shows still at slot 0.
    cipher.SetupKey("", nullptr, true, false);
    cipher.SetupKey(nullptr, nullptr, true, false);
    cipher.SetupKey("secret", nullptr, true, true);

    EXPECT_EQ(std::vector<uint8_t>((uint8_t*)&cipher, (uint8_t*)&cipher + sizeof cipher), before);
    EXPECT_EQ(keyCache.next, 0u);

    // Asked directly, an empty password is derived, never taken from an unused (zero) entry.
    uint8_t emptyKey[16], emptyIv[16];
    KeyForPassword("", nullptr, false, emptyKey, emptyIv);
    EXPECT_NE(ToHex(emptyKey, 16), std::string(32, '0'));
}

TEST_F(KeyDerivation, SecondSetupWithTheSamePasswordAndSaltComesFromTheCache) {
    const uint8_t salt[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    AesCipher first, second;
    // A miss derives the key and stores it in slot 0, moving next to 1.
    first.SetupKey("secret", salt, true, false);
    EXPECT_EQ(keyCache.next, 1u);

    second.SetupKey("secret", salt, true, false);
    EXPECT_EQ(keyCache.next, 1u);  // a hit does not move the replacement order
    // The whole objects compare equal, so a cache hit sets up the cipher exactly as the fresh
    // derivation did.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);

    // The key really comes from the entry: a marked entry is what the next set-up gets.
    keyCache.entries[0].key[0] ^= 0xFF;
    AesCipher third;
    third.SetupKey("secret", salt, true, false);
    // The third key differs from the first in just the flipped byte, which a recomputation would
    // not produce.
    EXPECT_EQ(third.derivedKey[0], (uint8_t)(first.derivedKey[0] ^ 0xFF));
}

TEST_F(KeyDerivation, OtherSaltOtherModeOrNoSaltIsAMiss) {
    const uint8_t salt[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const uint8_t otherSalt[8] = {1, 1, 1, 1, 1, 1, 1, 2};
    // Slot trace: salted "secret" in mode true fills slot 0; the other salt fills slot 1; the same
    // salt in the other mode fills slot 2, since the mode is part of the match; no salt fills slot
    // 3 and next wraps to 0; "secreT" then overwrites slot 0, leaving a salted entry there and the
    // unsalted one in slot 3.
    Derived base = KeyOf("secret", salt, true);
    EXPECT_EQ(keyCache.next, 1u);
    EXPECT_FALSE(KeyOf("secret", otherSalt, true) == base);
    EXPECT_EQ(keyCache.next, 2u);
    KeyOf("secret", salt, false);  // same key here (short password), but derived again
    EXPECT_EQ(keyCache.next, 3u);
    EXPECT_FALSE(KeyOf("secret", nullptr, true) == base);
    EXPECT_EQ(keyCache.next, 0u);
    EXPECT_FALSE(KeyOf("secreT", salt, true) == base);
    EXPECT_EQ(keyCache.next, 1u);
    EXPECT_TRUE(keyCache.entries[0].saltPresent);
    EXPECT_FALSE(keyCache.entries[3].saltPresent);
}

TEST_F(KeyDerivation, FourFurtherSetupsReplaceTheFirstEntry) {
    // Slots: "first" 0, "two" 1, "three" 2, "four" 3, after which next wraps to 0.
    Derived first = KeyOf("first", nullptr, true);
    for (const char* other : {"two", "three", "four"}) KeyOf(other, nullptr, true);
    EXPECT_EQ(keyCache.next, 0u);
    // A hit leaves next alone, so slot 0, holding "first", is still the next to be replaced;
    // replacement follows next, not use.
    KeyOf("first", nullptr, true);  // still cached: no new entry
    EXPECT_EQ(keyCache.next, 0u);

    KeyOf("five", nullptr, true);  // replaces entry 0, which held "first"
    EXPECT_STREQ(keyCache.entries[0].password, "five");
    // Derived again, "first" gives the same key as before and lands in slot 1.
    EXPECT_EQ(KeyOf("first", nullptr, true), first);  // derived again, into entry 1
    EXPECT_EQ(keyCache.next, 2u);
    EXPECT_STREQ(keyCache.entries[1].password, "first");
}

TEST_F(KeyDerivation, AtMost127UnitsTakePart) {
    // 127 units plus three more: the extra units must change neither key nor IV.
    std::u16string units(127, u'x');
    std::u16string longer = units + u"yyy";
    uint8_t key1[16], iv1[16], key2[16], iv2[16];
    DeriveKey((const wchar16*)units.data(), 127, nullptr, true, key1, iv1);
    DeriveKey((const wchar16*)longer.data(), (uint32_t)longer.size(), nullptr, true, key2, iv2);
    EXPECT_EQ(std::memcmp(key1, key2, 16), 0);
    EXPECT_EQ(std::memcmp(iv1, iv2, 16), 0);

    // A narrow password beyond 127 bytes is cut there, and the cache keeps the cut form.
    Derived cut = KeyOf(std::string(127, 'x'), nullptr, true);
    EXPECT_EQ(KeyOf(std::string(200, 'x'), nullptr, true), cut);
    // The narrow 127-character result matches the wide 127-unit derivation, so the narrow
    // conversion and the cut agree.
    EXPECT_EQ(cut.key, ToHex(key1, 16));
}

TEST_F(KeyDerivation, WipingTheCacheForgetsThePasswords) {
    KeyOf("secret", nullptr, true);
    WipeKeyCache();
    // The wiped cache must equal a value-initialised KeyCache byte for byte, so no stored password
    // or key survives.
    const KeyCache zero = {};
    EXPECT_EQ(std::memcmp(&keyCache, &zero, sizeof zero), 0);
}

}  // namespace
