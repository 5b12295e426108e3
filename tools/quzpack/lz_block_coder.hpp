#pragma once
// Turning parsed tokens into the symbols of one LZ block and writing them.
//
// Per symbol, in stream order:
//   literal        main code (0..255)
//   long match     main 271 + length slot, length extra bits, distance slot (distance
//                  code), then: slot <= 9: all extra bits; slot > 9: the extra bits
//                  above the low four, then the low four as a low-distance code (or
//                  nothing while a low-distance repeat runs)
//   short match    main 263 + slot, extra bits
//   recent         main 259 + index, repeat-length slot (its own code), extra bits
//   last match     main 258
//   block end      main 256, then control bits

#include <cstdint>
#include <vector>

#include "bit_writer.hpp"
#include "lz_tokens.hpp"

struct CodedSymbol {
    uint16_t main;
    uint16_t second;     // distance slot (long) or repeat-length slot (recent); kNoSymbol otherwise
    uint8_t lengthBits;  // extra bits of the length (long, recent)
    uint8_t directBits;  // distance bits sent as they are (long, short)
    int8_t low;          // low-distance code 0..16; kNoLow none; kLowRepeated: the repeat covers it
    uint8_t lowValue;    // the low four distance bits a long match with slot > 9 needs
    uint8_t adjustment;  // bytes the decoder adds to a long match's length (0..2)
    uint16_t lengthExtra;
    uint32_t directExtra;
};

constexpr uint16_t kNoSymbol = 0xFFFF;
constexpr int8_t kNoLow = -1;
constexpr int8_t kLowRepeated = -2;

// Codes the tokens, moving `state` past them (recent distances, the last match).
void SymbolizeTokens(const std::vector<LzToken>& tokens, LzCodingState& state,
                     std::vector<CodedSymbol>& out);

// Chooses low-distance codes, moving the low-distance state. The repeat code (16) is
// used where the next 15 matches that need a low code all have the last value again;
// a repeat never runs past the end of `symbols`.
void AssignLowDistCodes(std::vector<CodedSymbol>& symbols, int32_t& lastLowDist,
                        int32_t& lowDistRepeat);

// The block-end symbol; its control bits are written by the caller.
CodedSymbol BlockEndSymbol();

struct BlockFrequencies {
    std::vector<uint32_t> main, dist, lowDist, repLen;
};

BlockFrequencies CountFrequencies(const std::vector<CodedSymbol>& symbols);

// The 404 lengths for these frequencies, each code at most 15 bits.
std::vector<uint8_t> TableLengthsFor(const BlockFrequencies& frequencies);

// Code bits the symbols take with these table lengths (extra bits left out); a symbol
// without a code makes it UINT64_MAX.
uint64_t CodedBits(const std::vector<CodedSymbol>& symbols, const std::vector<uint8_t>& lengths);

// Writes the symbols with the canonical codes of these table lengths.
// Filter records (main symbol 257) carry the index of their bytes in `records` in
// directExtra; the bytes follow the symbol, 8 bits each.
void WriteSymbols(BitWriter& out, const std::vector<CodedSymbol>& symbols,
                  const std::vector<uint8_t>& lengths,
                  const std::vector<std::vector<uint8_t>>* records = nullptr);

// The symbol of a filter record whose bytes are records[index].
CodedSymbol FilterRecordSymbol(uint32_t index);
