/*
 * Turns a module name, or its UTF-16 form when UseWideName allows, into the UTF-8 path with
 * slashes that the POSIX calls take, and turns system paths back into backslash form.
 */
#include "foundation/posix/system_path.hpp"

#include "foundation/code_pages.hpp"
#include "foundation/platform.hpp"

bool UseWideName(const wchar16* wideName) {
    return NtMajorVersion() != 0 && wideName != nullptr && wideName[0] != 0;
}

bool SystemPath(const char* name, const wchar16* wideName, bool useWide, char* out) {
    out[0] = 0;
    if (useWide) {
        if (!WideToUtf8(wideName, out, kSystemPathSize)) {
            out[0] = 0;
            return false;
        }
    } else {
        // A narrow name of kSystemPathSize bytes or more fails, and out stays empty.
        if (name == nullptr || StrLen(name) >= kSystemPathSize) return false;
        StrCopy(out, name);
    }
    for (char* p = out; *p != 0; ++p)
        if (*p == '\\') *p = '/';
    return true;
}

void ToModuleSeparators(char* path) {
    for (char* p = path; *p != 0; ++p)
        if (*p == '/') *p = '\\';
}
