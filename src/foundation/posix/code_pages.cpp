// POSIX half of the code-page seam: narrow text is UTF-8 and the OEM code page is a
// fixed CP437 table. UTF-8 is not a double-byte code page, so LeadByteTable stays zero.
#include "foundation/code_pages.hpp"
#include "foundation/cp437.hpp"
#include "foundation/posix/unicode_case.hpp"

namespace {

uint32_t OemCodePoint(char c) { return Cp437CodePoint(static_cast<unsigned char>(c)); }

// The CP437 byte of a code point, or -1 when CP437 lacks it.
int OemByteOf(uint32_t codePoint) { return Cp437ByteOf(codePoint); }

size_t Utf8LengthOf(uint32_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// How many of the srcLength OEM bytes fit wholly into room narrow bytes, and their length.
size_t OemBytesThatFit(const char* src, size_t srcLength, size_t room, size_t* narrowLength) {
    size_t count = 0;
    size_t length = 0;
    for (; count < srcLength; count++) {
        size_t next = Utf8LengthOf(OemCodePoint(src[count]));
        if (length + next > room) break;
        length += next;
    }
    *narrowLength = length;
    return count;
}

// Writes from the back: each OEM byte takes at least one narrow byte, so when dest is
// src every byte is read before its position can be overwritten.
void WriteOemAsNarrowBackwards(const char* src, size_t count, char* dest, size_t narrowLength) {
    size_t out = narrowLength;
    for (size_t i = count; i-- > 0;) {
        char bytes[4];
        size_t length = EncodeUtf8Char(OemCodePoint(src[i]), bytes);
        out -= length;
        for (size_t k = 0; k < length; k++) dest[out + k] = bytes[k];
    }
}

}  // namespace

void InitLeadByteTable() { MemFill(LeadByteTable, 0, sizeof(LeadByteTable)); }

bool WideToNarrow(const wchar16* src, char* dest, size_t destSize) {
    if (destSize == 0) return false;
    if (WideToUtf8(src, dest, destSize)) return true;
    dest[0] = 0;
    return false;
}

bool NarrowToWide(const char* src, wchar16* dest, size_t destSize) {
    if (destSize == 0) return false;
    if (Utf8ToWideReplacing(src, dest, destSize)) return true;
    dest[0] = 0;
    return false;
}

void OemToAnsi(const char* src, char* dest, size_t destSize) {
    if (destSize == 0) return;
    size_t narrowLength;
    size_t count = OemBytesThatFit(src, StrLen(src), destSize - 1, &narrowLength);
    WriteOemAsNarrowBackwards(src, count, dest, narrowLength);
    dest[narrowLength] = 0;
}

size_t OemToAnsiBuffer(const char* src, size_t srcLength, char* dest, size_t destSize) {
    size_t narrowLength;
    size_t count = OemBytesThatFit(src, srcLength, destSize, &narrowLength);
    WriteOemAsNarrowBackwards(src, count, dest, narrowLength);
    return narrowLength;
}

void AnsiToOem(const char* src, char* dest, size_t destSize) {
    if (destSize == 0) return;
    // Every character gives one OEM byte from at least one UTF-8 byte, so writing
    // forwards never overtakes reading when dest is src.
    size_t out = 0;
    const char* s = src;
    while (out + 1 < destSize) {
        uint32_t codePoint;
        size_t used = DecodeUtf8Char(s, static_cast<size_t>(-1), &codePoint);
        if (used == 0) break;
        int oem = OemByteOf(codePoint);
        dest[out++] = oem < 0 ? '?' : static_cast<char>(oem);
        s += used;
    }
    dest[out] = 0;
}

char UpperOemChar(char c) {
    int upper = OemByteOf(UpperCaseOf(OemCodePoint(c)));
    return upper < 0 ? c : static_cast<char>(upper);
}

char UpperAnsiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }
