// AES-128 decryption with one table lookup per byte and round (the equivalent inverse
// cipher of FIPS-197), and the tables computed from the field arithmetic.
#include "integrity/aes128.hpp"

#include "integrity/secure_wipe.hpp"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "column words are read little-endian");

// Filled once by ComputeAesTables; sbox[0] is non-zero once the tables are ready, because 0 has no
// inverse and maps to 0x63.
AesTables aesTables;

namespace {

// Multiplies by x in GF(2^8), reducing with 0x1B when the top bit falls off: 0x80 gives 0x1B.
inline uint8_t TimesX(uint8_t a) { return (uint8_t)((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }

// Shift-and-add multiplication: for a = 3 and b = 2, bit 0 is clear and a becomes 6, then bit 1
// adds 6, so the product is 6.
uint8_t Multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    for (; b != 0; b >>= 1, a = TimesX(a))
        if (b & 1) product ^= a;
    return product;
}

inline uint8_t Rotate8(uint8_t v, int n) { return (uint8_t)((v << n) | (v >> (8 - n))); }

// n == 0 is handled apart, because shifting a 32-bit value by 32 is undefined.
inline uint32_t Rotate32(uint32_t v, int n) { return n == 0 ? v : (v << n) | (v >> (32 - n)); }

// Going through memcpy works at any alignment; on little-endian, byte 0 becomes the low byte of
// the word.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    __builtin_memcpy(&v, p, 4);
    return v;
}

inline void Store32(uint8_t* p, uint32_t v) { __builtin_memcpy(p, &v, 4); }

}  // namespace

void ComputeAesTables() {
    AesTables& t = aesTables;
    // Skips the work when the tables are already filled.
    if (t.sbox[0] != 0) return;

    // Powers of the generator 3 give logarithms, and through them multiplicative inverses.
    uint8_t power[255], logarithm[256] = {0};
    // p ^= TimesX(p) multiplies by 3, which generates all 255 non-zero elements: 1, 3, 5, 15 and
    // so on.
    uint8_t p = 1;
    for (int i = 0; i < 255; i++) {
        power[i] = p;
        logarithm[p] = (uint8_t)i;
        p ^= TimesX(p);
    }
    for (int x = 0; x < 256; x++) {
        // The inverse of power[k] is power[255 - k]; for x = 1, log 0 gives (255) % 255 = 0, so
        // the inverse is 1.
        uint8_t inverse = x == 0 ? 0 : power[(255 - logarithm[x]) % 255];
        // The FIPS-197 affine transform: the inverse XORed with four left rotations of itself and
        // 0x63.
        uint8_t s = inverse ^ Rotate8(inverse, 1) ^ Rotate8(inverse, 2) ^ Rotate8(inverse, 3) ^
                    Rotate8(inverse, 4) ^ 0x63;
        t.sbox[x] = s;
        // The S-box is a bijection, so this fills each entry of the inverse table exactly once.
        t.invSbox[s] = (uint8_t)x;
    }
    uint8_t r = 1;
    // Gives 1, 2, 4 up to 0x80, then 0x1B and 0x36 after reduction.
    for (int i = 0; i < 10; i++, r = TimesX(r)) t.rcon[i] = r;
    for (int x = 0; x < 256; x++) {
        uint8_t s = t.invSbox[x];
        // Bytes from low to high are the InvMixColumns factors 14, 9, 13 and 11 applied to the
        // inverted byte; rotating by 8·row gives the table for a byte entering in that row.
        uint32_t word = (uint32_t)Multiply(s, 14) | (uint32_t)Multiply(s, 9) << 8 |
                        (uint32_t)Multiply(s, 13) << 16 | (uint32_t)Multiply(s, 11) << 24;
        for (int row = 0; row < 4; row++) t.inverseRound[row][x] = Rotate32(word, 8 * row);
    }
}

void AesExpandKey(const uint8_t key[16], uint8_t roundKeys[11][16]) {
    uint8_t* w = &roundKeys[0][0];  // 44 words of 4 bytes, one after the other
    __builtin_memcpy(w, key, 16);
    // The 176 bytes of round keys are 44 words; the first four are the key itself.
    for (int i = 4; i < 44; i++) {
        uint8_t temp[4] = {w[4 * i - 4], w[4 * i - 3], w[4 * i - 2], w[4 * i - 1]};
        // Because of the rotation, new byte 0 comes from old byte 1, and old byte 0 is saved
        // before it is overwritten.
        if (i % 4 == 0) {
            uint8_t first = temp[0];  // RotWord, SubWord, Rcon
            temp[0] = aesTables.sbox[temp[1]] ^ aesTables.rcon[i / 4 - 1];
            temp[1] = aesTables.sbox[temp[2]];
            temp[2] = aesTables.sbox[temp[3]];
            temp[3] = aesTables.sbox[first];
        }
        // Each word is the word four places back XORed with temp.
        for (int j = 0; j < 4; j++) w[4 * i + j] = w[4 * i - 16 + j] ^ temp[j];
    }
}

AesCipher::AesCipher() {
    ComputeAesTables();
    WipeSecret(this, sizeof *this);
}

