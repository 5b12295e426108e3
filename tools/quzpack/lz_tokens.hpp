#pragma once
// What the LZ parsers produce and what a stream carries from symbol to symbol.

#include <cstdint>
#include <vector>

#include "lz_format.hpp"

// A literal (length 0, the byte in `literal`) or a match of `length` bytes at `distance`.
struct LzToken {
    uint32_t length;
    uint32_t distance;
    uint8_t literal;
};

// The decoder state the encoder has to mirror exactly, carried across the files of a
// solid stream.
struct LzCodingState {
    uint32_t recent[4] = {0, 0, 0, 0};  // most recent distance first
    uint32_t lastDistance = 0;          // the match code 258 repeats
    uint32_t lastLength = 0;
    int32_t lastLowDist = 0;  // low-distance code state (reset by LZ tables)
    int32_t lowDistRepeat = 0;
    std::vector<uint8_t> prevLengths =
        std::vector<uint8_t>(lzformat::kTableLengths, 0);  // delta base
    bool haveTables = false;  // the next file may start in the current tables
};

// How a match is coded given the current state: the cheapest code that can carry it.
enum class MatchCode { RepeatLast, Recent, Short, Long, None };

struct MatchCoding {
    MatchCode code;
    uint32_t recentIndex;  // for Recent
};

// `State` is LzCodingState or any type with the same recent, lastDistance and lastLength.
template <class State>
inline MatchCoding ChooseMatchCode(const State& state, uint32_t length, uint32_t distance) {
    using namespace lzformat;
    if (state.lastLength != 0 && length == state.lastLength && distance == state.lastDistance)
        return {MatchCode::RepeatLast, 0};
    if (length >= kMinRecentLength && length <= kMaxRecentLength)
        for (uint32_t i = 0; i < 4; ++i)
            if (state.recent[i] == distance) return {MatchCode::Recent, i};
    if (length == 2) return {distance <= 256 ? MatchCode::Short : MatchCode::None, 0};
    const uint32_t adjust = LengthAdjustment(distance);
    if (length >= kMinLongLength + adjust && length <= kMaxLongCoded + adjust)
        return {MatchCode::Long, 0};
    return {MatchCode::None, 0};
}

// Moves the state past one match coded as `coding` (literals change nothing).
template <class State>
inline void ApplyMatch(State& state, const MatchCoding& coding, uint32_t length,
                       uint32_t distance) {
    switch (coding.code) {
    case MatchCode::RepeatLast:
        return;
    case MatchCode::Recent:
        for (uint32_t i = coding.recentIndex; i > 0; --i) state.recent[i] = state.recent[i - 1];
        state.recent[0] = distance;
        break;
    case MatchCode::Short:
    case MatchCode::Long:
        state.recent[3] = state.recent[2];
        state.recent[2] = state.recent[1];
        state.recent[1] = state.recent[0];
        state.recent[0] = distance;
        break;
    case MatchCode::None:
        return;
    }
    state.lastDistance = distance;
    state.lastLength = length;
}
