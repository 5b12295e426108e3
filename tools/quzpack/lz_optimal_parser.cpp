/*
 * Chooses LZ tokens for buffer positions start..end-1 by finding the cheapest path, in estimated
 * bits, through the positions. Each literal and each codable match is an edge in that path.
 * ParseOptimal queries the finder once per position and stores the results in a MatchCache. It
 * then runs ShortestPath over that cache once per pass, pricing each later pass by the tables the
 * previous pass's tokens would get. ShortestPath works segment by segment, keeping the cost,
 * incoming edge and recent-distance state of each node, and emits tokens by walking edges back
 * from the segment end.
 */
#include "lz_optimal_parser.hpp"

#include <algorithm>
#include <cstring>

#include "lz_block_coder.hpp"

using namespace lzformat;

namespace {

// nodes_ has kSegment + kMaxMatch + 1 entries so that a match starting at the last expanded
// position of a segment still has a target node.
constexpr uint32_t kSegment = 4096;  // positions per shortest-path run
// Marks an unreached node and an uncodable match; any real path cost stays below it.
constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kUnusedCodeBits = 14;  // price of a code the prior tables lack

// Estimated bit cost of every symbol in the four alphabets, indexed like the code-length tables.
struct Prices {
    uint32_t main[kMainSymbols];
    uint32_t dist[kDistSymbols];
    uint32_t low[kLowDistSymbols];
    uint32_t rep[kRepLenSymbols];
    // Derived: the price of a length value 0..255 (length minus 3, or minus 2 for
    // recent-distance matches) in each of the two length codings.
    uint32_t longLength[256];
    uint32_t recentLength[256];

