#pragma once
// The share of the archive processed, as the progress bar shows it (range 0 to 100).

#include <cstdint>

// 0 when total is 0, 100 when done exceeds total, otherwise done * 100 / total truncated.
// Positions above 1,000,000 are first shifted right by 8 bits (both values), so that the
// product stays within 32 bits; values of 4 GiB and more are shifted until they fit in
// 32 bits, so the bar follows large archives too.
int32_t ProgressPercent(int64_t total, int64_t done);
