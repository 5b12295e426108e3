// Byte-string, wide-string, memory and multi-byte character operations.
#include "foundation/strings.hpp"

// Zero-initialised as a global, so until the table is filled IsLeadByte is false for every byte
// and NextChar, FindCharMb and FindLastCharMb behave byte by byte.
uint8_t LeadByteTable[257];

// The byte and wide operations that differ only in their unit share these bodies; each
// is instantiated for char and wchar16.
namespace {

// A unit's value as a number: bytes above 0x7F count as 0x80..0xFF, not negative.
unsigned int UnitValue(char c) { return static_cast<unsigned char>(c); }
// wchar16 is already unsigned, so units 0x0000..0xFFFF come back unchanged.
unsigned int UnitValue(wchar16 c) { return c; }

template <typename Unit>
size_t LengthOf(const Unit* s) {
    const Unit* p = s;
    while (*p != 0) p++;
    // Counts units before the terminator: "ab" gives 2, an empty string 0.
    return static_cast<size_t>(p - s);
}

template <typename Unit>
const Unit* FirstOf(const Unit* s, Unit c) {
    // A zero unit gives null, not the terminator's position, so no caller gets the end of the
    // string from this search.
    if (c == 0) return nullptr;
    for (; *s != 0; s++)
        if (*s == c) return s;
    return nullptr;
}

template <typename Unit>
const Unit* LastOf(const Unit* s, Unit c) {
    const Unit* found = nullptr;
    if (c == 0) return nullptr;
    // The scan always runs to the terminator, overwriting found at each match: for "a/b/c" and '/'
    // the result is the unit at index 3.
    for (; *s != 0; s++)
        if (*s == c) found = s;
    return found;
}

template <typename Unit>
const Unit* FirstOfSet(const Unit* s, const Unit* set) {
    for (; *s != 0; s++)
        if (FirstOf(set, *s) != nullptr) return s;
    return nullptr;
}

template <typename Unit>
Unit* CopyAtMost(Unit* dest, const Unit* src, size_t n) {
    // A count of 0 copies nothing: writing one unit anyway could overrun an empty buffer.
    while (n > 0) {
        n--;
        Unit c = *src++;
        *dest++ = c;
        // The terminator is written before the loop stops: with "ab" and n = 5 it writes 'a', 'b',
        // 0 and returns dest + 3; with n = 2 it writes 'a', 'b' with no terminator and returns
        // dest + 2.
        if (c == 0) break;
    }
    return dest;
}

template <typename Unit>
Unit* CopyBounded(Unit* dest, const Unit* src, size_t destSize) {
    // With no room at all nothing is written, not even a terminator.
    if (destSize == 0) return dest;
    size_t i = 0;
    // i stops at destSize - 1 at most, so the terminator written next is still inside the buffer:
    // "hello" into 4 units gives "hel".
    for (; i + 1 < destSize && src[i] != 0; i++) dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

template <typename Unit>
int DecimalValue(const Unit* s) {
    // Unsigned arithmetic: overflow wraps instead of being undefined.
    unsigned int value = 0;
    // Stops at the first non-digit: "42x" gives 4 * 10 + 2 = 42, and "x" gives 0. Wide units above
    // 0xFF are never digits.
    for (; IsDigit(UnitValue(*s)); s++) value = value * 10 + (UnitValue(*s) - '0');
    return static_cast<int>(value);
}

template <typename Unit>
bool AllPlainAscii(const Unit* s) {
    for (; *s != 0; s++)
        if (UnitValue(*s) < 0x20 || UnitValue(*s) > 0x7F) return false;
    return true;
}

}  // namespace

// ---- byte strings --------------------------------------------------------------------

size_t StrLen(const char* s) { return LengthOf(s); }

const char* StrChr(const char* s, char c) { return FirstOf(s, c); }

const char* StrRChr(const char* s, char c) { return LastOf(s, c); }

const char* StrPBrk(const char* s, const char* set) { return FirstOfSet(s, set); }

char* StrCopy(char* dest, const char* src) {
    // The terminator is copied by the same assignment that ends the loop, and dest is left on it.
    while ((*dest = *src) != 0) {
        dest++;
        src++;
    }
    return dest;
}

char* StrCopyN(char* dest, const char* src, size_t n) { return CopyAtMost(dest, src, n); }

char* StrCat(char* dest, const char* src) {
    // src is written over dest's terminator; dest must have room for both strings and the final
    // terminator.
    StrCopy(dest + StrLen(dest), src);
    return dest;
}

char* StrCopyBounded(char* dest, const char* src, size_t destSize) {
    return CopyBounded(dest, src, destSize);
}

bool StrEqual(const char* a, const char* b) {
    for (;; a++, b++) {
        // Bytes are compared before the terminator test, so strings of different lengths differ at
        // the shorter one's terminator.
        if (*a != *b) return false;
        if (*a == 0) return true;
    }
}

bool StrEqualN(const char* a, const char* b, size_t n) {
    // n = 0 gives true; "abc" and "abd" with n = 2 give true.
    for (size_t i = 0; i < n; i++) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

bool IsDigit(unsigned int c) { return c >= '0' && c <= '9'; }

int ParseDecimal(const char* s) { return DecimalValue(s); }

bool IsPlainAscii(const char* s) { return AllPlainAscii(s); }

// ---- memory ----------------------------------------------------------------------------

void* MemFill(void* dest, int byte, size_t count) { return __builtin_memset(dest, byte, count); }

void* MemCopy(void* dest, const void* src, size_t count) {
    return __builtin_memcpy(dest, src, count);
}

void* MemMove(void* dest, const void* src, size_t count) {
    return __builtin_memmove(dest, src, count);
}

bool MemEqual(const void* a, const void* b, size_t count) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    // Compared as unsigned bytes; a count of 0 gives true.
    for (size_t i = 0; i < count; i++)
        if (x[i] != y[i]) return false;
    return true;
}

// ---- wide strings ----------------------------------------------------------------------

size_t WideLen(const wchar16* s) { return LengthOf(s); }

wchar16* WideCopy(wchar16* dest, const wchar16* src) {
    // The post-increments leave dest one past the written terminator, whereas StrCopy stops on it.
    while ((*dest++ = *src++) != 0) {
    }
    return dest;
}

wchar16* WideCopyN(wchar16* dest, const wchar16* src, size_t n) { return CopyAtMost(dest, src, n); }

wchar16* WideCopyBounded(wchar16* dest, const wchar16* src, size_t destSize) {
    return CopyBounded(dest, src, destSize);
}

wchar16* WideCat(wchar16* dest, const wchar16* src) {
    WideCopy(dest + WideLen(dest), src);
    return dest;
}

const wchar16* WideChr(const wchar16* s, wchar16 c) { return FirstOf(s, c); }

const wchar16* WideRChr(const wchar16* s, wchar16 c) { return LastOf(s, c); }

const wchar16* WidePBrk(const wchar16* s, const wchar16* set) { return FirstOfSet(s, set); }

int WideParseDecimal(const wchar16* s) { return DecimalValue(s); }

bool IsPlainAsciiWide(const wchar16* s) { return AllPlainAscii(s); }

const wchar16* EmptyIfNull(const wchar16* s) {
    // Static storage, so the returned pointer stays valid for the whole program.
    static const wchar16 empty[1] = {0};
    return s != nullptr ? s : empty;
}

// ---- multi-byte characters -------------------------------------------------------------

const char* NextChar(const char* p) {
    // A lead byte right before the terminator (a cut double-byte character) steps one
    // byte only, so a walk never passes the end of the string.
    if (IsLeadByte(*p) && p[1] != 0) return p + 2;
    return p + 1;
}

const char* FindCharMb(const char* s, char c) {
    if (c == 0) return nullptr;
    // Stepping by whole characters means a trail byte equal to c is never examined, and the
    // lead-byte test keeps a c that is itself a lead byte from matching.
    for (; *s != 0; s = NextChar(s))
        if (*s == c && !IsLeadByte(*s)) return s;
    return nullptr;
}

const char* FindLastCharMb(const char* s, char c) {
    const char* found = nullptr;
    if (c == 0) return nullptr;
    // Same walk as FindCharMb, but it keeps going and remembers the last match.
    for (; *s != 0; s = NextChar(s))
        if (*s == c && !IsLeadByte(*s)) found = s;
    return found;
}
