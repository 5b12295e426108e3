// CRC-32 by folding 128-bit blocks with carry-less multiplication (PCLMULQDQ), chosen at
// run time when the processor has it.
//
// Format note: a reflected CRC reads bit 0 of byte 0 as the highest coefficient, so a
// 16-byte little-endian load holds x^127 in register bit 0 down to x^0 in bit 127. The
// running CRC XORed into the first four bytes gives a message whose CRC from zero equals the
// CRC of the original from that start value. Folding replaces a block B that lies D bits
// before a later block by B * x^D reduced far enough to fit in 128 bits, which keeps the
// message congruent modulo the polynomial and equally long, so its CRC is unchanged. The
// last folded block is finished with the table, which spares the Barrett reduction.
#include "foundation/crc32.hpp"
#include "foundation/crc32_variants.hpp"

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

namespace {

int clmulState = -1;  // -1 not yet checked, 0 absent, 1 present
uint64_t fold512[2];  // constants for folding a block 512 bits forward
uint64_t fold128[2];  // ... and 128 bits forward

// x^n mod P in the reflected 32-bit form (bit 31 is x^0).
uint32_t PowerOfXModP(uint32_t n) {
    uint32_t v = 0x80000000u;
    while (n-- != 0) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    return v;
}

// A 64-bit lane whose bit j stands for x^(64-j): multiplying a data lane (bit i = x^(63-i))
// by it lands bit i+j on x^(127-i-j), the register's own convention. x^n is stored as
// x * (x^(n-1) mod P), which has no x^0 term and so fits in bits 32..63.
uint64_t FoldConstant(uint32_t n) { return (uint64_t)PowerOfXModP(n - 1) << 32; }

void SetDistance(uint64_t (&k)[2], uint32_t distance) {
    k[0] = FoldConstant(distance + 64);  // the first 8 bytes sit 64 bits further up
    k[1] = FoldConstant(distance);
}

__attribute__((target("sse2,pclmul"))) inline __m128i Fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("sse2"))) inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128((const __m128i*)p);
}

}  // namespace

bool Crc32ClmulAvailable() {
    if (clmulState < 0) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        bool present =
            __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL) != 0 && (d & bit_SSE2) != 0;
        if (present) {
            SetDistance(fold512, 512);
            SetDistance(fold128, 128);
        }
        clmulState = present ? 1 : 0;
    }
    return clmulState == 1;
}

__attribute__((target("sse2,pclmul"))) uint32_t Crc32Clmul(uint32_t crc, const uint8_t* data,
                                                           uint32_t length) {
    if (length < 64) return Crc32Slice16(crc, data, length);

    __m128i x0 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128((int)crc));
    __m128i x1 = Load(data + 16);
    __m128i x2 = Load(data + 32);
    __m128i x3 = Load(data + 48);
    data += 64;
    length -= 64;

    const __m128i k512 = Load((const uint8_t*)fold512);
    for (; length >= 64; data += 64, length -= 64) {
        x0 = _mm_xor_si128(Fold(x0, k512), Load(data));
        x1 = _mm_xor_si128(Fold(x1, k512), Load(data + 16));
        x2 = _mm_xor_si128(Fold(x2, k512), Load(data + 32));
        x3 = _mm_xor_si128(Fold(x3, k512), Load(data + 48));
    }

    const __m128i k128 = Load((const uint8_t*)fold128);
    x1 = _mm_xor_si128(x1, Fold(x0, k128));
    x2 = _mm_xor_si128(x2, Fold(x1, k128));
    x3 = _mm_xor_si128(x3, Fold(x2, k128));
    for (; length >= 16; data += 16, length -= 16) x3 = _mm_xor_si128(Fold(x3, k128), Load(data));

    uint8_t last[16];
    _mm_storeu_si128((__m128i*)last, x3);
    return Crc32Slice16(Crc32Slice16(0, last, 16), data, length);
}

#else

bool Crc32ClmulAvailable() { return false; }

uint32_t Crc32Clmul(uint32_t crc, const uint8_t* data, uint32_t length) {
    return Crc32Slice16(crc, data, length);
}

#endif
