#pragma once
// Numbers as the replace prompt shows file sizes: decimal digits in groups of three,
// separated by the user's thousands separator.

#include <cstddef>
#include <cstdint>

#include "foundation/number_text.hpp"

// value (a signed 32-bit number) into out (NumberTextSize bytes), grouped with the user's
// thousands separator. Platform half: the separator comes from the user's locale.
void FormatNumber(int32_t value, char* out);
