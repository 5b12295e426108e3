#pragma once
// Match search over the encoder's history for the 4 MiB window.
//
// The history is one growing byte buffer: earlier files of a solid stream, then the
// file being encoded. Positions are buffer indices. Searching uses three structures:
//  - the nearest earlier position of each 2-byte value (length-2 matches are coded only
//    at distances up to 256);
//  - the nearest earlier position of each 3-byte hash;
//  - hash chains on 4 bytes, walked from the nearest candidate outwards.
// When the buffer grows past a limit, the oldest bytes beyond one window are dropped and
// all positions shift by a multiple of the window size (so chain slots stay valid).

#include <cstddef>
#include <cstdint>
#include <vector>

// A table of positions the search reads at random: from the platform's large-table
// memory (see packer_platform.hpp), filled with one value.
class PositionTable {
public:
    PositionTable() = default;
    ~PositionTable();
    PositionTable(const PositionTable&) = delete;
    PositionTable& operator=(const PositionTable&) = delete;

    // Throws std::bad_alloc when the memory is not there.
    void Assign(size_t count, uint32_t value);
    uint32_t& operator[](size_t i) { return data_[i]; }
    uint32_t operator[](size_t i) const { return data_[i]; }
    uint32_t* begin() { return data_; }
    uint32_t* end() { return data_ + count_; }

private:
    uint32_t* data_ = nullptr;
    size_t count_ = 0;
};

struct LzMatch {
    uint32_t length;
    uint32_t distance;
};

struct MatchSearchLimits {
    uint32_t chainDepth;  // candidates examined on the 4-byte chain
    uint32_t niceLength;  // stop searching once a match this long is found
};

class LzMatchFinder {
public:
    LzMatchFinder();

    // Forgets all history. `historyHint` is the most history the search will need
    // (the input size of a lone file); smaller hints make smaller tables. Matches are
    // searched at distances up to the hint rounded up to a power of two (at least 64 KiB,
    // at most the window): the fast levels pass a small hint to keep the tables in cache.
    void Reset(uint32_t historyHint = 0x400000);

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
    void Slide();

    std::vector<uint8_t> buffer_;
    std::vector<uint32_t> head2_;  // by 2-byte value
    std::vector<uint32_t> head3_;  // by 3-byte hash
    PositionTable head4_;          // by 4-byte hash
    PositionTable chain_;          // previous position with the same 4-byte hash, by pos & mask
    uint32_t chainMask_;           // chain slots - 1; also the farthest distance searched
    uint32_t hash4Bits_;
};
