// The input side of the LZ decoder: refilling the packed-byte buffer from the pipe.
#include "decompression/lz_decoder.hpp"

#include "archive/data_pipe.hpp"
#include "foundation/strings.hpp"

// The unread tail moves to the front only after half the buffer is used, which keeps
// the copying rare.
constexpr int32_t kMoveThreshold = kInputBufferSize / 2;

bool LzDecoder::RefillInput() {
    int32_t unread = validEnd - input.bytePos;
    if (unread < 0) return false;  // decoding ran past the valid data: the stream is cut
    if (input.bytePos > kMoveThreshold) {
        if (unread > 0) MemMove(input.buffer, input.buffer + input.bytePos, size_t(unread));
        input.bytePos = 0;
        validEnd = unread;
    } else {
        unread = validEnd;
    }
    // Whole 16-byte units, as the cipher behind the pipe needs.
    const uint32_t asked = uint32_t(kInputBufferSize - unread) & ~15u;
    const int32_t got = pipe->ReadPackedData(input.buffer + unread, asked);
    const bool failed = got < 0 || uint32_t(got) > asked;
    if (!failed) validEnd += got;
    refillMark = validEnd - kMainLoopMargin;
    return !failed;
}
