// CRC-32 of ISO 3309 / ITU-T V.42 (reflected, polynomial 0xEDB88320), the checksum of
// block headers, file data, filter programs and message keys.
#pragma once
#include <cstdint>

// Fills the process-wide table (and the extra slices of the fast paths). Filling it again
// gives the same values; Crc32 fills it itself on first use.
void FillCrc32Table();

// The first of the slice tables: entry i is the CRC of the single byte i.
extern uint32_t crc32Table[256];

// Updates a running CRC. No initial or final complement: callers start with 0xFFFFFFFF and
// complement the finished value, so a stream can be fed in pieces.
uint32_t Crc32(uint32_t start, const void* data, uint32_t length);

// The 16-bit check of a block header: the low 16 bits of the complemented CRC-32 of the
// header bytes that follow the 2-byte check field.
uint16_t HeaderCheck16(const void* data, uint32_t length);
