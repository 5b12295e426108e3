#pragma once
// Decoding packed bytes with the module's LZ decoder through a memory DataPipe, as the
// module runs it (the CRC of the output included): one decode, a check that an encoder's
// output decodes back, and timed runs with the decoder's heap.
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

enum class DecodeClock { Wall, CpuWithChildren };

struct LzDecodeFigures {
    double seconds = 0;                  // best of the runs, on the chosen clock
    size_t heapAfterInit = 0;            // window, input buffer and the decoder object
    size_t heapAfterFirstRun = 0;        // also what decoding allocated (a PPMd model)
    size_t heapGrowthAfterFirstRun = 0;  // what later runs added: 0 unless something leaks
    bool exact = false;
};

// Decodes `packed` `runs` times with one decoder, keeping the best time, and measures the
// decoder's heap. The heap after the first run is read inside that run, as before the
// clock stops; later runs only compare.
inline LzDecodeFigures DecodeLzTimed(const Bytes& packed, const Bytes& original, int runs,
                                     DecodeClock clock) {
    LzDecodeFigures figures;
    Bytes output(original.size());
    DataPipe pipe;
    const size_t before = HeapInUse();
    LzDecoder* decoder = new LzDecoder(&pipe);
    decoder->InitWindow();
    figures.heapAfterInit = HeapInUse() - before;
    size_t afterFirst = 0;
    auto once = [&] {
        DecodeLzInMemory(pipe, *decoder, packed, output);
        if (afterFirst == 0) afterFirst = HeapInUse();
    };
    figures.seconds = clock == DecodeClock::Wall ? BestWallSeconds(runs, once)
                                                 : BestCpuSecondsWithChildren(runs, once);
    figures.heapAfterFirstRun = afterFirst - before;
    figures.heapGrowthAfterFirstRun = HeapInUse() > afterFirst ? HeapInUse() - afterFirst : 0;
    figures.exact = output == original;
    delete decoder;
    return figures;
}
