#pragma once
// The packer's side of the filters: choosing a filter for a file, and the forward
// transforms whose inverse the module runs (x86 branch targets made absolute, byte
// deltas per channel). The data is cut into blocks that the module's routines accept
// (in-place filters below 0x3C000 bytes, copying ones below 0x1E000).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FilterMode {
    Auto,  // x86 for executables found by content, delta where a trial shows a gain
    Off,
    X86,    // force the x86 call+jump filter
    Delta,  // force the delta filter (channels given, or the best of 1..4)
};

struct FilterChoice {
    uint32_t kind = 0;      // standard kind (X86Call = 1, X86CallJump = 2, ByteDelta = 6), 0: none
    uint32_t channels = 0;  // ByteDelta
    // x86: each block gets the call filter, the call+jump filter or none, by how many of
    // its E8/E9 operands point inside the file (code) rather than anywhere (data).
    bool perBlock = false;
};

// One filtered block of a file.
struct FilterBlock {
    uint32_t fileOffset;
    uint32_t length;
    uint32_t kind;
    uint32_t channels;
};

// Parses "auto", "off", "x86", "delta" or "delta:N" (N = 1..32); false when not one.
bool ParseFilterMode(const std::string& text, FilterMode* mode, uint32_t* channels);

// What kind of code a file holds, by content: an x86 or x86-64 PE or ELF image.
bool LooksLikeX86Executable(const uint8_t* data, size_t size);

// The filter for a file under `mode` (forcedChannels: delta's channels, 0 = choose).
FilterChoice ChooseFilter(const uint8_t* data, size_t size, FilterMode mode,
                          uint32_t forcedChannels);

// Applies the choice to data (same size; delta blocks become planar differences) and
// returns the blocks the module must run the inverse on. False (data then partly
// transformed: use a copy) when the transform cannot be undone for this file.
bool ApplyFilter(std::vector<uint8_t>& data, const FilterChoice& choice,
                 std::vector<FilterBlock>* blocks);

// The forward transforms on one block (exposed for the tests). ForwardX86 is false when
// an operand has no stored form the module turns back (only at offsets near 2 GiB).
bool ForwardX86(uint8_t* block, uint32_t n, uint32_t fileOffset, bool jumpsToo);
void ForwardDelta(const uint8_t* block, uint32_t n, uint32_t channels, uint8_t* out);
