// The log rules every user interface shares: how LogLine and LogError format their
// text, what counts as an error, when ErrorMessage stays silent. Each interface shows
// the lines through its own LogText and ShowErrorLine.
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "foundation/ui_operations.hpp"

UiState uiState;

void LogLine(const char* format, ...) {
    char text[FormatLimit];
    va_list args;
    va_start(args, format);
    FormatShownListN(text, sizeof(text), format != nullptr ? format : "", args);
    va_end(args);
    LogText(text);
}

void LogError(const char* format, ...) {
    if (format == nullptr) {
        ++uiState.errorCount;
        return;
    }
    if (format[0] == 0) return;
    char text[FormatLimit];
    va_list args;
    va_start(args, format);
    FormatListN(text, sizeof(text), format, args);
    va_end(args);
    ShowErrorLine(text);
    ++uiState.errorCount;
}

void ErrorMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ErrorMessageList(format, args);
    va_end(args);
}

void ErrorMessageList(const char* format, va_list args) {
    if (uiState.cancelState != 0 || format == nullptr || format[0] == 0) return;
    uint32_t saved = LastErrorCode();
    char text[4096];
    FormatShownListN(text, sizeof(text), format, args);
    // The formatted text is handed on as an argument, never as a format: a '%' inside
    // a file name must not be read as a conversion.
    LogError("%s", text);
    SetLastErrorCode(saved);
}
