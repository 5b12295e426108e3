#pragma once
// Greedy and lazy parsing (levels 1 to 3): at each position take the match that saves
// the most bits by a fixed estimate, optionally deferring it by one byte when the next
// position offers a better one.

#include <vector>

#include "lz_match_finder.hpp"
#include "lz_tokens.hpp"

struct LzLazyParams {
    MatchSearchLimits limits;
    bool lazy;
    // A match at least this long is taken without looking one byte further.
    uint32_t maxLazy = 0xFFFFFFFFu;
    // The look one byte further after a match at least this long searches a quarter as deep.
    uint32_t goodLength = 0xFFFFFFFFu;
    // The positions inside a match longer than this are not entered into the search
    // structures (faster, a little less compression at the fast levels).
    uint32_t insertLimit = 0xFFFFFFFFu;
};

// Parses buffer positions start..end-1 (all must be new to the finder), starting from
// `state` (not changed), and appends the tokens.
void ParseLazy(LzMatchFinder& finder, uint32_t start, uint32_t end, const LzCodingState& state,
               const LzLazyParams& params, std::vector<LzToken>& out);

// Estimated bits of a match coded as `coding`, for parsers without statistics.
int32_t EstimatedMatchBits(const MatchCoding& coding, uint32_t length, uint32_t distance);
