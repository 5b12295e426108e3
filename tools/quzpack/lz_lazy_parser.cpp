#include "lz_lazy_parser.hpp"

namespace {

constexpr int32_t kLiteralBits = 8;

struct Candidate {
    uint32_t length = 0;
    uint32_t distance = 0;
    int32_t gain = 0;  // bits saved against literals
};

int32_t Gain(const LzCodingState& state, uint32_t length, uint32_t distance) {
    const MatchCoding coding = ChooseMatchCode(state, length, distance);
    if (coding.code == MatchCode::None) return -1;
    return int32_t(length) * kLiteralBits - EstimatedMatchBits(coding, length, distance);
}

// The best match at pos: recent distances first, then what the finder lists.
Candidate Evaluate(LzMatchFinder& finder, uint32_t pos, uint32_t end, const LzCodingState& state,
                   const MatchSearchLimits& limits) {
    using namespace lzformat;
    LzMatch matches[LzMatchFinder::kMaxMatchesPerPosition];
    const uint32_t count = finder.FindMatches(pos, limits, matches);
    Candidate best;
    const uint32_t left = end - pos;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t distance = state.recent[i];
        if (distance == 0 || distance > pos || distance > kWindowSize) continue;
        uint32_t length = finder.MatchLength(pos, distance, left < kMaxMatch ? left : kMaxMatch);
        if (length < 2) continue;
        // The exact last match costs one symbol; a recent one at most 257 bytes.
        if (state.lastLength != 0 && distance == state.lastDistance && length >= state.lastLength) {
            const int32_t gain = Gain(state, state.lastLength, distance);
            if (gain > best.gain) best = Candidate{state.lastLength, distance, gain};
        }
        if (length > kMaxRecentLength) length = kMaxRecentLength;
        const int32_t gain = Gain(state, length, distance);
        if (gain > best.gain) best = Candidate{length, distance, gain};
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = matches[i].length;
        const uint32_t distance = matches[i].distance;
        if (length > left) length = left;
        const uint32_t limit = kMaxLongCoded + LengthAdjustment(distance);
        if (length > limit) length = limit;
        const int32_t gain = Gain(state, length, distance);
        if (gain > best.gain) best = Candidate{length, distance, gain};
    }
    return best;
}

}  // namespace

int32_t EstimatedMatchBits(const MatchCoding& coding, uint32_t length, uint32_t distance) {
    using namespace lzformat;
    switch (coding.code) {
    case MatchCode::RepeatLast:
        return 8;
    case MatchCode::Recent:
        return 9 + 4 + kLengthBits[LengthSlot(length - 2)];
    case MatchCode::Short:
        return 9 + kShortBits[ShortSlot(distance)];
    case MatchCode::Long: {
        const uint32_t slot = DistSlot(distance);
        const uint32_t bits = kDistSlots.extraBits[slot];
        const int32_t distanceBits = slot > 9 ? int32_t(bits) - 4 + 3 : int32_t(bits);
        return 9 + kLengthBits[LengthSlot(length - 3 - LengthAdjustment(distance))] + 5 +
               distanceBits;
    }
    case MatchCode::None:
        break;
    }
    return 1 << 20;
}

void ParseLazy(LzMatchFinder& finder, uint32_t start, uint32_t end, const LzCodingState& initial,
               const LzLazyParams& params, std::vector<LzToken>& out) {
    LzCodingState state = initial;
    const uint8_t* data = finder.Data();
    auto emitLiteral = [&](uint32_t pos) { out.push_back(LzToken{0, 0, data[pos]}); };
    auto emitMatch = [&](const Candidate& match) {
        out.push_back(LzToken{match.length, match.distance, 0});
        ApplyMatch(state, ChooseMatchCode(state, match.length, match.distance), match.length,
                   match.distance);
    };

    // Moves past a match taken at `from`: its later positions enter the search
    // structures (all of them, or none for a long match when insertLimit says so).
    auto skipMatch = [&](uint32_t from, uint32_t length) {
        const uint32_t next = from + length;
        if (length > params.insertLimit) return next;
        for (uint32_t skip = from + 1; skip < next; ++skip) finder.Skip(skip);
        return next;
    };
    MatchSearchLimits shallow = params.limits;
    shallow.chainDepth = shallow.chainDepth / 4 > 0 ? shallow.chainDepth / 4 : 1;
    shallow.rowDepth = shallow.rowDepth / 4 > 0 ? shallow.rowDepth / 4 : 1;

    uint32_t pos = start;
    Candidate pending;  // a match found at pos - 1, waiting for the look at pos
    bool havePending = false;
    while (pos < end) {
        const bool deep = !havePending || pending.length < params.goodLength;
        const Candidate current = Evaluate(finder, pos, end, state, deep ? params.limits : shallow);
        if (havePending) {
            if (current.gain > pending.gain + kLiteralBits / 2) {
                emitLiteral(pos - 1);
                pending = current;
                ++pos;
                continue;
            }
            emitMatch(pending);
            // pos - 1 + 1 (where the match began and the position already looked at).
            pos = skipMatch(pos, pending.length - 1);
            havePending = false;
            continue;
        }
        if (current.gain <= 0) {
            emitLiteral(pos);
            ++pos;
            continue;
        }
        if (!params.lazy || current.length >= params.limits.niceLength ||
            current.length >= params.maxLazy) {
            emitMatch(current);
            pos = skipMatch(pos, current.length);
            continue;
        }
        pending = current;
        havePending = true;
        ++pos;
    }
    // A pending match always has a later position to look at (it is at least 2 bytes
    // long), so none is left over here.
}
