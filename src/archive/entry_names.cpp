#include "archive/entry_names.hpp"

#include "archive/archive_file.hpp"
#include "foundation/code_pages.hpp"
#include "foundation/paths.hpp"
#include "foundation/strings.hpp"

// Compact Unicode form, after the narrow name and its zero byte:
//   E[0]        high byte used by codes 1 and 3
//   then groups: one flags byte with four 2-bit codes (top bits first), each
//   code followed by its bytes:
//     0  b        unit b
//     1  b        unit b + high * 256
//     2  lo hi    unit lo + hi * 256
//     3  L [c]    L & 0x80: (L & 0x7F) + 2 units ((N[i] + c) & 0xFF) + high * 256
//                 else:     L + 2 units N[i]  (N: the name field, i: output index)
// A code whose bytes are not all in the field ends the decoding there.
void DecodeWideName(const uint8_t* field, int32_t fieldSize, const uint8_t* encoded,
                    int32_t encodedSize, wchar16* dest, int32_t destSize) {
    if (destSize <= 0) return;
    int32_t out = 0;
    if (encodedSize > 0) {
        const uint8_t* e = encoded;
        const int32_t m = encodedSize;
        const uint32_t high = static_cast<uint32_t>(e[0]) << 8;
        int32_t pos = 1;
        uint32_t flags = 0;
        int32_t flagBits = 0;
        auto narrowAt = [&](int32_t index) -> uint32_t {
            return index < fieldSize ? field[index] : 0u;
        };
        while (pos < m && out < destSize) {
            if (flagBits == 0) {
                flags = e[pos++];
                flagBits = 8;
            }
            uint32_t code = flags >> 6;
            if (code == 2) {
                if (pos + 1 >= m) break;
                dest[out++] = static_cast<wchar16>(e[pos] | (e[pos + 1] << 8));
                pos += 2;
            } else {
                if (pos >= m) break;
                uint32_t b = e[pos++];
                if (code == 0) {
                    dest[out++] = static_cast<wchar16>(b);
                } else if (code == 1) {
                    dest[out++] = static_cast<wchar16>(b + high);
                } else if ((b & 0x80) != 0) {
                    if (pos >= m) break;
                    uint32_t correction = e[pos++];
                    for (uint32_t n = (b & 0x7F) + 2; n > 0 && out < destSize; --n, ++out) {
                        dest[out] =
                            static_cast<wchar16>(((narrowAt(out) + correction) & 0xFF) + high);
                    }
                } else {
                    for (uint32_t n = b + 2; n > 0 && out < destSize; --n, ++out) {
                        dest[out] = static_cast<wchar16>(narrowAt(out));
                    }
                }
            }
            flags = (flags << 2) & 0xFF;
            flagBits -= 2;
        }
    }
    if (out >= destSize) out = destSize - 1;
    dest[out] = 0;
}

void DecodeUnicodeName(EntryHeader* header, const uint8_t* field, int32_t fieldSize) {
    const char* narrowField = reinterpret_cast<const char*>(field);
    int32_t narrowLength = static_cast<int32_t>(StrLen(narrowField));
    if (narrowLength == header->nameLength) {
        // No zero byte: the whole field is the name in UTF-8.
        Utf8ToWide(narrowField, header->wideName, kNameBufferSize - 1);
        if (!WideToNarrow(header->wideName, header->name, kNameBufferSize - 1)) {
            // Too long for the narrow buffer in this code page: keep the stored bytes.
            StrCopyBounded(header->name, narrowField, kNameBufferSize - 1);
        }
        AnsiToOem(header->name, header->name, kNameBufferSize);
    } else {
        int32_t encodedSize = fieldSize - narrowLength - 1;
        if (encodedSize < 0) encodedSize = 0;
        DecodeWideName(field, fieldSize, field + narrowLength + 1, encodedSize, header->wideName,
                       kNameBufferSize);
    }
    if (header->wideName[0] == 0)
        header->blockFlags &= static_cast<uint16_t>(~EntryFlag::UnicodeName);
}

void MakeExtractionNames(const EntryHeader& header, char* narrow, wchar16* wide) {
    OemToAnsi(header.name, narrow, kNameBufferSize);
    wide[0] = 0;
    if (header.wideName[0] != 0) {
        // Characters the OEM form lost come back where the ANSI code page has them.
        char converted[kNameBufferSize];
        if (WideToNarrow(header.wideName, converted, kNameBufferSize) && IsValidName(converted)) {
            StrCopyBounded(narrow, converted, kNameBufferSize);
        }
        MakeSafeRelativeWide(header.wideName, wide);
    }
    MakeSafeRelative(narrow, narrow);
}
