// Win32 half of the name comparison: CompareStringA with the user's locale.
#include <windows.h>

#include "foundation/strings.hpp"

namespace {

const LCID UserDefaultLocale = 0x0400;
const DWORD IgnoreCaseStringSort = NORM_IGNORECASE | SORT_STRINGSORT;  // 0x1001

// Length of s up to n bytes: a string shorter than n is compared up to its terminator,
// never beyond it.
int BoundedLength(const char* s, size_t n) {
    size_t length = 0;
    while (length < n && length < 0x7FFFFFFF && s[length] != 0) length++;
    return static_cast<int>(length);
}

}  // namespace

int CompareNoCase(const char* a, const char* b) {
    // 0 (failure) gives -2; CSTR_LESS_THAN/EQUAL/GREATER_THAN give -1/0/1.
    return CompareStringA(UserDefaultLocale, IgnoreCaseStringSort, a, -1, b, -1) - 2;
}

int CompareNoCaseN(const char* a, const char* b, size_t n) {
    return CompareStringA(UserDefaultLocale, IgnoreCaseStringSort, a, BoundedLength(a, n), b,
                          BoundedLength(b, n)) -
           2;
}
