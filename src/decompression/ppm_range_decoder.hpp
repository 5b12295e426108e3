#pragma once
// PpmRangeDecoder: the range decoder of PPMd blocks (carry-less, 32-bit), the decoding
// side of the coder contract in ppm_model_coding.hpp. Source supplies the packed bytes:
// uint8_t ReadPackedByte().
//
//     count   = (code - low) / (range /= total)          (or range >>= 14)
//     consume   low += range * lowCount; range *= highCount - lowCount
//     normalise while the top byte of low is settled (low ^ (low + range) < 2^24), or
//               range < 2^15 (range = -low mod 2^15 first): shift in one byte
#include <cstdint>

template <class Source>
struct PpmRangeDecoder {
    Source* source = nullptr;
    uint32_t low = 0;
    uint32_t code = 0;
    uint32_t range = 0;
    uint32_t count = 0;

    void Start(Source* from) {
        source = from;
        low = 0;
        code = 0;
        range = 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i) code = (code << 8) | source->ReadPackedByte();
    }

    bool Begin(uint32_t scale) {
        if (scale == 0) return false;
        range /= scale;
        if (range == 0) return false;
        count = (code - low) / range;
        return count < scale;
    }
    void BeginShift() {
        range >>= 14;
        count = range == 0 ? 0xFFFFFFFFu : (code - low) / range;
    }
    bool Matches(uint32_t cumHigh, uint8_t) const { return count < cumHigh; }
    void Code(uint32_t lowCount, uint32_t highCount) {
        low += range * lowCount;
        range *= highCount - lowCount;
    }
    void Normalize() {
        for (;;) {
            if ((low ^ (low + range)) >= (1u << 24)) {
                if (range >= (1u << 15)) break;
                range = (0u - low) & 0x7FFF;
            }
            code = (code << 8) | source->ReadPackedByte();
            range <<= 8;
            low <<= 8;
        }
    }
};
