// Grouped numbers with the separator of the user's locale (LC_NUMERIC); a locale that
// names none (the C locale) groups with a comma.
#include <clocale>

#include "frontend/number_format.hpp"

void FormatNumber(int32_t value, char* out) {
    const struct lconv* conventions = localeconv();
    char separator = ',';
    if (conventions != nullptr && conventions->thousands_sep != nullptr &&
        conventions->thousands_sep[0] != 0)
        separator = conventions->thousands_sep[0];
    FormatNumberWith(value, separator, out, NumberTextSize);
}
