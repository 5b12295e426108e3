#pragma once
// Entry names: the narrow (OEM) form stored in every file block, the optional
// Unicode form (UTF-8 in place of the narrow name, or a compact encoding after
// it), and the rules that turn them into names created on disk.

#include <cstdint>

#include "foundation/strings.hpp"

struct EntryHeader;

// Decodes the compact Unicode form. field/fieldSize: the whole name field
// (narrow name, its zero byte, the encoded bytes); encoded/encodedSize: the
// encoded bytes inside it. Writes at most destSize units, terminated. Never
// reads outside the name field: bytes a code would need beyond it count as 0.
void DecodeWideName(const uint8_t* field, int32_t fieldSize, const uint8_t* encoded,
                    int32_t encodedSize, wchar16* dest, int32_t destSize);

// Fills header->name and header->wideName from the name field (already read,
// fieldSize bytes, at most 4095). Called for file blocks with the Unicode flag;
// clears the flag when no wide name results.
void DecodeUnicodeName(EntryHeader* header, const uint8_t* field, int32_t fieldSize);

// The names an entry is extracted under: narrow (ANSI code page, 1024 bytes)
// and wide (1024 units, empty when the entry has no Unicode form), both reduced
// so that they stay inside the destination.
void MakeExtractionNames(const EntryHeader& header, char* narrow, wchar16* wide);
