// Reading the layout of bitmaps and PCM sounds from their headers.
#include "media_layout.hpp"

#include <cstring>

namespace {

// Little-endian reads; each caller first checks that the bytes lie inside the buffer.
uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

constexpr uint32_t kPcmFormat = 1;
constexpr uint32_t kExtensibleFormat = 0xFFFE;

}  // namespace

bool FindBitmapLayout(const uint8_t* data, size_t size, ImageLayout* layout) {
    // 54 bytes are the 14-byte file header plus the smallest 40-byte info header, so every fixed
    // field read below exists.
    if (size < 54 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t pixelOffset = Get32(data + 10);
    const uint32_t infoSize = Get32(data + 14);
    const int32_t width = int32_t(Get32(data + 18));
    const int32_t height = int32_t(Get32(data + 22));
    const uint32_t bits = Get16(data + 28);
    // One plane and compression 0 are required.
    if (infoSize < 40 || Get16(data + 26) != 1 || Get32(data + 30) != 0) return false;
    // A negative height marks top-down rows; only its magnitude counts as the row count.
    if ((bits != 24 && bits != 32) || width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    // Summed in 64 bits, so an info size near 2^32 cannot wrap past the check.
    if (pixelOffset < uint64_t(14) + infoSize) return false;  // pixels after the headers
    // Rows are padded to 4 bytes: width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes.
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : int64_t(height));
    // Every padded row must lie inside the file.
    if (uint64_t(pixelOffset) + rowBytes * rows > size) return false;
    layout->pixelOffset = pixelOffset;
    layout->rowBytes = uint32_t(rowBytes);
    layout->rows = uint32_t(rows);
    layout->pixelBytes = bits / 8;
    return true;
}

bool FindWaveLayout(const uint8_t* data, size_t size, SoundLayout* layout) {
    // The 12-byte RIFF header must be present before any chunk is read.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    SoundLayout found;
    // Each chunk needs its 8-byte id and length inside the file.
    for (uint64_t at = 12; at + 8 <= size;) {
        const uint8_t* chunk = data + at;
        const uint64_t length = Get32(chunk + 4);
        const uint64_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The 16 bytes hold every field read below, and the whole chunk must lie inside the
            // file.
            if (length < 16 || body + length > size) return false;
            const uint8_t* f = data + body;
            uint32_t format = Get16(f);
            // For the extensible format the sub-format's first two bytes sit at offset 24 of the
            // chunk, hence length of at least 26.
            if (format == kExtensibleFormat && length >= 26) format = Get16(f + 24);
            found.channels = Get16(f + 2);
            found.frameBytes = Get16(f + 12);
            found.sampleBits = Get16(f + 14);
            // Frame size must match channels times sample bytes: 2 channels of 16 bits need 4
            // bytes.
            if (format != kPcmFormat || found.channels == 0 || found.sampleBits == 0 ||
                found.sampleBits % 8 != 0 ||
                found.frameBytes != found.channels * (found.sampleBits / 8))
                return false;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk before any fmt chunk is refused.
            if (!haveFormat) return false;
            // A data chunk longer than the file is clipped to the bytes present.
            const uint64_t inside = size - body < length ? size - body : length;
            // This keeps the 32-bit casts below in range.
            if (inside >= 0x7FFFFFFFu) return false;
            found.dataOffset = uint32_t(body);
            // Rounds down to whole frames: 10 bytes with 4-byte frames keeps 8; frameBytes cannot
            // be 0 here.
            found.dataLength = uint32_t(inside - inside % found.frameBytes);
            if (found.dataLength == 0) return false;
            *layout = found;
            return true;
        }
        // Odd chunk lengths carry a pad byte: length 7 moves on by 8 bytes.
        at = body + length + (length & 1);
    }
    // No data chunk was found.
    return false;
}
