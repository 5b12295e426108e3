#pragma once
// The packer's side of the filters: choosing a filter for a file, and the forward
// transforms whose inverse the module runs (x86 branch targets made absolute, byte
// deltas per channel, and the image and sound predictors of predictor_transforms.hpp).
// The data is cut into blocks that the module's routines accept (in-place filters below
// 0x3C000 bytes, copying ones below 0x1E000).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media_layout.hpp"

enum class FilterMode {
    Auto,  // x86 for executables found by content; for bitmaps and PCM sounds the
           // predictor or delta, whichever a trial packs smaller; delta where a trial
           // shows a gain
    Off,
    X86,    // force the x86 call+jump filter
    Delta,  // force the delta filter (channels given, or the best of 1..4)
    Rgb,    // force the image predictor on 24-bit bitmaps (other files: none)
    Audio,  // force the sound predictor on 8- and 16-bit PCM sounds (other files: none)
};

struct FilterChoice {
    uint32_t kind = 0;      // standard kind (X86Call = 1, X86CallJump = 2, RgbImage = 4,
                            // AudioPredict = 5, ByteDelta = 6), 0: none
    uint32_t channels = 0;  // ByteDelta, AudioPredict: bytes per frame
    // x86: each block gets the call filter, the call+jump filter or none, by how many of
    // its E8/E9 operands point inside the file (code) rather than anywhere (data).
    bool perBlock = false;
    // RgbImage: the routine's r0 (its upper neighbour of byte i is byte i - rowBytes + 3)
    // and whether each pixel's middle byte is taken out of the other two (r1 = 0, pixels
    // start each block) or not (r1 = block length).
    uint32_t rowBytes = 0;
    bool green = false;
    // The part of the file that is filtered (the samples, the pixel rows); the rest is
    // stored as it is. Blocks start at its first byte and hold whole units (frames, rows;
    // 0: channels, or 1 for x86).
    uint32_t regionStart = 0;
    uint32_t regionLength = 0xFFFFFFFFu;
    uint32_t unit = 0;
};

// One filtered block of a file, with the registers its record sets.
struct FilterBlock {
    uint32_t fileOffset;
    uint32_t length;
    uint32_t kind;
    uint32_t r0;      // channels (ByteDelta, AudioPredict), row bytes + 3 (RgbImage)
    uint32_t r1 = 0;  // RgbImage: green offset
};

// Parses "auto", "off", "x86", "delta", "delta:N" (N = 1..32), "rgb" or "audio"; false
// when not one.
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

// The image predictor's choice for a bitmap layout (kind 0 when its rows do not suit:
// not 24-bit, or fewer than two rows fit a block).
FilterChoice RgbChoiceFor(const ImageLayout& image);

// The forward transforms on one block (exposed for the tests). ForwardX86 is false when
// an operand has no stored form the module turns back (only at offsets near 2 GiB).
bool ForwardX86(uint8_t* block, uint32_t n, uint32_t fileOffset, bool jumpsToo);
void ForwardDelta(const uint8_t* block, uint32_t n, uint32_t channels, uint8_t* out);
