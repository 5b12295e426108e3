// Conversions between the narrow (ANSI; UTF-8 on POSIX), wide (UTF-16), OEM (CP437 on
// POSIX) and UTF-8 encodings. Destination sizes are always honoured and every
// destination is terminated when its size is not 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/strings.hpp"

// <windows.h> defines these two names as macros for OemToCharA and CharToOemA; files
// that include it must do so before this header.
#undef OemToAnsi
#undef AnsiToOem

// ---- platform half (win32/ and posix/) --------------------------------------------------

// WideCharToMultiByte (CP_ACP, ...). True on success; characters without a narrow form
// become the code page's default character. On failure (the result does not fit) the
// destination is left empty.
bool WideToNarrow(const wchar16* src, char* dest, size_t destSize);

// MultiByteToWideChar (CP_ACP, ...). True on success; on failure the destination is left empty.
bool NarrowToWide(const char* src, wchar16* dest, size_t destSize);

// OemToCharA / CharToOemA, bounded by destSize (bytes, terminator included). Source and
// destination may be the same buffer. On POSIX the narrow form (UTF-8) may be longer
// than the OEM form; output that does not fit is cut at a character boundary.
void OemToAnsi(const char* src, char* dest, size_t destSize);
void AnsiToOem(const char* src, char* dest, size_t destSize);

// OemToCharBuffA over srcLength bytes (zero bytes included) for texts such as comments.
// Writes at most destSize bytes, no terminator, and returns the count written; a
// character that does not fit wholly is not written. dest must not overlap src. On POSIX
// one OEM byte may take up to 3 narrow bytes.
size_t OemToAnsiBuffer(const char* src, size_t srcLength, char* dest, size_t destSize);

// The upper-case form of one OEM character (through ANSI and CharUpperA).
char UpperOemChar(char c);

// CharUpperA in its single-character form: one ANSI byte upper-cased in the user's locale.
// On POSIX only ASCII letters change (bytes of multi-byte UTF-8 sequences stay).
char UpperAnsiChar(char c);

// ---- portable ------------------------------------------------------------------------------

// Process-wide buffer written by OemToAnsiShared; valid until the next call.
extern char OemNameBuffer[kNameBufferSize];

// OemToAnsi into OemNameBuffer; returns OemNameBuffer.
char* OemToAnsiShared(const char* src);

// UTF-8 to UTF-16 exactly as archive names are decoded: at most destSize - 1 units are
// produced; malformed input or lack of space ends the output there (always terminated
// when destSize > 0). Overlong forms and encoded surrogates are decoded, not rejected.
void Utf8ToWide(const char* src, wchar16* dest, size_t destSize);

// UTF-8 to UTF-16 for names of the system (the POSIX narrow encoding): malformed
// sequences become U+FFFD. False when the result did not fit; the destination then
// holds the complete characters that fitted, terminated.
bool Utf8ToWideReplacing(const char* src, wchar16* dest, size_t destSize);

// One character of strict UTF-8 from at most `left` bytes (fewer when a zero byte comes
// first): returns the bytes used, 0 at the end. Malformed, overlong, surrogate and cut
// sequences give U+FFFD.
size_t DecodeUtf8Char(const char* src, size_t left, uint32_t* codePoint);

// Writes the UTF-8 form of the code point (1 to 4 bytes, no terminator) and returns its length.
size_t EncodeUtf8Char(uint32_t codePoint, char* out);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD. False when the result did not
// fit; the destination then holds the complete characters that fitted, terminated.
bool WideToUtf8(const wchar16* src, char* dest, size_t destSize);

// Each unit as two bytes, low byte first; stops after writing the zero unit or after
// count units. Returns dest.
uint8_t* WideToLeBytes(const wchar16* src, uint8_t* dest, size_t count);

// The inverse: each pair (low, high) becomes one unit; stops after a zero unit or after
// count units. Returns dest.
wchar16* LeBytesToWide(const uint8_t* src, wchar16* dest, size_t count);
