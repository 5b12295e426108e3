// Script values are expanded by the system, exactly as every Win32 program sees them.
#include <windows.h>

#include "setup/environment.hpp"

void ExpandEnvironment(const char* source, char* out, uint32_t size) {
    if (size == 0) return;
    DWORD needed = ExpandEnvironmentStringsA(source, out, size);
    if (needed == 0 || needed > size) {
        // Too long for the buffer (or failed): keep the portable result, cut to fit.
        ExpandEnvironmentPortable(source, out, size);
        return;
    }
    out[size - 1] = 0;
}