    // Must run after main and rep are filled, since both derived arrays read them; each entry is
    // the slot symbol's price plus that slot's extra bits.
    void Derive() {
        for (uint32_t v = 0; v < 256; ++v) {
            const uint32_t slot = LengthSlot(v);
            longLength[v] = main[kFirstLong + slot] + kLengthBits[slot];
            recentLength[v] = rep[slot] + kLengthBits[slot];
        }
    }
};

// Flat guesses for when no usable tables exist: literals (main symbols below 256) 8 bits, other
// main symbols 9, the repeat-last code 7, distances 6, low distances 4, recent lengths 5.
Prices DefaultPrices() {
    Prices p;
    for (uint32_t i = 0; i < kMainSymbols; ++i) p.main[i] = i < 256 ? 8 : 9;
    p.main[kRepeatLast] = 7;
    for (uint32_t& v : p.dist) v = 6;
    for (uint32_t& v : p.low) v = 4;
    for (uint32_t& v : p.rep) v = 5;
    p.Derive();
    return p;
}

// Reads lengths in the order main, dist, low, rep, so `tables` must hold at least the four
// alphabet sizes together; ParseOptimal passes only tables of exactly kTableLengths.
Prices PricesFromTables(const std::vector<uint8_t>& tables) {
    Prices p;
    // A zero length means the symbol is unused in those tables; it still gets a finite price so
    // the parser may pick it.
    auto price = [](uint8_t length) { return length == 0 ? kUnusedCodeBits : uint32_t(length); };
    uint32_t k = 0;
    for (uint32_t& v : p.main) v = price(tables[k++]);
    for (uint32_t& v : p.dist) v = price(tables[k++]);
    for (uint32_t& v : p.low) v = price(tables[k++]);
    for (uint32_t& v : p.rep) v = price(tables[k++]);
    p.Derive();
    return p;
}

// The part of the coding state that a path changes; it decides which code ChooseMatchCode gives to
// later edges.
struct PathState {
    uint32_t recent[4];
    uint32_t lastDistance;
    uint32_t lastLength;
};

// One position relative to the segment start: cheapest cost found, the edge that reached it and
// the state after that edge.
struct Node {
    uint32_t cost;
    uint32_t length;  // of the edge into this node; 0 = literal
    uint32_t distance;
    PathState state;
};

// Prices a match already classified by ChooseMatchCode: repeat-last is one main symbol, recent
// adds a rep length symbol, short adds slot extra bits, long adds length slot, extra bits and the
// distance part.
uint32_t MatchPrice(const Prices& p, const MatchCoding& coding, uint32_t length,
                    uint32_t distance) {
    switch (coding.code) {
    case MatchCode::RepeatLast:
        return p.main[kRepeatLast];
    case MatchCode::Recent: {
        const uint32_t slot = LengthSlot(length - kMinRecentLength);
        return p.main[kFirstRecent + coding.recentIndex] + p.rep[slot] + kLengthBits[slot];
    }
    case MatchCode::Short: {
        const uint32_t slot = ShortSlot(distance);
        return p.main[kFirstShort + slot] + kShortBits[slot];
    }
    case MatchCode::Long: {
        const uint32_t slot = LengthSlot(length - kMinLongLength - LengthAdjustment(distance));
        const uint32_t distSlot = DistSlot(distance);
        const uint32_t bits = kDistSlots.extraBits[distSlot];
        uint32_t price = p.main[kFirstLong + slot] + kLengthBits[slot] + p.dist[distSlot];
        // Slots up to 9 send every extra bit directly; higher slots send all but 4 directly and
        // code the low 4 bits of the offset from the slot base in the low-distance alphabet.
        if (distSlot <= 9) {
            price += bits;
        } else {
            price += bits - 4 + p.low[(distance - 1 - kDistSlots.base[distSlot]) & 15];
        }
        return price;
    }
    case MatchCode::None:
        break;
    }
    return kInfinite;
}

// Price of a long match's distance part (distance code, direct bits, low-distance code).
uint32_t DistancePrice(const Prices& p, uint32_t distance) {
    // Same distance pricing as the Long case of MatchPrice, kept apart so RelaxRange can add it
    // once for a whole range of lengths.
    const uint32_t distSlot = DistSlot(distance);
    const uint32_t bits = kDistSlots.extraBits[distSlot];
    if (distSlot <= 9) return p.dist[distSlot] + bits;
    return p.dist[distSlot] + bits - 4 + p.low[(distance - 1 - kDistSlots.base[distSlot]) & 15];
}

// The matches found at every position of the chunk, kept for the passes.
struct MatchCache {
    std::vector<uint32_t> offsets;  // per position: first index in matches; one extra at the end
    // Visit takes the last match of a position as its longest and uses each match's length as the
    // top of a range.
    std::vector<LzMatch> matches;
};

// Holds references to the finder, cache and prices, which must outlive Run; nodes_ is reused by
// every segment.
class ShortestPath {
public:
    ShortestPath(const LzMatchFinder& finder, const MatchCache& cache, uint32_t start, uint32_t end,
                 uint32_t niceLength, const Prices& prices)
        : finder_(finder),
          cache_(cache),
          start_(start),
          end_(end),
          nice_(niceLength),
          prices_(prices),
          nodes_(kSegment + kMaxMatch + 1) {}

