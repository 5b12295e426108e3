// POSIX half of the code-page seam: narrow text is UTF-8 and the OEM code page is a
// fixed CP437 table. UTF-8 is not a double-byte code page, so LeadByteTable stays zero.
#include "foundation/code_pages.hpp"
#include "foundation/posix/unicode_case.hpp"

namespace {

// Unicode values of the CP437 bytes 0x80..0xFF (0x00..0x7F are ASCII).
const uint16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

uint32_t OemCodePoint(char c)
{
    unsigned char b = static_cast<unsigned char>(c);
    return b < 0x80 ? b : Cp437High[b - 0x80];
}

// The CP437 byte of a code point, or -1 when CP437 lacks it.
int OemByteOf(uint32_t codePoint)
{
    if (codePoint < 0x80)
        return static_cast<int>(codePoint);
    for (int i = 0; i < 128; i++)
        if (Cp437High[i] == codePoint)
            return 0x80 + i;
    return -1;
}

size_t Utf8LengthOf(uint32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// How many of the srcLength OEM bytes fit wholly into room narrow bytes, and their length.
size_t OemBytesThatFit(const char* src, size_t srcLength, size_t room, size_t* narrowLength)
{
    size_t count = 0;
    size_t length = 0;
    for (; count < srcLength; count++) {
        size_t next = Utf8LengthOf(OemCodePoint(src[count]));
        if (length + next > room)
            break;
        length += next;
    }
    *narrowLength = length;
    return count;
}

// Writes from the back: each OEM byte takes at least one narrow byte, so when dest is
// src every byte is read before its position can be overwritten.
void WriteOemAsNarrowBackwards(const char* src, size_t count, char* dest, size_t narrowLength)
{
    size_t out = narrowLength;
    for (size_t i = count; i-- > 0;) {
        char bytes[4];
        size_t length = EncodeUtf8Char(OemCodePoint(src[i]), bytes);
        out -= length;
        for (size_t k = 0; k < length; k++)
            dest[out + k] = bytes[k];
    }
}

}  // namespace

void InitLeadByteTable()
{
    MemFill(LeadByteTable, 0, sizeof(LeadByteTable));
}

bool WideToNarrow(const wchar16* src, char* dest, size_t destSize)
{
    if (destSize == 0)
        return false;
    if (WideToUtf8(src, dest, destSize))
        return true;
    dest[0] = 0;
    return false;
}

bool NarrowToWide(const char* src, wchar16* dest, size_t destSize)
{
    if (destSize == 0)
        return false;
    if (Utf8ToWideReplacing(src, dest, destSize))
        return true;
    dest[0] = 0;
    return false;
}

void OemToAnsi(const char* src, char* dest, size_t destSize)
{
    if (destSize == 0)
        return;
    size_t narrowLength;
    size_t count = OemBytesThatFit(src, StrLen(src), destSize - 1, &narrowLength);
    WriteOemAsNarrowBackwards(src, count, dest, narrowLength);
    dest[narrowLength] = 0;
}

size_t OemToAnsiBuffer(const char* src, size_t srcLength, char* dest, size_t destSize)
{
    size_t narrowLength;
    size_t count = OemBytesThatFit(src, srcLength, destSize, &narrowLength);
    WriteOemAsNarrowBackwards(src, count, dest, narrowLength);
    return narrowLength;
}

void AnsiToOem(const char* src, char* dest, size_t destSize)
{
    if (destSize == 0)
        return;
    // Every character gives one OEM byte from at least one UTF-8 byte, so writing
    // forwards never overtakes reading when dest is src.
    size_t out = 0;
    const char* s = src;
    while (out + 1 < destSize) {
        uint32_t codePoint;
        size_t used = DecodeUtf8Char(s, static_cast<size_t>(-1), &codePoint);
        if (used == 0)
            break;
        int oem = OemByteOf(codePoint);
        dest[out++] = oem < 0 ? '?' : static_cast<char>(oem);
        s += used;
    }
    dest[out] = 0;
}

char UpperOemChar(char c)
{
    int upper = OemByteOf(UpperCaseOf(OemCodePoint(c)));
    return upper < 0 ? c : static_cast<char>(upper);
}

char UpperAnsiChar(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}
