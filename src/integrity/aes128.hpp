// AES-128 (FIPS-197) decryption in CBC mode for encrypted files and headers. The module only
// decrypts; the packer builds its encryption on AesSbox and AesExpandKey.
#pragma once
#include <cstdint>

// Process-wide tables, computed at run time from their definition (GF(2^8) modulo
// x^8 + x^4 + x^3 + x + 1, affine constant 0x63) by the first AesCipher; no table data is
// stored in the program.
struct AesTables {
    uint8_t sbox[256];
    uint8_t invSbox[256];
    uint8_t rcon[10];
    // One decryption round per column: InvSubBytes and InvMixColumns of a row's byte, as a
    // little-endian column word; table r is table 0 rotated by 8r bits.
    uint32_t inverseRound[4][256];
};
extern AesTables aesTables;

// Computes the tables unless already done (sbox[0] is 0x63 afterwards).
void ComputeAesTables();

// The 11 round keys of AES-128 for encryption (Nk = 4, 10 rounds). Needs the tables.
void AesExpandKey(const uint8_t key[16], uint8_t roundKeys[11][16]);

struct AesCipher {
    int32_t mode;               // 1 = decryption, the only mode used
    uint8_t chain[16];          // CBC chaining value: the vector, then the last input block
    uint8_t roundKeys[11][16];  // prepared for the equivalent inverse cipher
    uint8_t derivedKey[16];     // from SetupKey
    uint8_t derivedIv[16];      // from SetupKey

    AesCipher();
    ~AesCipher();  // wipes the key material
    AesCipher(const AesCipher&) = delete;
    AesCipher& operator=(const AesCipher&) = delete;

    // Derives key and vector from the password (narrow text, at most 127 bytes count) and the
    // optional 8-byte salt through the key cache, then AesInit. An empty password, or skip,
    // leaves the cipher as it was. Defined with the key derivation.
    void SetupKey(const char* password, const uint8_t* salt, bool keepInput, bool skip);

    // mode = 1, chain = iv, key expansion with round keys 1..9 passed through InvMixColumns.
    void AesInit(const uint8_t key[16], const uint8_t iv[16]);

    // Decrypts the whole 16-byte blocks of the input, continuing the chain across calls; the
    // bytes of a final partial block are left untouched. Output may equal input. Returns the
    // number of bytes decrypted; 0 for a null input or a length <= 0.
    int32_t DecryptCbc(const uint8_t* input, int32_t length, uint8_t* output);
    int32_t DecryptInPlace(uint8_t* buffer, int32_t length);
};
