#pragma once
// Writing a table set: the 404 code lengths of the four LZ alphabets, run-length and
// Huffman coded with the 20-symbol length code, optionally as deltas against the
// previous set (whichever is shorter).

#include <cstdint>
#include <vector>

#include "bit_writer.hpp"

// Writes the header at the next byte boundary: flag bits (LZ, delta base), the 20
// length-code lengths, then the 404 lengths. `previous` is the decoder's delta base.
// Returns true when the lengths went as deltas.
bool WriteTableSet(BitWriter& out, const std::vector<uint8_t>& lengths,
                   const std::vector<uint8_t>& previous);

// Bits WriteTableSet would write from a byte boundary.
uint64_t TableSetBits(const std::vector<uint8_t>& lengths, const std::vector<uint8_t>& previous);
