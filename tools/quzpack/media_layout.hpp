#pragma once
// Where the samples of a sound and the pixels of an image lie in a file, read from the
// file's own header (never guessed from raw bytes), so the packer's predictors can line
// their blocks up with frames and rows.
//
// Windows bitmap (all numbers little-endian):
//     0  "BM"          10  u32 offset of the pixel rows from the file start
//     14 u32 info size (40 or more)   18 s32 width   22 s32 height (< 0: top-down)
//     26 u16 planes (1)   28 u16 bits per pixel   30 u32 compression (0: none)
//     rows of width x bits / 8 bytes, each padded to a multiple of 4 bytes
//
// RIFF/WAVE: "RIFF" u32 size "WAVE", then chunks (4-byte id, u32 size, data padded to
// an even length); "fmt " holds u16 format (1: PCM, 0xFFFE: extensible, whose
// sub-format starts with 1 for PCM), u16 channels, u32 rate, u32 bytes per second,
// u16 frame bytes, u16 bits per sample; "data" holds the frames.

#include <cstddef>
#include <cstdint>

struct ImageLayout {
    uint32_t pixelOffset = 0;  // first byte of the first stored row
    uint32_t rowBytes = 0;     // one stored row, padding included
    uint32_t rows = 0;
    uint32_t pixelBytes = 0;  // 3 or 4
};

struct SoundLayout {
    uint32_t dataOffset = 0;  // first byte of the first frame
    uint32_t dataLength = 0;  // whole frames that lie inside the file
    uint32_t frameBytes = 0;  // channels x bytes per sample
    uint32_t channels = 0;
    uint32_t sampleBits = 0;
};

// An uncompressed bitmap of 24 or 32 bits per pixel whose rows all lie inside the file.
bool FindBitmapLayout(const uint8_t* data, size_t size, ImageLayout* layout);

// A PCM sound whose fmt chunk comes before a data chunk with at least one whole frame.
// Any sample width is reported; the caller decides which it filters.
bool FindWaveLayout(const uint8_t* data, size_t size, SoundLayout* layout);
