#pragma once
// The forward transforms of the two predictor filters, exact inverses of the module's
// RgbImage and AudioPredict routines. Each runs the routine's own predictor over the
// original bytes (which are what the routine reconstructs) and stores what the routine
// subtracts from its prediction, so the routine's output is the original block.
//
// Both write n bytes as the routines read them: planar, one colour (every third byte)
// or one channel (every c-th byte) after the other.

#include <cstdint>

// Image rows: r0 = rowBytes (the routine's upper neighbour of byte i is byte
// i - rowBytes + 3; the stored rows are rowBytes - 3 bytes long), r1 = greenOffset (the
// first byte of a pixel; from there every pixel's middle byte was added back to the
// other two). The routine reads its upper neighbours from what it has written, so that
// only holds, and the transform is only defined, for rowBytes a multiple of 3 and at
// least 6: false otherwise (nothing written). Any greenOffset >= n - 2 leaves the
// colours as they are.
bool ForwardRgb(const uint8_t* block, uint32_t n, uint32_t rowBytes, uint32_t greenOffset,
                uint8_t* out);

// Sound frames: c = channels bytes per frame, each byte position its own predictor.
void ForwardAudio(const uint8_t* block, uint32_t n, uint32_t channels, uint8_t* out);