AesCipher::~AesCipher() { WipeSecret(this, sizeof *this); }

void AesCipher::AesInit(const uint8_t key[16], const uint8_t iv[16]) {
    ComputeAesTables();
    mode = 1;
    __builtin_memcpy(chain, iv, 16);
    AesExpandKey(key, roundKeys);
    // InvMixColumns of a column is the decryption round table applied to the S-box of each
    // byte (the table's InvSubBytes undoes it).
    const uint32_t(&td)[4][256] = aesTables.inverseRound;
    const uint8_t* s = aesTables.sbox;
    // Only rounds 1 to 9 are changed, because the first and last steps XOR roundKeys[10] and
    // roundKeys[0] directly.
    for (int round = 1; round <= 9; round++) {
        for (int column = 0; column < 4; column++) {
            uint8_t* a = &roundKeys[round][4 * column];
            Store32(a, td[0][s[a[0]]] ^ td[1][s[a[1]]] ^ td[2][s[a[2]]] ^ td[3][s[a[3]]]);
        }
    }
}

int32_t AesCipher::DecryptCbc(const uint8_t* input, int32_t length, uint8_t* output) {
    // Null or non-positive input decrypts nothing and leaves chain as it was.
    if (input == nullptr || length <= 0) return 0;
    // Trailing bytes beyond whole blocks are ignored: length 40 decrypts 2 blocks and returns 32.
    const int32_t blocks = length / 16;
    const uint32_t(&td)[4][256] = aesTables.inverseRound;
    const uint8_t* is = aesTables.invSbox;

    uint32_t c0 = Load32(chain), c1 = Load32(chain + 4), c2 = Load32(chain + 8),
             c3 = Load32(chain + 12);
    for (int32_t b = 0; b < blocks; b++, input += 16, output += 16) {
        // Taken before the output is written: output may be the input.
        const uint32_t in0 = Load32(input), in1 = Load32(input + 4), in2 = Load32(input + 8),
                       in3 = Load32(input + 12);
        const uint8_t* k = roundKeys[10];
        // Decryption starts with the last round key.
        uint32_t s0 = in0 ^ Load32(k), s1 = in1 ^ Load32(k + 4), s2 = in2 ^ Load32(k + 8),
                 s3 = in3 ^ Load32(k + 12);
        for (int round = 9; round >= 1; round--) {
            // InvShiftRows: row r of output column c comes from column c - r.
            k = roundKeys[round];
            uint32_t t0 = td[0][s0 & 0xFF] ^ td[1][(s3 >> 8) & 0xFF] ^ td[2][(s2 >> 16) & 0xFF] ^
                          td[3][s1 >> 24] ^ Load32(k);
            uint32_t t1 = td[0][s1 & 0xFF] ^ td[1][(s0 >> 8) & 0xFF] ^ td[2][(s3 >> 16) & 0xFF] ^
                          td[3][s2 >> 24] ^ Load32(k + 4);
            uint32_t t2 = td[0][s2 & 0xFF] ^ td[1][(s1 >> 8) & 0xFF] ^ td[2][(s0 >> 16) & 0xFF] ^
                          td[3][s3 >> 24] ^ Load32(k + 8);
            uint32_t t3 = td[0][s3 & 0xFF] ^ td[1][(s2 >> 8) & 0xFF] ^ td[2][(s1 >> 16) & 0xFF] ^
                          td[3][s0 >> 24] ^ Load32(k + 12);
            s0 = t0;
            s1 = t1;
            s2 = t2;
            s3 = t3;
        }
        // The last step is InvShiftRows and InvSubBytes without InvMixColumns, then round key 0,
        // then the previous ciphertext block for CBC.
        k = roundKeys[0];
#define LAST(a, b, c, d)                                             \
    ((uint32_t)is[(a)&0xFF] | (uint32_t)is[((b) >> 8) & 0xFF] << 8 | \
     (uint32_t)is[((c) >> 16) & 0xFF] << 16 | (uint32_t)is[(d) >> 24] << 24)
        Store32(output, LAST(s0, s3, s2, s1) ^ Load32(k) ^ c0);
        Store32(output + 4, LAST(s1, s0, s3, s2) ^ Load32(k + 4) ^ c1);
        Store32(output + 8, LAST(s2, s1, s0, s3) ^ Load32(k + 8) ^ c2);
        Store32(output + 12, LAST(s3, s2, s1, s0) ^ Load32(k + 12) ^ c3);
#undef LAST
        // This block's ciphertext chains into the next one.
        c0 = in0;
        c1 = in1;
        c2 = in2;
        c3 = in3;
    }
    // Saved so that a later call goes on with the same CBC stream, provided the earlier lengths
    // were multiples of 16.
    Store32(chain, c0);
    Store32(chain + 4, c1);
    Store32(chain + 8, c2);
    Store32(chain + 12, c3);
    return blocks * 16;
}

// Works because DecryptCbc reads each input block before it writes the output.
int32_t AesCipher::DecryptInPlace(uint8_t* buffer, int32_t length) {
    return DecryptCbc(buffer, length, buffer);
}
