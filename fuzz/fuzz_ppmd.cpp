// Fuzz target for PPMd blocks: a block header and model data through the LZ decoder,
// one or two files (the second solid, or a non-solid file that goes on with the model).
//
// Input layout:
//   byte 0      bit 0: a second file follows; bit 1: it is solid
//   bytes 1..2  expected size of the first file (little-endian), in units of 16 bytes
//   bytes 3..4  packed bytes of the first file (the rest goes to the second)
//   bytes 5..6  expected size of the second file, in units of 16 bytes
//   then        the packed bytes of the first file: its first byte always gets the PPMd
//               bit, and a new model's memory byte is cut to 0..3 (1..4 MiB) so that runs
//               stay quick; the second file's bytes are taken as they are
//
// Checks beyond the sanitizers' own: no file gets more output than its size, and every
// packed read asks for whole 16-byte units of at most 32 KiB.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "decompression/lz_decoder.hpp"
#include "archive/data_pipe.hpp"

namespace {

void CheckRead(DataPipe*, uint32_t asked, int32_t delivered) {
    if (asked % 16 != 0 || asked > 32768) std::abort();
    if (delivered > int32_t(asked)) std::abort();
}

uint32_t Read16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

void DecodeOne(LzDecoder& decoder, DataPipe& pipe, const uint8_t* packed, size_t packedSize,
               uint32_t expected, bool solid) {
    std::unique_ptr<uint8_t[]> output(new uint8_t[expected > 0 ? expected : 1]);
    pipe.Reset();
    pipe.readObserver = CheckRead;
    pipe.SetMemoryInput(packed, int64_t(packedSize));
    pipe.packedLeft = int64_t(packedSize);
    pipe.SetMemoryOutput(output.get(), int32_t(expected));
    decoder.expectedSize = expected;
    decoder.DecodeFile(29, solid);
    if (pipe.unpackedWritten > int64_t(expected)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const uint8_t flags = data[0];
    const uint32_t firstSize = Read16(data + 1) * 16;
    const uint32_t split = Read16(data + 3);
    const uint32_t secondSize = Read16(data + 5) * 16;
    std::vector<uint8_t> packed(data + 7, data + size);
    packed[0] |= 0x80;
    if (packed[0] & 0x20) packed[1] &= 3;
    const size_t firstPacked = (flags & 1) && split < packed.size() ? split : packed.size();

    DataPipe pipe;
    LzDecoder decoder(&pipe);
    decoder.InitWindow();
    DecodeOne(decoder, pipe, packed.data(), firstPacked, firstSize, false);
    if (flags & 1)
        DecodeOne(decoder, pipe, packed.data() + firstPacked, packed.size() - firstPacked,
                  secondSize, (flags & 2) != 0);
    return 0;
}
