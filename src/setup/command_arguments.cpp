// Command-text splitting with the rules of the Windows C runtime's start-up code.
#include "setup/command_arguments.hpp"

#include "foundation/memory.hpp"
#include "foundation/strings.hpp"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool SplitArguments(const char* text, ArgumentList* list, int32_t reserveFront) {
    list->storage = nullptr;
    list->items = nullptr;
    list->count = 0;
    if (reserveFront < 0) reserveFront = 0;
    size_t length = text != nullptr ? StrLen(text) : 0;
    // An argument takes at least one byte of text (or two for an empty quoted one), so
    // the text's length bounds both the count and the stored bytes.
    size_t maxItems = static_cast<size_t>(reserveFront) + length / 2 + 2;
    list->storage = static_cast<char*>(MemAlloc(length * 2 + 2));
    list->items = static_cast<char**>(MemAlloc(maxItems * sizeof(char*)));
    if (list->storage == nullptr || list->items == nullptr) {
        FreeArguments(list);
        return false;
    }
    for (int32_t i = 0; i < reserveFront; i++) list->items[i] = nullptr;
    list->count = reserveFront;

    char* out = list->storage;
    const char* p = text != nullptr ? text : "";
    for (;;) {
        while (IsBlank(*p)) p++;
        if (*p == 0) break;
        list->items[list->count++] = out;
        bool quoted = false;
        while (*p != 0 && (quoted || !IsBlank(*p))) {
            if (*p == '\\') {
                size_t backslashes = 0;
                while (*p == '\\') {
                    backslashes++;
                    p++;
                }
                if (*p == '"') {
                    for (size_t i = 0; i < backslashes / 2; i++) *out++ = '\\';
                    if (backslashes % 2 == 1) {
                        *out++ = '"';
                        p++;
                    }
                } else {
                    for (size_t i = 0; i < backslashes; i++) *out++ = '\\';
                }
                continue;
            }
            if (*p == '"') {
                if (quoted && p[1] == '"') {
                    *out++ = '"';  // a doubled quote inside quotes is a literal one
                    p += 2;
                    continue;
                }
                quoted = !quoted;
                p++;
                continue;
            }
            *out++ = *p++;
        }
        *out++ = 0;
    }
    list->items[list->count] = nullptr;
    return true;
}

void FreeArguments(ArgumentList* list) {
    MemFree(list->storage);
    MemFree(list->items);
    list->storage = nullptr;
    list->items = nullptr;
    list->count = 0;
}
