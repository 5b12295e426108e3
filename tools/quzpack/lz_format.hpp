#pragma once
// The LZ stream's alphabets as the encoder sees them (method version 29): which code
// and extra bits carry a length or a distance. The slot tables themselves are the
// module's (one copy for both sides); tests that write streams with the format's own
// numbers guard against a misreading the two would share.

#include <cstdint>

#include "decompression/lz_code_tables.hpp"

namespace lzformat {

constexpr uint32_t kWindowSize = 0x400000;

using ::kDistSymbols;
using ::kLengthCodeSymbols;
using ::kLowDistSymbols;
using ::kMainSymbols;
using ::kRepLenSymbols;
constexpr uint32_t kTableLengths = ::kTableLengthCount;

constexpr uint32_t kEndOfBlock = ::kSymbolEndOfBlock;
constexpr uint32_t kFilterRecord = ::kSymbolFilterRecord;
constexpr uint32_t kRepeatLast = ::kSymbolRepeatLast;
constexpr uint32_t kFirstRecent = ::kSymbolFirstRecent;
constexpr uint32_t kFirstShort = ::kSymbolFirstShort;
constexpr uint32_t kFirstLong = ::kSymbolFirstLong;
using ::kLowDistRepeat;

constexpr uint32_t kMaxCodeLength = 15;

// Long matches: coded length 3..258, lengthened by the decoder at long distances.
// Recent-distance matches: 2..257, never adjusted.
using ::kMinLongLength;
constexpr uint32_t kMaxLongCoded = 258;
using ::kMinRecentLength;
constexpr uint32_t kMaxRecentLength = 257;
constexpr uint32_t kMaxMatch = 260;

using ::LengthAdjustment;

// Length slots for a length value 0..255 (length minus 3, or minus 2 for recent ones).
using ::kLengthBase;
inline constexpr const auto& kLengthBits = ::kLengthExtraBits;

inline uint32_t LengthSlot(uint32_t value) {
    if (value < 8) return value;
    uint32_t slot = 27;
    while (kLengthBase[slot] > value) --slot;
    return slot;
}

// Short matches: distance 1..256 in 8 slots.
inline constexpr const auto& kShortBase = ::kShortDistBase;
inline constexpr const auto& kShortBits = ::kShortDistExtraBits;

inline uint32_t ShortSlot(uint32_t distance) {
    const uint32_t value = distance - 1;
    uint32_t slot = 7;
    while (kShortBase[slot] > value) --slot;
    return slot;
}

// Distance slots: slot bases for values distance - 1, with their extra bits.
using ::kDistSlots;

inline uint32_t DistSlot(uint32_t distance) {
    const uint32_t value = distance - 1;
    if (value < 4) return value;
    // Slots come in pairs per bit count up to 15 bits: slot = 2 * log2(value) + second half.
    if (value < 0x20000) {
        const uint32_t top = 31 - uint32_t(__builtin_clz(value));  // 2..16
        return 2 * top + ((value >> (top - 1)) & 1);
    }
    if (value < 0x100000) return 34 + ((value - 0x20000) >> 16);  // 14 slots of 16 bits
    return 48 + ((value - 0x100000) >> 18);                       // 12 slots of 18 bits
}

}  // namespace lzformat
