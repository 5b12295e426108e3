#pragma once
// The LZ stream's alphabets as the encoder sees them (method version 29): which code
// and extra bits carry a length or a distance. Kept apart from the module's decoder
// tables on purpose, so the round-trip tests check one against the other.

#include <cstdint>

namespace lzformat {

constexpr uint32_t kWindowSize = 0x400000;

constexpr uint32_t kMainSymbols = 299;
constexpr uint32_t kDistSymbols = 60;
constexpr uint32_t kLowDistSymbols = 17;
constexpr uint32_t kRepLenSymbols = 28;
constexpr uint32_t kLengthCodeSymbols = 20;
constexpr uint32_t kTableLengths = kMainSymbols + kDistSymbols + kLowDistSymbols + kRepLenSymbols;

constexpr uint32_t kEndOfBlock = 256;
constexpr uint32_t kFilterRecord = 257;
constexpr uint32_t kRepeatLast = 258;
constexpr uint32_t kFirstRecent = 259;  // 259..262: recent distance 0..3
constexpr uint32_t kFirstShort = 263;   // 263..270: length 2, distance 1..256
constexpr uint32_t kFirstLong = 271;    // 271..298: length slot 0..27
constexpr uint32_t kLowDistRepeat = 16; // low-distance code: reuse the last value 16 times

constexpr uint32_t kMaxCodeLength = 15;

// Long matches: coded length 3..258; the decoder adds 1 at distance >= 0x2000 and one
// more at >= 0x40000. Recent-distance matches: 2..257, never adjusted.
constexpr uint32_t kMinLongLength = 3;
constexpr uint32_t kMaxLongCoded = 258;
constexpr uint32_t kMinRecentLength = 2;
constexpr uint32_t kMaxRecentLength = 257;
constexpr uint32_t kMaxMatch = 260;

inline uint32_t LengthAdjustment(uint32_t distance) {
    return (distance >= 0x2000 ? 1u : 0u) + (distance >= 0x40000 ? 1u : 0u);
}

// Length slots for a length value 0..255 (length minus 3, or minus 2 for recent ones).
constexpr uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20,
                                     24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                     2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

inline uint32_t LengthSlot(uint32_t value) {
    if (value < 8) return value;
    uint32_t slot = 27;
    while (kLengthBase[slot] > value) --slot;
    return slot;
}

// Short matches: distance 1..256 in 8 slots.
constexpr uint16_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

inline uint32_t ShortSlot(uint32_t distance) {
    const uint32_t value = distance - 1;
    uint32_t slot = 7;
    while (kShortBase[slot] > value) --slot;
    return slot;
}

// Distance slots: slot bases for values distance - 1, with their extra bits.
struct DistSlots {
    uint32_t base[kDistSymbols];
    uint8_t bits[kDistSymbols];
};

constexpr DistSlots MakeDistSlots() {
    constexpr uint8_t perBits[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};
    DistSlots slots{};
    uint32_t slot = 0;
    uint32_t base = 0;
    for (uint32_t bits = 0; bits < 19; ++bits)
        for (uint32_t i = 0; i < perBits[bits]; ++i) {
            slots.base[slot] = base;
            slots.bits[slot] = uint8_t(bits);
            base += 1u << bits;
            ++slot;
        }
    return slots;
}

constexpr DistSlots kDistSlots = MakeDistSlots();

inline uint32_t DistSlot(uint32_t distance) {
    const uint32_t value = distance - 1;
    if (value < 4) return value;
    // Slots come in pairs per bit count up to 15 bits: slot = 2 * log2(value) + second half.
    if (value < 0x20000) {
        const uint32_t top = 31 - uint32_t(__builtin_clz(value));  // 2..16
        return 2 * top + ((value >> (top - 1)) & 1);
    }
    if (value < 0x100000) return 34 + ((value - 0x20000) >> 16);  // 14 slots of 16 bits
    return 48 + ((value - 0x100000) >> 18);                         // 12 slots of 18 bits
}

}  // namespace lzformat
