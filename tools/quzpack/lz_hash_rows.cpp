/*
 * Sizes the hash rows for an expected history, and shifts their stored positions down when old
 * history is dropped.
 */
#include "lz_hash_rows.hpp"

void HashRows::Reset(uint32_t positions) {
    // Picks the fewest rows, a power of two up to 2^24, whose 16 slots each cover `positions`; for
    // example, 100 positions gives 8 rows.
    rowBits_ = 0;
    while ((size_t(kWays) << rowBits_) < positions && rowBits_ < 24) ++rowBits_;
    const size_t slots = size_t(kWays) << rowBits_;
    positions_.Assign(slots, kEmpty);
    tags_.Assign(slots, 0);
    heads_.Assign(size_t(1) << rowBits_, 0);
}

void HashRows::Rebase(uint32_t shift) {
    for (uint32_t& pos : positions_) pos = (pos == kEmpty || pos < shift) ? kEmpty : pos - shift;
}