    // Each segment starts at pos with node 0 holding the carried state. Edges may end up to
    // kMaxMatch past the span but never past end_. Only nodes below the span, or below the jump
    // point, are expanded, and the path is traced back from `stop`, so each segment emits tokens
    // covering exactly `stop` positions.
    void Run(const LzCodingState& initial, std::vector<LzToken>& out) {
        PathState state{
            {initial.recent[0], initial.recent[1], initial.recent[2], initial.recent[3]},
            initial.lastDistance,
            initial.lastLength};
        uint32_t pos = start_;
        while (pos < end_) {
            const uint32_t span = std::min(kSegment, end_ - pos);
            const uint32_t limit = std::min(span + kMaxMatch, end_ - pos);
            // Resets every node an edge can reach, including index limit itself, since an edge may
            // end exactly there.
            for (uint32_t i = 0; i <= limit; ++i) nodes_[i].cost = kInfinite;
            nodes_[0].cost = 0;
            nodes_[0].state = state;
            uint32_t stop = span;
            LzToken jump{0, 0, 0};
            for (uint32_t i = 0; i < span; ++i) {
                if (nodes_[i].cost == kInfinite) continue;
                if (Visit(pos, i, limit, jump)) {
                    stop = i;
                    break;
                }
            }
            const size_t first = out.size();
            // Literals step back one position and take their byte from the buffer; matches step
            // back their length. Tokens come out last first and are reversed in place from
            // `first`, leaving earlier segments' tokens untouched.
            for (uint32_t i = stop; i > 0;) {
                const Node& node = nodes_[i];
                if (node.length == 0) {
                    out.push_back(LzToken{0, 0, finder_.Data()[pos + i - 1]});
                    --i;
                } else {
                    out.push_back(LzToken{node.length, node.distance, 0});
                    i -= node.length;
                }
            }
            std::reverse(out.begin() + std::ptrdiff_t(first), out.end());
            // The path's final state carries over. A jump is then applied with the code the stream
            // coder would choose and appended after the traced tokens.
            state = nodes_[stop].state;
            pos += stop;
            if (jump.length != 0) {
                ApplyMatch(state, ChooseMatchCode(state, jump.length, jump.distance), jump.length,
                           jump.distance);
                out.push_back(jump);
                pos += jump.length;
            }
        }
    }

private:
    // Prices one edge by the code ChooseMatchCode picks from the source node's state. It skips
    // edges that end past limit or cannot be coded. The target stores that state moved past the
    // match, so its own edges price recent and repeat codes correctly.
    void Relax(uint32_t from, uint32_t length, uint32_t distance, const PathState& coding,
               uint32_t limit) {
        if (from + length > limit) return;
        const MatchCoding code = ChooseMatchCode(coding, length, distance);
        if (code.code == MatchCode::None) return;
        const uint32_t cost = nodes_[from].cost + MatchPrice(prices_, code, length, distance);
        Node& target = nodes_[from + length];
        // Ties keep the edge relaxed first.
        if (cost >= target.cost) return;
        target.cost = cost;
        target.length = length;
        target.distance = distance;
        target.state = coding;
        ApplyMatch(target.state, code, length, distance);
    }

    // Edges of lengths from..to at one distance whose coding (and so the recent
    // distances after it) is the same for every length; only lastLength differs.
    // `fixed` is the price besides the length, `lengthPrice` indexed by length - `bias`.
    void RelaxRange(uint32_t i, uint32_t from, uint32_t to, uint32_t distance, uint32_t fixed,
                    const uint32_t* lengthPrice, uint32_t bias, const PathState& after) {
        // Assumes i + to <= limit; callers cap `to` by the room left. Each length costs node cost
        // + fixed + lengthPrice[length - bias].
        const uint32_t base = nodes_[i].cost + fixed;
        for (uint32_t length = from; length <= to; ++length) {
            const uint32_t cost = base + lengthPrice[length - bias];
            Node& target = nodes_[i + length];
            if (cost >= target.cost) continue;
            target.cost = cost;
            target.length = length;
            target.distance = distance;
            target.state = after;
            // Set per edge because the repeat-last code compares length as well as distance.
            target.state.lastLength = length;
        }
    }

