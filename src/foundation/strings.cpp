// Byte-string, wide-string, memory and multi-byte character operations.
#include "foundation/strings.hpp"

uint8_t LeadByteTable[257];

// ---- byte strings --------------------------------------------------------------------

size_t StrLen(const char* s)
{
    const char* p = s;
    while (*p != 0)
        p++;
    return static_cast<size_t>(p - s);
}

const char* StrChr(const char* s, char c)
{
    if (c == 0)
        return nullptr;
    for (; *s != 0; s++)
        if (*s == c)
            return s;
    return nullptr;
}

const char* StrRChr(const char* s, char c)
{
    const char* found = nullptr;
    if (c == 0)
        return nullptr;
    for (; *s != 0; s++)
        if (*s == c)
            found = s;
    return found;
}

const char* StrPBrk(const char* s, const char* set)
{
    for (; *s != 0; s++)
        if (StrChr(set, *s) != nullptr)
            return s;
    return nullptr;
}

char* StrCopy(char* dest, const char* src)
{
    while ((*dest = *src) != 0) {
        dest++;
        src++;
    }
    return dest;
}

char* StrCopyN(char* dest, const char* src, size_t n)
{
    while (n > 0) {
        n--;
        char c = *src++;
        *dest++ = c;
        if (c == 0)
            break;
    }
    return dest;
}

char* StrCat(char* dest, const char* src)
{
    StrCopy(dest + StrLen(dest), src);
    return dest;
}

char* StrCopyBounded(char* dest, const char* src, size_t destSize)
{
    if (destSize == 0)
        return dest;
    size_t i = 0;
    for (; i + 1 < destSize && src[i] != 0; i++)
        dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

int StrEqual(const char* a, const char* b)
{
    for (;; a++, b++) {
        if (*a != *b)
            return -1;
        if (*a == 0)
            return 0;
    }
}

int StrEqualN(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        if (a[i] != b[i])
            return -1;
        if (a[i] == 0)
            return 0;
    }
    return 0;
}

bool IsDigit(unsigned int c)
{
    return c >= '0' && c <= '9';
}

int ParseDecimal(const char* s)
{
    // Unsigned arithmetic: overflow wraps instead of being undefined.
    unsigned int value = 0;
    for (; IsDigit(static_cast<unsigned char>(*s)); s++)
        value = value * 10 + static_cast<unsigned int>(*s - '0');
    return static_cast<int>(value);
}

bool IsPlainAscii(const char* s)
{
    for (; *s != 0; s++) {
        unsigned char c = static_cast<unsigned char>(*s);
        if (c < 0x20 || c > 0x7F)
            return false;
    }
    return true;
}

// ---- memory ----------------------------------------------------------------------------

void* MemFill(void* dest, int byte, size_t count)
{
    return __builtin_memset(dest, byte, count);
}

void* MemCopy(void* dest, const void* src, size_t count)
{
    return __builtin_memcpy(dest, src, count);
}

void* MemMove(void* dest, const void* src, size_t count)
{
    return __builtin_memmove(dest, src, count);
}

int MemEqual(const void* a, const void* b, size_t count)
{
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < count; i++)
        if (x[i] != y[i])
            return -1;
    return 0;
}

// ---- wide strings ----------------------------------------------------------------------

size_t WideLen(const wchar16* s)
{
    const wchar16* p = s;
    while (*p != 0)
        p++;
    return static_cast<size_t>(p - s);
}

wchar16* WideCopy(wchar16* dest, const wchar16* src)
{
    while ((*dest++ = *src++) != 0) {
    }
    return dest;
}

wchar16* WideCopyN(wchar16* dest, const wchar16* src, size_t n)
{
    // A count of 0 copies nothing: writing one unit anyway could overrun an empty buffer.
    while (n > 0) {
        n--;
        wchar16 c = *src++;
        *dest++ = c;
        if (c == 0)
            break;
    }
    return dest;
}

wchar16* WideCopyBounded(wchar16* dest, const wchar16* src, size_t destSize)
{
    if (destSize == 0)
        return dest;
    size_t i = 0;
    for (; i + 1 < destSize && src[i] != 0; i++)
        dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

wchar16* WideCat(wchar16* dest, const wchar16* src)
{
    WideCopy(dest + WideLen(dest), src);
    return dest;
}

const wchar16* WideChr(const wchar16* s, wchar16 c)
{
    if (c == 0)
        return nullptr;
    for (; *s != 0; s++)
        if (*s == c)
            return s;
    return nullptr;
}

const wchar16* WideRChr(const wchar16* s, wchar16 c)
{
    const wchar16* found = nullptr;
    if (c == 0)
        return nullptr;
    for (; *s != 0; s++)
        if (*s == c)
            found = s;
    return found;
}

const wchar16* WidePBrk(const wchar16* s, const wchar16* set)
{
    for (; *s != 0; s++)
        if (WideChr(set, *s) != nullptr)
            return s;
    return nullptr;
}

int WideParseDecimal(const wchar16* s)
{
    unsigned int value = 0;
    for (; IsDigit(*s); s++)
        value = value * 10 + static_cast<unsigned int>(*s - '0');
    return static_cast<int>(value);
}

bool IsPlainAsciiWide(const wchar16* s)
{
    for (; *s != 0; s++)
        if (*s < 0x20 || *s > 0x7F)
            return false;
    return true;
}

const wchar16* EmptyIfNull(const wchar16* s)
{
    static const wchar16 empty[1] = {0};
    return s != nullptr ? s : empty;
}

// ---- multi-byte characters -------------------------------------------------------------

const char* NextChar(const char* p)
{
    // A lead byte right before the terminator (a cut double-byte character) steps one
    // byte only, so a walk never passes the end of the string.
    if (IsLeadByte(*p) && p[1] != 0)
        return p + 2;
    return p + 1;
}

const char* FindCharMb(const char* s, char c)
{
    if (c == 0)
        return nullptr;
    for (; *s != 0; s = NextChar(s))
        if (*s == c && !IsLeadByte(*s))
            return s;
    return nullptr;
}

const char* FindLastCharMb(const char* s, char c)
{
    const char* found = nullptr;
    if (c == 0)
        return nullptr;
    for (; *s != 0; s = NextChar(s))
        if (*s == c && !IsLeadByte(*s))
            found = s;
    return found;
}
