#pragma once
// Match search over the encoder's history for the 4 MiB window.
//
// The history is one growing byte buffer: earlier files of a solid stream, then the
// file being encoded. Positions are buffer indices. Searching uses:
//  - the nearest earlier position of each 2-byte value (length-2 matches are coded only
//    at distances up to 256);
//  - the nearest earlier position of each 3-byte hash;
//  - one of two indexes of longer strings (MatchIndex).
// When the buffer grows past a limit, the oldest bytes beyond one window are dropped and
// all positions shift by a multiple of the window size (so chain slots stay valid).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lz_hash_rows.hpp"
#include "large_table.hpp"

struct LzMatch {
    uint32_t length;
    uint32_t distance;
};

struct MatchSearchLimits {
    uint32_t chainDepth;                  // links walked on a hash chain
    uint32_t niceLength;                  // stop searching once a match this long is found
    uint32_t rowDepth = HashRows::kWays;  // candidates looked at in a hash row
};

enum class MatchIndex {
    // Hash chains on 4 bytes, walked from the nearest candidate outwards: every earlier
    // position stays reachable, for the deep searches of the optimal levels.
    Chains,
    // For long histories (whose chains no longer fit the processor's cache): the nearest
    // position of each 4-byte hash, and hash rows (lz_hash_rows.hpp) on 8 bytes: the
    // latest 16 positions per hash, searched without a chain of cache misses. Keying the
    // rows on 8 bytes keeps them for the matches that pay most. Shorter histories keep
    // chains.
    Rows,
};

class LzMatchFinder {
public:
    LzMatchFinder();

    // Forgets all history. `historyHint` is the most history the search will need
    // (the input size of a lone file); smaller hints make smaller tables. Matches are
    // searched at distances up to the hint rounded up to a power of two (at least 64 KiB,
    // at most the window): the fast levels pass a small hint to keep the tables in cache.
    void Reset(uint32_t historyHint = 0x400000, MatchIndex index = MatchIndex::Chains);

    // The index in use: Rows asked for a history under the full window gives Chains.
    MatchIndex Index() const { return index_; }

    // Appends the next file's bytes; may drop history older than the window. Returns
    // the buffer index where the new bytes start.
    uint32_t Append(const uint8_t* data, size_t size);

    const uint8_t* Data() const { return buffer_.data(); }
    uint32_t Size() const { return uint32_t(buffer_.size()); }

    // Lists matches at pos with strictly increasing lengths (each the shortest distance
    // found for its length), valid as codes: length 2 only within 256 bytes, and long
    // enough for the length the decoder adds at far distances. Inserts pos. Positions
    // must be visited (found or skipped) in increasing order; positions left out (inside
    // a long match, at the fast levels) are simply not found later.
    uint32_t FindMatches(uint32_t pos, const MatchSearchLimits& limits, LzMatch* out);

    // Inserts pos without searching.
    void Skip(uint32_t pos);

    // Length of the common run at pos and pos - distance, at most maxLength.
    uint32_t MatchLength(uint32_t pos, uint32_t distance, uint32_t maxLength) const;

    static constexpr uint32_t kMaxMatchesPerPosition = 64;

private:
    void Insert(uint32_t pos);
    // Starts loading the index slot of the position after p (`left` bytes from p on).
    void PrefetchNext(const uint8_t* p, uint32_t left) const;
    void Slide();

    std::vector<uint8_t> buffer_;
    std::vector<uint32_t> head2_;  // by 2-byte value
    std::vector<uint32_t> head3_;  // by 3-byte hash
    MatchIndex index_ = MatchIndex::Chains;
    PositionTable head4_;  // by 4-byte hash: chain heads, or the nearest position
    PositionTable chain_;  // previous position with the same 4-byte hash, by pos & mask
    uint32_t chainMask_;   // chain slots - 1; also the farthest distance searched
    uint32_t hash4Bits_;
    HashRows rows_;  // by 8-byte hash
    uint32_t rowHashBits_ = 0;
};