    // Relaxes every edge out of node i. Returns true (with `jump` set) when a match of
    // at least the nice length starts here: the segment then ends at i and takes it.
    bool Visit(uint32_t base, uint32_t i, uint32_t limit, LzToken& jump) {
        const uint32_t pos = base + i;
        const uint32_t left = end_ - pos;
        const PathState coding = nodes_[i].state;

        // The longest candidates first, to see whether to jump.
        uint32_t bestLength = 0;
        uint32_t bestDistance = 0;
        uint32_t recentLength[4] = {0, 0, 0, 0};
        for (uint32_t j = 0; j < 4; ++j) {
            const uint32_t d = coding.recent[j];
            // Skips empty slots and distances reaching before the buffer start or outside the
            // window; lengths are capped by the recent code's maximum and the bytes left.
            if (d == 0 || d > pos || d > kWindowSize) continue;
            recentLength[j] = finder_.MatchLength(pos, d, std::min(left, kMaxRecentLength));
            if (recentLength[j] > bestLength) {
                bestLength = recentLength[j];
                bestDistance = d;
            }
        }
        // offsets is indexed from start_; entry pos - start_ + 1 exists because of the extra final
        // entry.
        const uint32_t firstMatch = cache_.offsets[pos - start_];
        const uint32_t matchCount = cache_.offsets[pos - start_ + 1] - firstMatch;
        const LzMatch* matches = cache_.matches.data() + firstMatch;
        if (matchCount > 0) {
            const LzMatch& longest = matches[matchCount - 1];
            // Capped by the bytes left and by the longest length a long code carries at this
            // distance.
            const uint32_t length = std::min(
                {longest.length, left, kMaxLongCoded + LengthAdjustment(longest.distance)});
            if (length > bestLength) {
                bestLength = length;
                bestDistance = longest.distance;
            }
        }
        // The jump is taken only if its match is codable from this node's state; otherwise the
        // ordinary edges follow.
        if (bestLength >= nice_ &&
            ChooseMatchCode(coding, bestLength, bestDistance).code != MatchCode::None) {
            jump = LzToken{bestLength, bestDistance, 0};
            return true;
        }

        // Literal.
        const uint32_t literalCost = nodes_[i].cost + prices_.main[finder_.Data()[pos]];
        // Literals leave the coding state as it was, so it is copied unchanged.
        if (literalCost < nodes_[i + 1].cost) {
            nodes_[i + 1].cost = literalCost;
            nodes_[i + 1].length = 0;
            nodes_[i + 1].distance = 0;
            nodes_[i + 1].state = nodes_[i].state;
        }
        // The last match again.
        if (coding.lastLength >= 2 && coding.lastDistance != 0 && coding.lastDistance <= pos &&
            coding.lastLength <= left &&
            finder_.MatchLength(pos, coding.lastDistance, coding.lastLength) == coding.lastLength)
            Relax(i, coding.lastLength, coding.lastDistance, coding, limit);
        // Recent distances at every length (a distance listed twice is coded by its first
        // place, as the stream coder does).
        const uint32_t room = limit - i;
        // Only slots whose match reaches at least 2 bytes give edges.
        for (uint32_t j = 0; j < 4; ++j) {
            if (recentLength[j] < 2) continue;
            bool duplicate = false;
            for (uint32_t k = 0; k < j; ++k) duplicate |= coding.recent[k] == coding.recent[j];
            if (duplicate) continue;
            PathState after = nodes_[i].state;
            const uint32_t distance = coding.recent[j];
            // Moves the chosen distance to the front, shifting the entries before it down one, as
            // ApplyMatch does for a recent code.
            for (uint32_t k = j; k > 0; --k) after.recent[k] = after.recent[k - 1];
            after.recent[0] = distance;
            after.lastDistance = distance;
            RelaxRange(i, 2, std::min(recentLength[j], room), distance,
                       prices_.main[kFirstRecent + j], prices_.recentLength, kMinRecentLength,
                       after);
        }
        // Found matches: each length from just above the previous match's. Lengths a
        // recent distance already covers are skipped (that code is what the stream uses).
        uint32_t previous = 1;
        // Each match covers lengths from one above the highest already covered up to its own
        // capped top. For example, matches of lengths 4 and 9 give lengths 2..4 to the first and
        // 5..9 to the second.
        for (uint32_t k = 0; k < matchCount; ++k) {
            const uint32_t distance = matches[k].distance;
            const uint32_t adjust = LengthAdjustment(distance);
            const uint32_t top = std::min({matches[k].length, left, kMaxLongCoded + adjust, room});
            uint32_t from = previous + 1;
            if (top > previous) previous = top;
            bool recent = false;
            for (uint32_t r = 0; r < 4; ++r) recent |= coding.recent[r] == distance;
            // A distance already in the recent list is coded as recent up to kMaxRecentLength, and
            // the recent loop has already relaxed those lengths.
            if (recent) from = std::max(from, kMaxRecentLength + 1);
            // Length 2 goes through Relax, where ChooseMatchCode allows a short code only for
            // distances up to 256.
            if (from == 2 && top >= 2) {
                Relax(i, 2, distance, coding, limit);  // short match
                from = 3;
            }
            // Long codes start at kMinLongLength plus the distance's adjustment.
            from = std::max(from, kMinLongLength + adjust);
            if (from > top) continue;
            // A long code pushes the distance in front of all four recent entries and drops the
            // last one.
            PathState after = nodes_[i].state;
            after.recent[3] = after.recent[2];
            after.recent[2] = after.recent[1];
            after.recent[1] = after.recent[0];
            after.recent[0] = distance;
            after.lastDistance = distance;
            // The bias matches the value MatchPrice turns into a length slot for Long codes.
            RelaxRange(i, from, top, distance, DistancePrice(prices_, distance), prices_.longLength,
                       kMinLongLength + adjust, after);
        }
        return false;
    }

