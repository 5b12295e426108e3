// Handing decoded bytes on: from the window to the pipe, clipped to the file's size
// (FlushWindow, which runs the filters first, is in lz_filter_flush.cpp).
#include "decompression/lz_decoder.hpp"

#include "archive/data_pipe.hpp"

void LzDecoder::WriteWindowRange(uint32_t start, uint32_t end) {
    if (end >= start) {
        EmitBytes(window + start, end - start);
    } else {
        EmitBytes(window + start, kWindowSize - start);
        EmitBytes(window, end);
    }
}

// Bytes past expectedSize are not handed on. A call that reaches past the size still
// counts all its bytes: writtenSize > expectedSize is how the main loop learns that the
// rest of the file can be skipped. Once at or past the size, calls change nothing.
void LzDecoder::EmitBytes(const uint8_t* bytes, uint32_t count) {
    if (writtenSize >= expectedSize) return;
    const int64_t room = expectedSize - writtenSize;
    const uint32_t handed = int64_t(count) < room ? count : uint32_t(room);
    pipe->WriteUnpackedData(bytes, handed);
    writtenSize += count;
}
