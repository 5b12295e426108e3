// CRC-32: the byte rule, slicing-by-8/16 for long buffers, and the carry-less path when the
// processor has it. Every path gives the value of the byte rule.
#include "foundation/crc32.hpp"
#include "foundation/crc32_variants.hpp"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the sliced loops read little-endian words");

namespace {

const uint32_t kReversedPolynomial = 0xEDB88320u;

// Slice k holds the CRC of byte i followed by k zero bytes; slice 0 is the classic table.
uint32_t crcSlices[15][256];

// Below this many bytes the set-up of the wider paths costs more than it saves.
const uint32_t kSliceThreshold = 32;
const uint32_t kClmulThreshold = 128;

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    __builtin_memcpy(&v, p, 4);  // no unaligned access through a cast pointer
    return v;
}

}  // namespace

uint32_t crc32Table[256];

void FillCrc32Table() {
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; bit++) c = (c & 1) ? (c >> 1) ^ kReversedPolynomial : c >> 1;
        crc32Table[i] = c;
    }
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = crc32Table[i];
        for (int k = 0; k < 15; k++) {
            c = (c >> 8) ^ crc32Table[c & 0xFF];
            crcSlices[k][i] = c;
        }
    }
}

uint32_t Crc32Bytewise(uint32_t crc, const uint8_t* data, uint32_t length) {
    for (uint32_t i = 0; i < length; i++) crc = (crc >> 8) ^ crc32Table[(crc ^ data[i]) & 0xFF];
    return crc;
}

// Eight bytes per step: the running value is folded into the first word, then every byte
// of the step looks up how far it still is from the end of the step.
uint32_t Crc32Slice8(uint32_t crc, const uint8_t* data, uint32_t length) {
    while (length != 0 && ((uintptr_t)data & 7) != 0) {
        crc = (crc >> 8) ^ crc32Table[(crc ^ *data++) & 0xFF];
        length--;
    }
    const uint32_t(&t)[15][256] = crcSlices;
    for (; length >= 8; length -= 8, data += 8) {
        uint32_t one = Load32(data) ^ crc;
        uint32_t two = Load32(data + 4);
        crc = t[6][one & 0xFF] ^ t[5][(one >> 8) & 0xFF] ^ t[4][(one >> 16) & 0xFF] ^
              t[3][one >> 24] ^ t[2][two & 0xFF] ^ t[1][(two >> 8) & 0xFF] ^
              t[0][(two >> 16) & 0xFF] ^ crc32Table[two >> 24];
    }
    return Crc32Bytewise(crc, data, length);
}

uint32_t Crc32Slice16(uint32_t crc, const uint8_t* data, uint32_t length) {
    while (length != 0 && ((uintptr_t)data & 7) != 0) {
        crc = (crc >> 8) ^ crc32Table[(crc ^ *data++) & 0xFF];
        length--;
    }
    const uint32_t(&t)[15][256] = crcSlices;
    for (; length >= 16; length -= 16, data += 16) {
        uint32_t w0 = Load32(data) ^ crc;
        uint32_t w1 = Load32(data + 4);
        uint32_t w2 = Load32(data + 8);
        uint32_t w3 = Load32(data + 12);
        crc = t[14][w0 & 0xFF] ^ t[13][(w0 >> 8) & 0xFF] ^ t[12][(w0 >> 16) & 0xFF] ^
              t[11][w0 >> 24] ^ t[10][w1 & 0xFF] ^ t[9][(w1 >> 8) & 0xFF] ^
              t[8][(w1 >> 16) & 0xFF] ^ t[7][w1 >> 24] ^ t[6][w2 & 0xFF] ^ t[5][(w2 >> 8) & 0xFF] ^
              t[4][(w2 >> 16) & 0xFF] ^ t[3][w2 >> 24] ^ t[2][w3 & 0xFF] ^ t[1][(w3 >> 8) & 0xFF] ^
              t[0][(w3 >> 16) & 0xFF] ^ crc32Table[w3 >> 24];
    }
    return Crc32Slice8(crc, data, length);
}

uint32_t Crc32(uint32_t start, const void* data, uint32_t length) {
    if (crc32Table[1] == 0) FillCrc32Table();
    const uint8_t* bytes = (const uint8_t*)data;
    if (length < kSliceThreshold) return Crc32Bytewise(start, bytes, length);
    if (length >= kClmulThreshold && Crc32ClmulAvailable()) return Crc32Clmul(start, bytes, length);
    return Crc32Slice16(start, bytes, length);
}

uint16_t HeaderCheck16(const void* data, uint32_t length) {
    return (uint16_t)(~Crc32(0xFFFFFFFFu, data, length) & 0xFFFF);
}
