#pragma once
// The fixed tables of the LZ alphabet: length slots, short-match distances and the 60
// distance slots. All are compile-time constants, so every decoder shares them and
// nothing has to be built at run time.

#include <cstdint>

// The main alphabet: literals 0..255, then these codes.
constexpr uint32_t kSymbolEndOfBlock = 256;
constexpr uint32_t kSymbolFilterRecord = 257;
constexpr uint32_t kSymbolRepeatLast = 258;   // the last match again
constexpr uint32_t kSymbolFirstRecent = 259;  // 259..262: recent distance 0..3
constexpr uint32_t kSymbolFirstShort = 263;   // 263..270: length 2, distance 1..256
constexpr uint32_t kSymbolFirstLong = 271;    // 271..298: length slot 0..27

// The low-distance code that reuses the last low value, for itself and 15 more matches.
constexpr uint32_t kLowDistRepeat = 16;
// Distance slots up to this one take their extra bits directly; later ones code the low
// four bits with the low-distance code.
constexpr uint32_t kLastDirectDistSlot = 9;

// Lengths as coded: long matches 3..258 (slot + 3), recent-distance matches 2..257
// (slot + 2), short matches always 2.
constexpr uint32_t kMinLongLength = 3;
constexpr uint32_t kMinRecentLength = 2;
constexpr uint32_t kShortMatchLength = 2;
// Long matches are one longer from kLongerFrom1 on, and one more from kLongerFrom2 on.
constexpr uint32_t kLongerFrom1 = 0x2000;
constexpr uint32_t kLongerFrom2 = 0x40000;
constexpr uint32_t LengthAdjustment(uint32_t distance) {
    return (distance >= kLongerFrom1 ? 1u : 0u) + (distance >= kLongerFrom2 ? 1u : 0u);
}

// Length slots 0..27 (long matches add 3, repeated-distance matches add 2).
constexpr uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                     24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr uint8_t kLengthExtraBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                          2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// Short matches (codes 263..270): length 2, distance base + 1 + extra bits.
constexpr uint8_t kShortDistBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t kShortDistExtraBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

constexpr uint32_t kDistSlotCount = 60;

struct DistSlotTables {
    uint32_t base[kDistSlotCount];
    uint8_t extraBits[kDistSlotCount];
};

// Slots per number of extra bits: 4 with 0 bits, 2 each with 1..15, 14 with 16, none
// with 17, 12 with 18. Each slot's base is the sum of 2^bits of the slots before it.
constexpr DistSlotTables MakeDistSlotTables() {
    constexpr uint8_t slotsPerBits[19] = {4, 2, 2, 2, 2, 2, 2,  2, 2, 2,
                                          2, 2, 2, 2, 2, 2, 14, 0, 12};
    DistSlotTables tables{};
    uint32_t slot = 0;
    uint32_t base = 0;
    for (uint32_t bits = 0; bits < 19; ++bits) {
        for (uint32_t i = 0; i < slotsPerBits[bits]; ++i) {
            tables.base[slot] = base;
            tables.extraBits[slot] = uint8_t(bits);
            base += 1u << bits;
            ++slot;
        }
    }
    return tables;
}

constexpr DistSlotTables kDistSlots = MakeDistSlotTables();

static_assert(kDistSlots.base[10] == 32 && kDistSlots.extraBits[10] == 4, "slot 10");
static_assert(kDistSlots.base[34] == 131072 && kDistSlots.extraBits[34] == 16, "slot 34");
static_assert(kDistSlots.base[48] == 1048576 && kDistSlots.extraBits[48] == 18, "slot 48");
static_assert(kDistSlots.base[59] + (1u << 18) == 0x400000,
              "the last slot ends at the window size");

// Code lengths of one table set, in stream order, and where each alphabet starts.
constexpr uint32_t kMainSymbols = 299;
constexpr uint32_t kDistSymbols = 60;
constexpr uint32_t kLowDistSymbols = 17;
constexpr uint32_t kRepLenSymbols = 28;
constexpr uint32_t kLengthCodeSymbols = 20;
constexpr uint32_t kTableLengthCount =
    kMainSymbols + kDistSymbols + kLowDistSymbols + kRepLenSymbols;
static_assert(kTableLengthCount == 404, "404 lengths per table set");
