#pragma once
// The latest positions of each hash value, 16 to a row, for the lazy levels' match
// search. A row is one cache line of positions plus 16 bytes of tags (hash bits the row
// index does not use): a search loads the row once and then reads the bytes of only the
// candidates whose tag agrees, independent loads that overlap, where a hash chain waits
// for one cache miss per link.

#include <cstddef>
#include <cstdint>

#include "large_table.hpp"

class HashRows {
public:
    static constexpr uint32_t kWays = 16;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

    // Rows for about `positions` positions (at least one row), all empty.
    void Reset(uint32_t positions);

    // Bits of the hash values the calls below take: row index above, tag in the low 8.
    uint32_t HashBits() const { return rowBits_ + 8; }

    void Prefetch(uint32_t hash) const {
        const size_t base = size_t(hash >> 8) * kWays;
        __builtin_prefetch(&positions_[base]);
        __builtin_prefetch(&tags_[base]);
    }

    void Insert(uint32_t hash, uint32_t pos) {
        const uint32_t row = hash >> 8;
        // Rows fill downwards: from the head upwards the slots run from latest to oldest.
        const uint32_t head = (heads_[row] - 1u) & (kWays - 1);
        heads_[row] = uint8_t(head);
        const size_t slot = size_t(row) * kWays + head;
        positions_[slot] = pos;
        tags_[slot] = uint8_t(hash);
    }

    // Positions stored under `hash` whose tag agrees, latest first, at most `limit`
    // (at most kWays). Tags are hash bits, so some may belong to other values.
    uint32_t Find(uint32_t hash, uint32_t limit, uint32_t* out) const {
        const uint32_t row = hash >> 8;
        const size_t base = size_t(row) * kWays;
        const uint8_t tag = uint8_t(hash);
        const uint8_t* tags = &tags_[base];
        uint32_t agree = 0;
        for (uint32_t i = 0; i < kWays; ++i) agree |= uint32_t(tags[i] == tag) << i;
        // Turn the row so that bit 0 stands for the latest slot.
        const uint32_t head = heads_[row];
        agree = ((agree >> head) | (agree << (kWays - head))) & ((1u << kWays) - 1);
        uint32_t count = 0;
        for (; agree != 0 && count < limit; agree &= agree - 1) {
            const uint32_t slot = (head + uint32_t(__builtin_ctz(agree))) & (kWays - 1);
            const uint32_t pos = positions_[base + slot];
            if (pos != kEmpty) out[count++] = pos;
        }
        return count;
    }

    // Positions move down by `shift`; those below it are forgotten.
    void Rebase(uint32_t shift);

private:
    uint32_t rowBits_ = 0;
    LargeTable<uint32_t> positions_;  // kWays per row
    LargeTable<uint8_t> tags_;        // beside positions_
    LargeTable<uint8_t> heads_;       // per row: the slot of the latest position
};
