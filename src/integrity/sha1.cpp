// SHA-1 with the in-place message schedule of the key derivation.
#include "integrity/sha1.hpp"

#include "integrity/secure_wipe.hpp"

namespace {

inline uint32_t Rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline uint32_t LoadBigEndian(const uint8_t* p) {
    uint32_t v;
    __builtin_memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

// One 64-byte block. The schedule runs in a ring of sixteen words: word i mod 16 is
// overwritten with W[i] for i = 16..79, so at the end the ring holds W[64]..W[79]. When
// writeBack is set the ring goes back into the block, which is what callers of Sha1Update
// with keepInput false observe.
void Transform(uint32_t state[5], uint8_t* block, bool writeBack) {
    uint32_t w[16];
    for (int i = 0; i < 16; i++) w[i] = LoadBigEndian(block + 4 * i);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

#define SCHEDULE(i) \
    (w[(i)&15] = Rol(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i)&15], 1))
#define WORD(i) ((i) < 16 ? w[i] : SCHEDULE(i))
#define STEP(f, k, i)                                     \
    do {                                                  \
        uint32_t t = Rol(a, 5) + (f) + e + (k) + WORD(i); \
        e = d;                                            \
        d = c;                                            \
        c = Rol(b, 30);                                   \
        b = a;                                            \
        a = t;                                            \
    } while (0)

    for (int i = 0; i < 20; i++) STEP((b & c) | (~b & d), 0x5A827999u, i);
    for (int i = 20; i < 40; i++) STEP(b ^ c ^ d, 0x6ED9EBA1u, i);
    for (int i = 40; i < 60; i++) STEP((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, i);
    for (int i = 60; i < 80; i++) STEP(b ^ c ^ d, 0xCA62C1D6u, i);

#undef STEP
#undef WORD
#undef SCHEDULE

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;

    if (writeBack) __builtin_memcpy(block, w, 64);  // the words in host (little-endian) order
    WipeSecret(w, sizeof w);
}

}  // namespace

void Sha1Init(Sha1Context& context) {
    context.state[0] = 0x67452301u;
    context.state[1] = 0xEFCDAB89u;
    context.state[2] = 0x98BADCFEu;
    context.state[3] = 0x10325476u;
    context.state[4] = 0xC3D2E1F0u;
    context.count[0] = context.count[1] = 0;
}

void Sha1Update(Sha1Context& context, uint8_t* data, uint32_t length, bool keepInput) {
    uint32_t used = (context.count[0] >> 3) & 63;
    uint32_t oldLow = context.count[0];
    context.count[0] += length << 3;
    if (context.count[0] < oldLow) context.count[1]++;
    context.count[1] += length >> 29;

    uint32_t offset = 0;
    if (used + length >= 64) {
        offset = 64 - used;
        __builtin_memcpy(context.buffer + used, data, offset);
        Transform(context.state, context.buffer, false);
        // Whole blocks are hashed where they lie; keepInput decides whether the schedule
        // left in them may stay there.
        for (; offset + 64 <= length; offset += 64) {
            if (keepInput) {
                uint8_t workspace[64];
                __builtin_memcpy(workspace, data + offset, 64);
                Transform(context.state, workspace, false);
                WipeSecret(workspace, sizeof workspace);
            } else {
                Transform(context.state, data + offset, true);
            }
        }
        used = 0;
    }
    if (length > offset) __builtin_memcpy(context.buffer + used, data + offset, length - offset);
}

void Sha1Final(Sha1Context& context, uint32_t digest[5], bool keepInput) {
    uint8_t bitCount[8];
    for (int i = 0; i < 4; i++) {
        bitCount[i] = (uint8_t)(context.count[1] >> (24 - 8 * i));
        bitCount[4 + i] = (uint8_t)(context.count[0] >> (24 - 8 * i));
    }

    // 0x80, then zeros until the bit count is 448 modulo 512, then the count: the same
    // updates as feeding the zeros one by one, since none of them is a whole block.
    uint8_t padding[64] = {0x80};
    Sha1Update(context, padding, 1, keepInput);
    uint32_t used = (context.count[0] >> 3) & 63;
    uint32_t zeros = (used <= 56 ? 56 : 120) - used;
    padding[0] = 0;
    Sha1Update(context, padding, zeros, keepInput);
    Sha1Update(context, bitCount, 8, keepInput);

    for (int i = 0; i < 5; i++) digest[i] = context.state[i];
    WipeSecret(&context, sizeof context);
}
