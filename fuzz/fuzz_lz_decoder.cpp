// Fuzz target for the LZ decoder alone: arbitrary packed bytes and sizes through a
// memory DataPipe, one or two files (the second solid or not).
//
// Input layout:
//   byte 0      bit 0: a second file follows; bit 1: it is solid; bit 2: method 36;
//               bit 3: sizes count in units of 128 bytes (up to 8 MiB: the window wraps)
//   bytes 1..2  expected size of the first file (little-endian)
//   bytes 3..4  packed bytes of the first file (the rest goes to the second)
//   bytes 5..6  expected size of the second file
//   then        the packed bytes
//
// Checks beyond the sanitizers' own (no read outside the input or the window, no write
// outside the window or the output): every packed read asks for a whole number of
// 16-byte units and at most 32 KiB, and no file gets more output than its size.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "decompression/lz_decoder.hpp"
#include "archive/data_pipe.hpp"

namespace {

void CheckRead(DataPipe*, uint32_t asked, int32_t delivered) {
    if (asked % 16 != 0 || asked > 32768) std::abort();
    if (delivered > int32_t(asked)) std::abort();
}

uint32_t Read16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

void DecodeOne(LzDecoder& decoder, DataPipe& pipe, const uint8_t* packed, size_t packedSize,
               uint32_t expected, bool solid, uint32_t method) {
    // Exactly the file's size and not initialised: a write past it is an overflow the
    // sanitizer sees.
    std::unique_ptr<uint8_t[]> output(new uint8_t[expected > 0 ? expected : 1]);
    pipe.Reset();
    pipe.readObserver = CheckRead;
    pipe.SetMemoryInput(packed, int64_t(packedSize));
    pipe.packedLeft = int64_t(packedSize);
    pipe.SetMemoryOutput(output.get(), int32_t(expected));
    decoder.expectedSize = expected;
    decoder.DecodeFile(method, solid);
    if (pipe.unpackedWritten > int64_t(expected)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    const uint8_t flags = data[0];
    const uint32_t unit = (flags & 8) ? 128 : 1;
    const uint32_t firstSize = Read16(data + 1) * unit;
    const uint32_t split = Read16(data + 3);
    const uint32_t secondSize = Read16(data + 5) * unit;
    const uint32_t method = (flags & 4) ? 36 : 29;
    const uint8_t* packed = data + 7;
    const size_t packedSize = size - 7;
    const size_t firstPacked = (flags & 1) && split < packedSize ? split : packedSize;

    DataPipe pipe;
    LzDecoder decoder(&pipe);
    decoder.InitWindow();
    DecodeOne(decoder, pipe, packed, firstPacked, firstSize, false, method);
    if (flags & 1)
        DecodeOne(decoder, pipe, packed + firstPacked, packedSize - firstPacked, secondSize,
                  (flags & 2) != 0, method);
    return 0;
}
