// Zero-terminated string, memory and multi-byte character operations.
//
// Narrow strings are bytes in the ANSI code page (UTF-8 on POSIX); wide strings are
// UTF-16 in 16-bit units. Names and paths live in buffers of kNameBufferSize bytes
// (narrow) or units (wide): at most 1023 characters plus the terminator.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// <shlwapi.h> defines some of these names as macros; files that include it must do so
// before this header.
#undef StrChr
#undef StrRChr
#undef StrPBrk
#undef StrCat

// One UTF-16 unit. Same layout as WCHAR on Win32; the Win32 half casts.
typedef uint16_t wchar16;

// Names and paths: at most 1023 characters and the terminator, in bytes or UTF-16 units.
const size_t kNameBufferSize = 1024;

// A password in narrow bytes with its terminator: at most 127 characters.
const int32_t kPasswordBufferSize = 128;

// Output limit of Format, terminator included (the wvsprintfA limit).
const size_t FormatLimit = 1024;

// ---- byte strings --------------------------------------------------------------------

size_t StrLen(const char* s);

// First position of the byte, or null; searching for 0 gives null.
const char* StrChr(const char* s, char c);
inline char* StrChr(char* s, char c) {
    return const_cast<char*>(StrChr(static_cast<const char*>(s), c));
}

// Last position of the byte, or null (byte-wise, not multi-byte aware).
const char* StrRChr(const char* s, char c);
inline char* StrRChr(char* s, char c) {
    return const_cast<char*>(StrRChr(static_cast<const char*>(s), c));
}

// First position of any byte of the set, or null.
const char* StrPBrk(const char* s, const char* set);
inline char* StrPBrk(char* s, const char* set) {
    return const_cast<char*>(StrPBrk(static_cast<const char*>(s), set));
}

// Copies including the terminator; returns the position of the terminator written.
char* StrCopy(char* dest, const char* src);

// Copies at most n bytes, stopping after a terminator; no padding, and no terminator
// when n bytes were copied without meeting one. Returns the position after the last
// byte written.
char* StrCopyN(char* dest, const char* src, size_t n);

// Appends; returns dest.
char* StrCat(char* dest, const char* src);

// For every fixed buffer that is filled from outside: copies at
// most destSize - 1 bytes and always terminates (when destSize > 0). Returns dest.
char* StrCopyBounded(char* dest, const char* src, size_t destSize);

// true when byte-for-byte equal.
bool StrEqual(const char* a, const char* b);
// true when the first n bytes (or the strings up to an earlier common terminator) are equal.
bool StrEqualN(const char* a, const char* b, size_t n);

// wvsprintfA-style formatting: %s %S %ls (wide) %c %d %i %u %x %X %% with the flags
// '-' '0' '#', a width, a precision, the 'l'/'h' modifiers (ignored: arguments are 32-bit)
// and I64 (64-bit argument). A null string prints "(null)". The output, terminator
// included, is capped at FormatLimit bytes, so dest must hold FormatLimit bytes.
// Returns the length of the result.
int Format(char* dest, const char* format, ...);
int FormatList(char* dest, const char* format, va_list args);
// The same into a buffer of destSize bytes (capped at FormatLimit as well).
int FormatN(char* dest, size_t destSize, const char* format, ...);
int FormatListN(char* dest, size_t destSize, const char* format, va_list args);
// The same for text that is shown: control characters (line feeds included) inside
// string and character arguments appear as '?', so a name cannot break a log line in
// two or pass for another line. The format's own line ends stay.
int FormatShownN(char* dest, size_t destSize, const char* format, ...);
int FormatShownListN(char* dest, size_t destSize, const char* format, va_list args);

// True for 0x30..0x39 only.
bool IsDigit(unsigned int c);

// Value of the leading decimal digits: no sign, no spaces skipped, 0 when the string
// does not begin with a digit, wraps silently on overflow.
int ParseDecimal(const char* s);

// True when every byte is in 0x20..0x7F.
bool IsPlainAscii(const char* s);

// ---- memory ----------------------------------------------------------------------------

void* MemFill(void* dest, int byte, size_t count);
void* MemCopy(void* dest, const void* src, size_t count);
// Overlapping ranges are safe.
void* MemMove(void* dest, const void* src, size_t count);
// true when the count bytes are equal.
bool MemEqual(const void* a, const void* b, size_t count);

// ---- wide strings ----------------------------------------------------------------------

size_t WideLen(const wchar16* s);
// Returns the position after the terminator written.
wchar16* WideCopy(wchar16* dest, const wchar16* src);
// Copies until a zero unit is copied or n units were copied; does not terminate.
// Copies nothing when n is 0. Returns the position after the last unit written.
wchar16* WideCopyN(wchar16* dest, const wchar16* src, size_t n);
// Copies at most destSize - 1 units and always terminates (when destSize > 0).
wchar16* WideCopyBounded(wchar16* dest, const wchar16* src, size_t destSize);
wchar16* WideCat(wchar16* dest, const wchar16* src);

const wchar16* WideChr(const wchar16* s, wchar16 c);
inline wchar16* WideChr(wchar16* s, wchar16 c) {
    return const_cast<wchar16*>(WideChr(static_cast<const wchar16*>(s), c));
}
const wchar16* WideRChr(const wchar16* s, wchar16 c);
inline wchar16* WideRChr(wchar16* s, wchar16 c) {
    return const_cast<wchar16*>(WideRChr(static_cast<const wchar16*>(s), c));
}
const wchar16* WidePBrk(const wchar16* s, const wchar16* set);
inline wchar16* WidePBrk(wchar16* s, const wchar16* set) {
    return const_cast<wchar16*>(WidePBrk(static_cast<const wchar16*>(s), set));
}

int WideParseDecimal(const wchar16* s);
bool IsPlainAsciiWide(const wchar16* s);

// The argument, or a shared empty wide string when it is null.
const wchar16* EmptyIfNull(const wchar16* s);

// ---- multi-byte characters of the ANSI code page ---------------------------------------

// Entry b is 1 when b is a lead byte of a double-byte character; entry 256 is 1 when
// the ANSI code page is multi-byte. Filled by InitLeadByteTable at start-up; all zero
// until then (and always on POSIX, where narrow text is UTF-8, not a DBCS).
extern uint8_t LeadByteTable[257];
void InitLeadByteTable();

inline bool IsMultiByteAnsi() { return LeadByteTable[256] != 0; }
inline bool IsLeadByte(char c) { return LeadByteTable[static_cast<uint8_t>(c)] != 0; }

// Next character: 2 bytes further on a lead byte (never past a terminator), else 1.
const char* NextChar(const char* p);
inline char* NextChar(char* p) { return const_cast<char*>(NextChar(static_cast<const char*>(p))); }

// First / last single-byte character equal to c, or null; double-byte characters never match.
const char* FindCharMb(const char* s, char c);
inline char* FindCharMb(char* s, char c) {
    return const_cast<char*>(FindCharMb(static_cast<const char*>(s), c));
}
const char* FindLastCharMb(const char* s, char c);
inline char* FindLastCharMb(char* s, char c) {
    return const_cast<char*>(FindLastCharMb(static_cast<const char*>(s), c));
}

// ---- name comparison (the platform's locale rules) ---------------------------------------

// Case-insensitive comparison of names: negative, 0 (equal) or positive. A failing
// system call gives -2.
int CompareNoCase(const char* a, const char* b);
// The same on the first n bytes of each string (fewer when a string ends earlier).
int CompareNoCaseN(const char* a, const char* b, size_t n);
