// Password key derivation: 262,144 rounds of SHA-1 over the password (UTF-16 little-endian)
// with the salt and a 3-byte round counter.
//
// Format note: with keepInput false (method version 29) SHA-1 leaves the message schedule in
// every whole 64-byte block of the password string that it hashes in place, and the same
// buffer is passed to every round, so later rounds hash the altered bytes. Archives made
// that way depend on it; passwords of up to 64 bytes with the salt never have such a block.
#include "integrity/key_derivation.hpp"

#include "foundation/code_pages.hpp"
#include "integrity/aes128.hpp"
#include "integrity/secure_wipe.hpp"
#include "integrity/sha1.hpp"

KeyCache keyCache;

namespace {

const uint32_t kIvInterval = kDerivationRounds / 16;

// The given password as at most 127 bytes, terminated.
void BoundedCopy(const char* password, char (&copy)[kPasswordBufferSize]) {
    int n = 0;
    for (; n < kPasswordBufferSize - 1 && password[n] != 0; n++) copy[n] = password[n];
    for (; n < kPasswordBufferSize; n++) copy[n] = 0;
}

bool SaltsAgree(const KeyCacheEntry& entry, const uint8_t* salt) {
    if (salt == nullptr) return !entry.saltPresent;
    return entry.saltPresent && __builtin_memcmp(entry.salt, salt, kSaltSize) == 0;
}

}  // namespace

void DeriveKey(const wchar16* units, uint32_t unitCount, const uint8_t* salt, bool keepInput,
               uint8_t key[16], uint8_t iv[16]) {
    if (unitCount > (uint32_t)kPasswordUnits) unitCount = kPasswordUnits;

    uint8_t p[2 * kPasswordUnits + kSaltSize];
    uint32_t length = 0;
    for (uint32_t i = 0; i < unitCount; i++) {
        p[length++] = (uint8_t)units[i];
        p[length++] = (uint8_t)(units[i] >> 8);
    }
    if (salt != nullptr)
        for (int i = 0; i < kSaltSize; i++) p[length++] = salt[i];

    Sha1Context context, copy;
    uint32_t digest[5];
    Sha1Init(context);
    for (uint32_t i = 0; i < kDerivationRounds; i++) {
        Sha1Update(context, p, length, keepInput);
        uint8_t counter[3] = {(uint8_t)i, (uint8_t)(i >> 8), (uint8_t)(i >> 16)};
        Sha1Update(context, counter, 3, keepInput);
        if (i % kIvInterval == 0) {
            __builtin_memcpy(&copy, &context, sizeof copy);
            Sha1Final(copy, digest, keepInput);
            iv[i / kIvInterval] = (uint8_t)digest[4];
        }
    }
    Sha1Final(context, digest, keepInput);
    for (int w = 0; w < 4; w++)
        for (int j = 0; j < 4; j++) key[4 * w + j] = (uint8_t)(digest[w] >> (8 * j));

    WipeSecret(p, sizeof p);
    WipeSecret(digest, sizeof digest);
    WipeSecret(&context, sizeof context);
    WipeSecret(&copy, sizeof copy);
}

void KeyForPassword(const char* password, const uint8_t* salt, bool keepInput, uint8_t key[16],
                    uint8_t iv[16]) {
    char given[kPasswordBufferSize];
    BoundedCopy(password, given);

    // Unused entries are all zero: an empty password must never be answered from them.
    for (KeyCacheEntry& entry : keyCache.entries) {
        if (given[0] != 0 && StrEqual(entry.password, given) && SaltsAgree(entry, salt) &&
            entry.keepInput == keepInput) {
            __builtin_memcpy(key, entry.key, 16);
            __builtin_memcpy(iv, entry.iv, 16);
            WipeSecret(given, sizeof given);
            return;
        }
    }

    // 127 bytes never need more than 127 units, so the conversion always fits; unit 127
    // is cleared as the format has it.
    wchar16 units[kPasswordUnits + 1];
    WipeSecret(units, sizeof units);
    NarrowToWide(given, units, kPasswordUnits + 1);
    units[kPasswordUnits] = 0;
    uint32_t count = 0;
    while (units[count] != 0) count++;
    DeriveKey(units, count, salt, keepInput, key, iv);
    WipeSecret(units, sizeof units);

    KeyCacheEntry& entry = keyCache.entries[keyCache.next];
    __builtin_memcpy(entry.key, key, 16);
    __builtin_memcpy(entry.iv, iv, 16);
    __builtin_memcpy(entry.password, given, kPasswordBufferSize);
    entry.saltPresent = salt != nullptr;
    if (salt != nullptr)
        __builtin_memcpy(entry.salt, salt, kSaltSize);
    else
        __builtin_memset(entry.salt, 0, kSaltSize);
    entry.keepInput = keepInput;
    keyCache.next = (keyCache.next + 1) & 3;
    WipeSecret(given, sizeof given);
}

void WipeKeyCache() { WipeSecret(&keyCache, sizeof keyCache); }

void AesCipher::SetupKey(const char* password, const uint8_t* salt, bool keepInput, bool skip) {
    if (skip || password == nullptr || password[0] == 0) return;
    KeyForPassword(password, salt, keepInput, derivedKey, derivedIv);
    AesInit(derivedKey, derivedIv);
}
