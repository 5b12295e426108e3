// Grouped numbers with the separator of the user's locale.
#include <windows.h>

#include "frontend/number_format.hpp"
#include "frontend/win32_gui/prompts.hpp"

namespace {
// Set by the first ThousandsSeparator call, so the locale is read once per process; if the lookup
// fails, the comma is kept.
bool separatorKnown = false;
char separator = ',';
}  // namespace

char ThousandsSeparator() {
    if (!separatorKnown) {
        separatorKnown = true;
        char text[8];
        // Only the first byte of the locale's separator text is used.
        if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, text, sizeof(text)) > 0)
            separator = text[0];
    }
    return separator;
}

void FormatNumber(int32_t value, char* out) {
    FormatNumberWith(value, ThousandsSeparator(), out, NumberTextSize);
}
