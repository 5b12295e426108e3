#pragma once
// Length-limited canonical Huffman codes for the encoder side of the packed stream.

#include <cstdint>
#include <vector>

// Optimal code lengths (package-merge) for the given frequencies, none longer than
// maxLength. Symbols of frequency 0 get length 0; a single used symbol gets length 1.
std::vector<uint8_t> LimitedCodeLengths(const std::vector<uint32_t>& frequencies,
                                        uint32_t maxLength);

// Canonical codes for a set of lengths, as the decoder assigns them: shorter codes
// first, within one length in increasing symbol order. Code i has lengths[i] bits.
std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths);
