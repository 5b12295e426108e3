#pragma once
// Entry names as archive headers store them: a narrow form in the OEM code page (CP437,
// one byte per UTF-16 unit) and, for names that are not plain ASCII, a Unicode form,
// either UTF-8 in place of the narrow name or the compact form appended after the
// narrow name and a zero byte.
//
// Compact form (E = the bytes after the zero byte, N = the whole name field):
//   E[0]        high byte used by codes 1 and 3+0x80
//   then groups: one flags byte, read from the top two bits down, and the operands of
//   up to four codes
//     code 0  b        unit b
//     code 1  b        unit high*256 + b
//     code 2  lo hi    unit hi*256 + lo
//     code 3  L        (L < 0x80) L+2 units copied from N[out]
//             L c      (L >= 0x80) (L&0x7F)+2 units ((N[out]+c)&0xFF) + high*256

#include <cstdint>
#include <string>

#include "le_bytes.hpp"

enum class UnicodeNameForm { Compact, Utf8 };

// Longest names the module keeps: 1023 narrow bytes, 1022 UTF-16 units for a name with
// a Unicode form (the UTF-8 form decodes into 1023 units with the terminator).
const size_t kMaxNarrowName = 1023;
const size_t kMaxWideName = 1022;
// The header reader takes at most this many bytes of a name field.
const size_t kMaxNameField = 4095;

// Strict UTF-8 to UTF-16: false for malformed, overlong or surrogate-encoding input.
bool Utf8ToUtf16(const std::string& in, std::u16string& out);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& in);

// The OEM (CP437) byte of a Unicode character, or 0 when it has none (U+0000 itself
// never occurs in a name).
uint8_t UnicodeToOem(char16_t unit);
// The character of an OEM byte.
char16_t OemToUnicode(uint8_t oem);

// The narrow form of a name: one OEM byte per UTF-16 unit, so that the compact form can
// refer to the narrow byte at the same index; units without an OEM form (and both halves
// of a surrogate pair) become '_'.
std::string WideToOemAligned(const std::u16string& wide);

bool IsPlainAscii(const std::u16string& wide);

// The compact Unicode bytes (E[0] onwards) for wide against its aligned narrow form.
Bytes EncodeCompactName(const std::string& narrow, const std::u16string& wide);

// Decodes a compact form as the module does; field is the whole name field (narrow name,
// zero byte, encoded bytes), narrowLength the length of the narrow name. Never reads
// past the field; the result has at most 1023 units.
std::u16string DecodeCompactName(const uint8_t* field, size_t fieldLength, size_t narrowLength);

// The name field of a file block and whether it carries a Unicode form (flag 0x0200).
struct NameField {
    Bytes bytes;
    bool unicode = false;
};

// wide is the stored name with backslash separators, already checked by
// CheckStorableName.
NameField BuildNameField(const std::u16string& wide, UnicodeNameForm form);

// Why the archive name (backslash separators) cannot be stored, or an empty text when it
// can: empty components, control characters, characters that the extraction's name rules
// refuse (: * ? " < > |), names too long for the module's buffers.
std::string CheckStorableName(const std::u16string& wide);
