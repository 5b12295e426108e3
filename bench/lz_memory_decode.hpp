#pragma once
// Decoding packed bytes with the module's LZ decoder through a memory DataPipe, as the
// module runs it (the CRC of the output included). The caller owns the pipe and the
// decoder, so it can measure their heap and reuse the window across runs.
#include <cstdint>

#include "archive/data_pipe.hpp"
#include "bench_support.hpp"
#include "decompression/lz_decoder.hpp"

// Decodes `packed` (method version 29, not solid) into all of `output`.
inline void DecodeLzInMemory(DataPipe& pipe, LzDecoder& decoder, const Bytes& packed,
                             Bytes& output) {
    pipe.Reset();
    pipe.SetMemoryInput(packed.data(), int64_t(packed.size()));
    pipe.packedLeft = int64_t(packed.size());
    pipe.SetMemoryOutput(output.data(), int32_t(output.size()));
    decoder.expectedSize = int64_t(output.size());
    decoder.DecodeFile(29, false);
}

// Whether the decoder turns `packed` back into `original`: proves an encoder's output.
inline bool DecodesBack(const Bytes& packed, const Bytes& original) {
    Bytes output(original.size());
    DataPipe pipe;
    LzDecoder* decoder = new LzDecoder(&pipe);
    decoder->InitWindow();
    DecodeLzInMemory(pipe, *decoder, packed, output);
    delete decoder;
    return output == original;
}
