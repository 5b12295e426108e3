// Win32 half of the code-page seam: the system's ANSI and OEM code pages.
#include <windows.h>

#include "foundation/code_pages.hpp"

namespace {

int ClampToInt(size_t size) { return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size); }

// OemToCharBuffA or CharToOemBuffA over a terminated source, cut to fit destSize with
// its terminator.
void ConvertTerminated(BOOL(WINAPI* convert)(LPCSTR, LPSTR, DWORD), const char* src, char* dest,
                       size_t destSize) {
    if (destSize == 0) return;
    size_t length = StrLen(src);
    if (length >= destSize) length = destSize - 1;
    if (length > 0) convert(src, dest, static_cast<DWORD>(length));
    dest[length] = 0;
}

}  // namespace

void InitLeadByteTable() {
    for (int b = 0; b < 256; b++) LeadByteTable[b] = IsDBCSLeadByte(static_cast<BYTE>(b)) ? 1 : 0;
    CPINFO info;
    LeadByteTable[256] = GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1 ? 1 : 0;
}

bool WideToNarrow(const wchar16* src, char* dest, size_t destSize) {
    if (destSize == 0) return false;
    int written = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(src), -1, dest,
                                      ClampToInt(destSize), nullptr, nullptr);
    // A result that did not fit may be left unterminated by the system.
    if (written == 0) dest[0] = 0;
    return written != 0;
}

bool NarrowToWide(const char* src, wchar16* dest, size_t destSize) {
    if (destSize == 0) return false;
    int written = MultiByteToWideChar(CP_ACP, 0, src, -1, reinterpret_cast<LPWSTR>(dest),
                                      ClampToInt(destSize));
    if (written == 0) dest[0] = 0;
    return written != 0;
}

// The buffer forms with an explicit length are used so that a long source cannot run
// past the destination; they convert in place like OemToCharA and CharToOemA.
void OemToAnsi(const char* src, char* dest, size_t destSize) {
    ConvertTerminated(OemToCharBuffA, src, dest, destSize);
}

void AnsiToOem(const char* src, char* dest, size_t destSize) {
    ConvertTerminated(CharToOemBuffA, src, dest, destSize);
}

size_t OemToAnsiBuffer(const char* src, size_t srcLength, char* dest, size_t destSize) {
    size_t length = srcLength < destSize ? srcLength : destSize;
    if (length > 0) OemToCharBuffA(src, dest, static_cast<DWORD>(length));
    return length;
}

char UpperOemChar(char c) {
    char ansi = c;
    OemToCharBuffA(&c, &ansi, 1);
    // CharUpperA with a character value in place of the pointer upper-cases that one character.
    LPSTR upper = CharUpperA(
        reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<unsigned char>(ansi))));
    char upperAnsi = static_cast<char>(reinterpret_cast<ULONG_PTR>(upper) & 0xFF);
    char oem = upperAnsi;
    CharToOemBuffA(&upperAnsi, &oem, 1);
    return oem;
}

char UpperAnsiChar(char c) {
    LPSTR upper =
        CharUpperA(reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<unsigned char>(c))));
    return static_cast<char>(reinterpret_cast<ULONG_PTR>(upper) & 0xFF);
}
