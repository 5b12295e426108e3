#pragma once
// Optimal parsing (levels 4 and 5): a shortest path over the positions of a segment,
// where every literal and every codable match is an edge priced in bits by the code
// lengths of the previous table set (or of an earlier pass over the same data). Each
// node keeps the recent distances of its best path, so recent-distance codes and the
// repeat of the last match are priced as the stream will code them.

#include <vector>

#include "lz_match_finder.hpp"
#include "lz_tokens.hpp"

struct LzOptimalParams {
    MatchSearchLimits limits;
    uint32_t passes;  // 1: price by `priorTables`; 2: re-parse priced by the first result
};

// Parses buffer positions start..end-1 (all new to the finder) from `state` (not
// changed) and appends the tokens. `priorTables` (404 lengths) may be empty.
void ParseOptimal(LzMatchFinder& finder, uint32_t start, uint32_t end, const LzCodingState& state,
                  const LzOptimalParams& params, const std::vector<uint8_t>& priorTables,
                  std::vector<LzToken>& out);
