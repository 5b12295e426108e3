#pragma once
// Numbers as text: decimal digits in groups of three with a given separator, and sizes as
// a person reads them. Portable, so that the module's front ends and the packer write
// them alike.

#include <cstddef>
#include <cstdint>

// Size of the output buffer of FormatNumber (frontend/number_format.hpp).
const size_t NumberTextSize = 20;

// value with a given separator (0: no grouping), for signed and for unsigned 64-bit
// values, into out (size bytes, always terminated; a result that does not fit is cut).
void FormatNumberWith(int32_t value, char separator, char* out, size_t size);
void FormatUnsignedWith(uint64_t value, char separator, char* out, size_t size);

// A size as a person reads it: "512 B", "1.5 KiB", "12.3 MiB", "2.0 GiB" (powers of 1024,
// one decimal, truncated), into out (size bytes, always terminated).
void FormatByteAmount(uint64_t bytes, char* out, size_t size);
