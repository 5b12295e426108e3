// The individual CRC-32 implementations behind Crc32, for tests and benchmarks. All give
// exactly the value of the byte-by-byte rule; the table must have been filled.
#pragma once
#include <cstdint>

uint32_t Crc32Bytewise(uint32_t crc, const uint8_t* data, uint32_t length);
uint32_t Crc32Slice8(uint32_t crc, const uint8_t* data, uint32_t length);
uint32_t Crc32Slice16(uint32_t crc, const uint8_t* data, uint32_t length);

// Carry-less multiplication folding; only callable when Crc32ClmulAvailable() is true.
bool Crc32ClmulAvailable();
uint32_t Crc32Clmul(uint32_t crc, const uint8_t* data, uint32_t length);
