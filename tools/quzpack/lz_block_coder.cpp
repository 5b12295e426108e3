/*
 * Turns parsed LZ tokens into the symbols of one block, chooses their low-distance codes, counts
 * them into four alphabets (main, distance, low-distance, repeat length), derives code lengths,
 * and prices or writes the symbols. The calls go in that order: SymbolizeTokens, then
 * AssignLowDistCodes, then CountFrequencies and TableLengthsFor, then CodedBits or WriteSymbols.
 * The four alphabets share one length vector, laid out in the order TableLengthsFor appends them,
 * which the offsets below index.
 */
#include "lz_block_coder.hpp"

#include <stdexcept>

#include "huffman_encoder.hpp"

using namespace lzformat;

namespace {

// A symbol with a main code only: no second code, no extra bits and no low-distance part.
CodedSymbol Plain(uint16_t main) { return CodedSymbol{main, kNoSymbol, 0, 0, kNoLow, 0, 0, 0, 0}; }

// Start of each alphabet in the joined length vector; these must follow the order in which
// TableLengthsFor appends the four parts.
constexpr uint32_t kMainOffset = 0;
constexpr uint32_t kDistOffset = kMainSymbols;
constexpr uint32_t kLowOffset = kMainSymbols + kDistSymbols;
constexpr uint32_t kRepOffset = kMainSymbols + kDistSymbols + kLowDistSymbols;

}  // namespace

CodedSymbol BlockEndSymbol() { return Plain(kEndOfBlock); }

CodedSymbol FilterRecordSymbol(uint32_t index) {
    CodedSymbol symbol = Plain(kFilterRecord);
    // For this symbol directExtra is not distance bits but the index of the record's bytes, which
    // WriteSymbols looks up.
    symbol.directExtra = index;
    return symbol;
}

void SymbolizeTokens(const std::vector<LzToken>& tokens, LzCodingState& state,
                     std::vector<CodedSymbol>& out) {
    for (const LzToken& token : tokens) {
        // A length of 0 marks a literal, whose byte is its main symbol.
        if (token.length == 0) {
            out.push_back(Plain(token.literal));
            continue;
        }
        const MatchCoding coding = ChooseMatchCode(state, token.length, token.distance);
        CodedSymbol symbol = Plain(0);
        switch (coding.code) {
        case MatchCode::RepeatLast:
            symbol.main = kRepeatLast;
            break;
        case MatchCode::Recent: {
            // The length is sent as a slot of the repeat-length alphabet plus extra bits above
            // that slot's base, counted from kMinRecentLength.
            const uint32_t value = token.length - kMinRecentLength;
            const uint32_t slot = LengthSlot(value);
            symbol.main = uint16_t(kFirstRecent + coding.recentIndex);
            symbol.second = uint16_t(slot);
            symbol.lengthBits = kLengthBits[slot];
            symbol.lengthExtra = uint16_t(value - kLengthBase[slot]);
            break;
        }
        case MatchCode::Short: {
            const uint32_t slot = ShortSlot(token.distance);
            symbol.main = uint16_t(kFirstShort + slot);
            symbol.directBits = kShortBits[slot];
            // The distance is sent minus 1 and minus the slot's base, as raw bits.
            symbol.directExtra = token.distance - 1 - kShortBase[slot];
            break;
        }
        case MatchCode::Long: {
            // The decoder adds the adjustment back, so it is taken off the length before the
            // length slot is chosen.
            symbol.adjustment = uint8_t(LengthAdjustment(token.distance));
            const uint32_t value = token.length - kMinLongLength - symbol.adjustment;
            const uint32_t slot = LengthSlot(value);
            symbol.main = uint16_t(kFirstLong + slot);
            symbol.lengthBits = kLengthBits[slot];
            symbol.lengthExtra = uint16_t(value - kLengthBase[slot]);
            const uint32_t distSlot = DistSlot(token.distance);
            const uint32_t bits = kDistSlots.extraBits[distSlot];
            const uint32_t extra = token.distance - 1 - kDistSlots.base[distSlot];
            symbol.second = uint16_t(distSlot);
            // Up to slot 9 all extra bits go out raw; above it the low four bits become a
            // low-distance code, so extra 0x53 gives directExtra 5 and lowValue 3.
            if (distSlot <= 9) {
                symbol.directBits = uint8_t(bits);
                symbol.directExtra = extra;
            } else {
                symbol.directBits = uint8_t(bits - 4);
                symbol.directExtra = extra >> 4;
                symbol.lowValue = uint8_t(extra & 15);
                symbol.low = int8_t(symbol.lowValue);
            }
            break;
        }
        case MatchCode::None:
            throw std::logic_error("LZ parser produced a match no code can carry");
        }
        // Applied after the choice, so the next token is coded against the recent distances and
        // last match this one leaves.
        ApplyMatch(state, coding, token.length, token.distance);
        out.push_back(symbol);
    }
}

