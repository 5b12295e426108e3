#pragma once
// Copying a match inside the window, shared by the main loop and the PPMd steps.
//
// Defining rule: for each of `length` bytes in increasing order,
//     window[pos] = window[wrap(pos - distance)]; pos = wrap(pos + 1)
// so a distance below the length repeats the pattern (distance 1 repeats one byte).
//
// Fast path: when the source lies wholly before the destination without wrapping and
// at least 8 bytes back, 8-byte chunks give the same bytes: each chunk reads only bytes
// that are final already. The last chunk is placed to end exactly at the match end
// (overlapping the one before), so nothing past the match is touched. Short matches
// whose source ends before their destination begins take two overlapping 4- or 2-byte
// copies the same way.

#include <cstdint>

#include "decompression/lz_decoder.hpp"

inline void Copy8(uint8_t* dest, const uint8_t* src) { __builtin_memcpy(dest, src, 8); }
inline void Copy4(uint8_t* dest, const uint8_t* src) { __builtin_memcpy(dest, src, 4); }
inline void Copy2(uint8_t* dest, const uint8_t* src) { __builtin_memcpy(dest, src, 2); }

// Returns the new (wrapped) position. pos is wrapped; distance 0..kWindowSize (0 and
// kWindowSize copy each byte onto itself).
inline uint32_t CopyWindowMatch(uint8_t* window, uint32_t pos, uint32_t length, uint32_t distance) {
    if (length >= 8 && distance >= 8 && pos >= distance && pos + length <= kWindowSize) {
        uint8_t* dest = window + pos;
        const uint8_t* src = dest - distance;
        uint32_t done = 0;
        for (; done + 8 <= length; done += 8) Copy8(dest + done, src + done);
        if (done < length) Copy8(dest + length - 8, src + length - 8);
        return (pos + length) & kWindowMask;
    }
    if (pos >= distance && pos + length <= kWindowSize) {
        uint8_t* dest = window + pos;
        const uint8_t* src = dest - distance;
        if (distance >= length && length >= 4) {
            Copy4(dest, src);
            Copy4(dest + length - 4, src + length - 4);
        } else if (distance >= length && length >= 2) {
            Copy2(dest, src);
            Copy2(dest + length - 2, src + length - 2);
        } else {
            for (uint32_t i = 0; i < length; ++i) dest[i] = src[i];
        }
        return (pos + length) & kWindowMask;
    }
    uint32_t src = pos - distance;
    for (uint32_t i = 0; i < length; ++i) {
        window[pos] = window[src & kWindowMask];
        pos = (pos + 1) & kWindowMask;
        ++src;
    }
    return pos;
}
