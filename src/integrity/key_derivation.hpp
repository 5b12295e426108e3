// Key and vector of a password (and salt) by 262,144 rounds of SHA-1, with a process-wide
// cache of the last four results: an archive usually holds many files under one password
// and salt, and each derivation costs tens of milliseconds.
#pragma once
#include <cstdint>

#include "foundation/strings.hpp"

const int kPasswordUnits = 127;  // UTF-16 units that take part at most
const int kSaltSize = 8;
const uint32_t kDerivationRounds = 0x40000;

struct KeyCacheEntry {
    uint8_t key[16];
    uint8_t iv[16];
    char password[kPasswordBufferSize];
    bool saltPresent;
    uint8_t salt[kSaltSize];
    bool keepInput;
};

struct KeyCache {
    KeyCacheEntry entries[4];
    uint32_t next;  // entry replaced by the next derivation, in turn
};
extern KeyCache keyCache;

// The derivation itself over password units (at most kPasswordUnits are used) and an optional
// 8-byte salt; keepInput is the SHA-1 mode (false for method version 29).
void DeriveKey(const wchar16* units, uint32_t unitCount, const uint8_t* salt, bool keepInput,
               uint8_t key[16], uint8_t iv[16]);

// Key and vector for a narrow password, from the cache when an entry has the same password,
// salt and mode; otherwise derived and stored in the next entry.
void KeyForPassword(const char* password, const uint8_t* salt, bool keepInput, uint8_t key[16],
                    uint8_t iv[16]);

// Clears every entry (the passwords with them) and restarts the replacement order; for the
// end of a run, when the kept password is wiped too.
void WipeKeyCache();
