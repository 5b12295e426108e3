/*
 * Builds the digits in reverse in a local buffer and copies them back reversed, cut to size - 1
 * bytes. FormatByteAmount divides by 1024 until the value is below 1024 or reaches EiB, then
 * prints one truncated decimal from the last remainder.
 */
#include "foundation/number_text.hpp"

namespace {

// Writes digits of magnitude, grouped, with an optional minus sign.
void WriteGrouped(uint64_t magnitude, bool negative, char separator, char* out, size_t size) {
    if (size == 0) return;
    // 20 digits and 6 separators at most, plus the sign.
    char reversed[32];
    size_t count = 0;
    int digitsInGroup = 0;
    do {
        // A separator goes before every fourth digit: 1234567 with ',' builds "765,432,1", which
        // reads "1,234,567".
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
    // Negating in unsigned 64 bits keeps INT32_MIN exact: -2147483648 gives 2147483648.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value))
                                  : static_cast<uint64_t>(value);
    WriteGrouped(magnitude, negative, separator, out, size);
}

void FormatUnsignedWith(uint64_t value, char separator, char* out, size_t size) {
    WriteGrouped(value, false, separator, out, size);
}

void FormatByteAmount(uint64_t bytes, char* out, size_t size) {
    if (size == 0) return;
    const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    int unit = 0;
    uint64_t whole = bytes;
    uint64_t rest = 0;  // the remainder of the last division, below 1024
    while (whole >= 1024 && unit < 6) {
        rest = whole % 1024;
        whole /= 1024;
        ++unit;
    }
    char digits[NumberTextSize];
    FormatUnsignedWith(whole, 0, digits, sizeof(digits));
    size_t length = 0;
    auto put = [&](char c) {
        // Stops one byte short so the terminator always fits.
        if (length + 1 < size) out[length++] = c;
    };
    for (const char* p = digits; *p != 0; ++p) put(*p);
    if (unit > 0) {
        put('.');
        // 1536 bytes give whole 1, rest 512, and 512 * 10 / 1024 = 5, so "1.5 KiB".
        put(static_cast<char>('0' + rest * 10 / 1024));
    }
    put(' ');
    for (const char* p = units[unit]; *p != 0; ++p) put(*p);
    out[length] = 0;
}