    const LzMatchFinder& finder_;
    const MatchCache& cache_;
    const uint32_t start_;
    const uint32_t end_;
    const uint32_t nice_;
    const Prices& prices_;
    std::vector<Node> nodes_;
};

}  // namespace

// The finder is walked in order over every position once, in the first loop. Later passes only
// read the cache and call MatchLength. Only the last pass's tokens are appended to `out`.
void ParseOptimal(LzMatchFinder& finder, uint32_t start, uint32_t end, const LzCodingState& state,
                  const LzOptimalParams& params, const std::vector<uint8_t>& priorTables,
                  std::vector<LzToken>& out) {
    MatchCache cache;
    cache.offsets.reserve(end - start + 1);
    LzMatch found[LzMatchFinder::kMaxMatchesPerPosition];
    for (uint32_t pos = start; pos < end;) {
        // Every position gets exactly one offsets entry, skipped ones included, so offsets ends
        // with end - start + 1 entries.
        cache.offsets.push_back(uint32_t(cache.matches.size()));
        const uint32_t count = finder.FindMatches(pos, params.limits, found);
        cache.matches.insert(cache.matches.end(), found, found + count);
        ++pos;
        // A match of the nice length is taken as it is (the parser jumps over it), so
        // the positions it covers need no search of their own.
        if (count > 0 && found[count - 1].length >= params.limits.niceLength) {
            // pos has already moved on by one. For example, a 300-byte match found at 100 skips
            // positions 101..399, clipped at end.
            const uint32_t skipEnd = std::min(end, pos - 1 + found[count - 1].length);
            for (; pos < skipEnd; ++pos) {
                cache.offsets.push_back(uint32_t(cache.matches.size()));
                // Keeps the finder current for these positions without searching them; their cache
                // entries hold no matches.
                finder.Skip(pos);
            }
        }
    }
    cache.offsets.push_back(uint32_t(cache.matches.size()));

    Prices prices =
        priorTables.size() == kTableLengths ? PricesFromTables(priorTables) : DefaultPrices();
    // A passes value of 0 or 1 both give a single pass, since the test is pass >= passes.
    for (uint32_t pass = 1;; ++pass) {
        std::vector<LzToken> tokens;
        ShortestPath(finder, cache, start, end, params.limits.niceLength, prices)
            .Run(state, tokens);
        if (pass >= params.passes) {
            out.insert(out.end(), tokens.begin(), tokens.end());
            return;
        }
        // Price the next pass by the tables this parse would get.
        LzCodingState scratch = state;
        std::vector<CodedSymbol> symbols;
        SymbolizeTokens(tokens, scratch, symbols);
        // The low-distance state starts at zero, as it does after LZ tables; the block end symbol
        // is added so its frequency counts too.
        int32_t lastLow = 0;
        int32_t repeat = 0;
        AssignLowDistCodes(symbols, lastLow, repeat);
        symbols.push_back(BlockEndSymbol());
        prices = PricesFromTables(TableLengthsFor(CountFrequencies(symbols)));
    }
}
