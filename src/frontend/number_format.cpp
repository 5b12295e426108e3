/*
 * Formats integers as decimal text with an optional thousands separator. Both entry points reduce
 * the value to a magnitude and a sign, then pass them to one writer that builds the digits in
 * reverse and copies them out.
 */
#include "frontend/number_format.hpp"

namespace {

// Writes digits of magnitude, grouped, with an optional minus sign.
void WriteGrouped(uint64_t magnitude, bool negative, char separator, char* out, size_t size) {
    if (size == 0) return;
    // 20 digits and 6 separators at most, plus the sign.
    char reversed[32];
    size_t count = 0;
    int digitsInGroup = 0;
    do {
        // A separator goes before every fourth digit counted from the right: 1234567 with ','
        // gives 1,234,567. A separator of 0 means no grouping.
        if (digitsInGroup == 3 && separator != 0) {
            reversed[count++] = separator;
            digitsInGroup = 0;
        }
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        ++digitsInGroup;
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) reversed[count++] = '-';
    size_t length = 0;
    while (count > 0 && length + 1 < size) out[length++] = reversed[--count];
    out[length] = 0;
}

}  // namespace

void FormatNumberWith(int32_t value, char separator, char* out, size_t size) {
    bool negative = value < 0;
    // Widening to 64 bits before negating avoids overflow: -2147483648 gives the magnitude
    // 2147483648.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value))
                                  : static_cast<uint64_t>(value);
    WriteGrouped(magnitude, negative, separator, out, size);
}

void FormatUnsignedWith(uint64_t value, char separator, char* out, size_t size) {
    WriteGrouped(value, false, separator, out, size);
}