void AssignLowDistCodes(std::vector<CodedSymbol>& symbols, int32_t& lastLowDist,
                        int32_t& lowDistRepeat) {
    // The indices are gathered first because starting a repeat needs a look at the next 15 symbols
    // that take a low code, skipping those that do not.
    std::vector<size_t> needing;  // indices of the symbols with a low-distance part
    for (size_t i = 0; i < symbols.size(); ++i)
        if (symbols[i].low != kNoLow) needing.push_back(i);
    for (size_t k = 0; k < needing.size(); ++k) {
        CodedSymbol& symbol = symbols[needing[k]];
        // A running repeat covers this symbol: it gets kLowRepeated, which is neither counted nor
        // written.
        if (lowDistRepeat > 0) {
            // Repeats are only started where the following values were checked.
            if (symbol.lowValue != lastLowDist)
                throw std::logic_error("low-distance repeat over a different value");
            --lowDistRepeat;
            symbol.low = kLowRepeated;
            continue;
        }
        // A repeat starts only when this value and the next 15 all equal lastLowDist; with
        // lastLowDist 7 and sixteen 7s in a row, the first gets code 16 and the other fifteen
        // kLowRepeated.
        bool repeat = symbol.lowValue == lastLowDist && k + 15 < needing.size();
        for (size_t j = 1; repeat && j <= 15; ++j)
            repeat = symbols[needing[k + j]].lowValue == lastLowDist;
        if (repeat) {
            symbol.low = int8_t(kLowDistRepeat);
            lowDistRepeat = 15;
        } else {
            symbol.low = int8_t(symbol.lowValue);
            // Only an explicit code moves lastLowDist; a repeat leaves it as it was.
            lastLowDist = symbol.lowValue;
        }
    }
}

BlockFrequencies CountFrequencies(const std::vector<CodedSymbol>& symbols) {
    BlockFrequencies f{
        std::vector<uint32_t>(kMainSymbols, 0), std::vector<uint32_t>(kDistSymbols, 0),
        std::vector<uint32_t>(kLowDistSymbols, 0), std::vector<uint32_t>(kRepLenSymbols, 0)};
    for (const CodedSymbol& s : symbols) {
        f.main[s.main]++;
        if (s.second != kNoSymbol) {
            // Long matches count their slot in the distance alphabet, recent ones in the
            // repeat-length alphabet.
            if (s.main >= kFirstLong) {
                f.dist[s.second]++;
            } else {
                f.repLen[s.second]++;
            }
        }
        // kNoLow and kLowRepeated are negative, so only codes actually sent are counted.
        if (s.low >= 0) f.lowDist[uint32_t(s.low)]++;
    }
    return f;
}

std::vector<uint8_t> TableLengthsFor(const BlockFrequencies& f) {
    std::vector<uint8_t> lengths;
    lengths.reserve(kTableLengths);
    for (const std::vector<uint32_t>* part : {&f.main, &f.dist, &f.lowDist, &f.repLen}) {
        const std::vector<uint8_t> partLengths = LimitedCodeLengths(*part, kMaxCodeLength);
        lengths.insert(lengths.end(), partLengths.begin(), partLengths.end());
    }
    return lengths;
}

uint64_t CodedBits(const std::vector<CodedSymbol>& symbols, const std::vector<uint8_t>& lengths) {
    uint64_t bits = 0;
    // A length of 0 means the symbol has no code in these tables; the whole count then becomes
    // UINT64_MAX, so tables that cannot carry the block never price lower than a set that can.
    // Extra bits are left out.
    auto add = [&](uint32_t index) {
        if (lengths[index] == 0) return false;
        bits += lengths[index];
        return true;
    };
    for (const CodedSymbol& s : symbols) {
        if (!add(kMainOffset + s.main)) return UINT64_MAX;
        if (s.second != kNoSymbol &&
            !add((s.main >= kFirstLong ? kDistOffset : kRepOffset) + s.second))
            return UINT64_MAX;
        if (s.low >= 0 && !add(kLowOffset + uint32_t(s.low))) return UINT64_MAX;
    }
    return bits;
}

void WriteSymbols(BitWriter& out, const std::vector<CodedSymbol>& symbols,
                  const std::vector<uint8_t>& lengths,
                  const std::vector<std::vector<uint8_t>>* records) {
    // Each alphabet gets its own canonical codes from its slice of the length vector, indexed from
    // 0 within that slice.
    const std::vector<uint32_t> codes =
        CanonicalCodes(std::vector<uint8_t>(lengths.begin(), lengths.begin() + kDistOffset));
    const std::vector<uint32_t> distCodes = CanonicalCodes(
        std::vector<uint8_t>(lengths.begin() + kDistOffset, lengths.begin() + kLowOffset));
    const std::vector<uint32_t> lowCodes = CanonicalCodes(
        std::vector<uint8_t>(lengths.begin() + kLowOffset, lengths.begin() + kRepOffset));
    const std::vector<uint32_t> repCodes =
        CanonicalCodes(std::vector<uint8_t>(lengths.begin() + kRepOffset, lengths.end()));
    for (const CodedSymbol& s : symbols) {
        out.WriteBits(codes[s.main], lengths[kMainOffset + s.main]);
        // Block end and last-match repeat pass through every branch below and write nothing more;
        // a block end's control bits come from the caller.
        if (s.main < kEndOfBlock) continue;  // a literal: the most common case by far
        if (s.main >= kFirstLong) {
            // Long match order: length extra bits, distance code, raw distance bits, then the
            // low-distance code if one is sent.
            out.WriteBits(s.lengthExtra, s.lengthBits);
            out.WriteBits(distCodes[s.second], lengths[kDistOffset + s.second]);
            out.WriteBits(s.directExtra, s.directBits);
            if (s.low >= 0)
                out.WriteBits(lowCodes[uint32_t(s.low)], lengths[kLowOffset + uint32_t(s.low)]);
        } else if (s.main >= kFirstShort) {
            out.WriteBits(s.directExtra, s.directBits);
        } else if (s.main >= kFirstRecent) {
            // The repeat-length code goes before its extra bits.
            out.WriteBits(repCodes[s.second], lengths[kRepOffset + s.second]);
            out.WriteBits(s.lengthExtra, s.lengthBits);
        } else if (s.main == kFilterRecord) {
            if (records == nullptr) throw std::logic_error("filter record without its bytes");
            // at() throws std::out_of_range for an index past the records.
            for (uint8_t b : records->at(s.directExtra)) out.WriteBits(b, 8);
        }
    }
}
