// %name% expansion for platforms without ExpandEnvironmentStringsA; it follows that call's
// rules so that one script gives the same values on every platform.
#include "setup/environment.hpp"

#include "foundation/memory.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"

namespace {

constexpr uint32_t VariableSize = 4096;

// Appends length bytes to out at *used, cutting at size - 1.
void Append(char* out, uint32_t size, uint32_t* used, const char* text, uint32_t length) {
    while (length > 0 && *used + 1 < size) {
        out[(*used)++] = *text++;
        length--;
    }
}

}  // namespace

void ExpandEnvironmentPortable(const char* source, char* out, uint32_t size) {
    if (size == 0) return;
    uint32_t used = 0;
    char* name = static_cast<char*>(MemAlloc(VariableSize));
    char* value = static_cast<char*>(MemAlloc(VariableSize));
    const char* p = source;
    while (*p != 0 && used + 1 < size) {
        const char* close = *p == '%' ? StrChr(p + 1, '%') : nullptr;
        if (close == nullptr) {
            Append(out, size, &used, p, 1);
            p++;
            continue;
        }
        uint32_t nameLength = static_cast<uint32_t>(close - p - 1);
        bool found = false;
        if (name != nullptr && value != nullptr && nameLength > 0 && nameLength < VariableSize) {
            MemCopy(name, p + 1, nameLength);
            name[nameLength] = 0;
            found = GetEnvironmentText(name, value, VariableSize);
        }
        if (found) {
            Append(out, size, &used, value, static_cast<uint32_t>(StrLen(value)));
            p = close + 1;
        } else {
            // An unknown name stays as written; its closing percent sign may open the
            // next name, as with the Win32 call.
            Append(out, size, &used, p, nameLength + 1);
            p = close;
        }
    }
    out[used] = 0;
    MemFree(name);
    MemFree(value);
}
