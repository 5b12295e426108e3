#pragma once
// Code page 437, the OEM code page of the archives' names: the fixed OEM table of the
// POSIX build, and the table the packer writes names with.

#include <cstdint>

// The Unicode code point of a CP437 byte.
uint32_t Cp437CodePoint(uint8_t byte);

// The CP437 byte of a code point, or -1 when CP437 lacks it.
int Cp437ByteOf(uint32_t codePoint);
