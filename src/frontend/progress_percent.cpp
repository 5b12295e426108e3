/*
 * Maps a processed position against a total to a whole percentage from 0 to 100; a negative total
 * or position counts as 0.
 */
#include "frontend/progress_percent.hpp"

int32_t ProgressPercent(int64_t total, int64_t done) {
    uint64_t wideTotal = total < 0 ? 0 : static_cast<uint64_t>(total);
    uint64_t wideDone = done < 0 ? 0 : static_cast<uint64_t>(done);
    // Beyond 32 bits, drop low bits from both until the larger fits.
    while ((wideTotal | wideDone) > 0xFFFFFFFFu) {
        wideTotal >>= 1;
        wideDone >>= 1;
    }
    uint32_t t = static_cast<uint32_t>(wideTotal);
    uint32_t d = static_cast<uint32_t>(wideDone);
    // Example: total 2,000,000 and done 1,500,000 become 7812 and 5859, and 585900 / 7812 gives
    // 75.
    if (d > 1000000) {
        t >>= 8;
        d >>= 8;
    }
    if (t == 0) return 0;
    if (d > t) return 100;
    return static_cast<int32_t>(static_cast<uint64_t>(d) * 100 / t);
}
