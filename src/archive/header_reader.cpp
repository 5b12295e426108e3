/*
 * Buffers one block header's bytes as Read pulls them from the archive, decrypting whole 16-byte
 * units when a cipher is set, and serves the little-endian getters from that buffer. Read must
 * come first, because the getters reach only bytes up to size. Take turns any request past that
 * point into zeros and an overrun flag that nothing here clears.
 */
#include "archive/header_reader.hpp"

#include "archive/archive_file.hpp"
#include "archive/block_decoding.hpp"
#include "archive/header_cipher.hpp"
#include "foundation/strings.hpp"
#include "foundation/crc32.hpp"

namespace {
const int32_t kCipherUnit = 16;
}

HeaderReader::HeaderReader(ArchiveFile& archiveFile, AesCipher* headerCipher)
    : archive(archiveFile), cipher(headerCipher), size(0), stored(0), position(0), overrun(false) {}

int32_t HeaderReader::Read(int32_t count) {
    if (count <= 0) return 0;
    if (cipher == nullptr) {
        buffer.Add(count);
        int32_t got = ReadFully(archive, buffer.data + size, count);
        buffer.count = size + got;
        size += got;
        stored = size;
        return got;
    }
    // Decrypted bytes left over from the last unit cover as much as they can.
    int32_t missing = count - (stored - size);
    // Example: after Read(7), one unit gave stored 16 and size 7. Read(20) then needs 11 more, so
    // one unit is read (stored 32) and 20 bytes are handed out, leaving Padding() 5.
    if (missing > 0) {
        int32_t toRead = (missing + kCipherUnit - 1) / kCipherUnit * kCipherUnit;
        int32_t oldCount = buffer.count;
        buffer.Add(stored + toRead - oldCount);
        int32_t got = ReadFully(archive, buffer.data + stored, toRead);
        // Only whole units can be decrypted; a torn unit at the end of the file is dropped.
        got -= got % kCipherUnit;
        DecryptHeaderBytes(cipher, buffer.data + stored, got);
        stored += got;
        buffer.count = stored;
    }
    int32_t available = stored - size;
    int32_t got = count < available ? count : available;
    size += got;
    return got;
}

bool HeaderReader::Take(int32_t n) {
    // On failure the position jumps to size, so Remaining() becomes 0 and the decoder can test
    // Overrun() once after a run of getters.
    if (n < 0 || n > size - position) {
        overrun = true;
        position = size;
        return false;
    }
    return true;
}

uint8_t HeaderReader::Get8() {
    if (!Take(1)) return 0;
    return buffer.data[position++];
}

uint16_t HeaderReader::Get16() {
    if (!Take(2)) return 0;
    const uint8_t* p = buffer.data + position;
    position += 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t HeaderReader::Get32() {
    if (!Take(4)) return 0;
    const uint8_t* p = buffer.data + position;
    position += 4;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void HeaderReader::GetBytes(void* dest, int32_t n) {
    if (n <= 0) return;
    if (!Take(n)) {
        MemFill(dest, 0, static_cast<size_t>(n));
        return;
    }
    MemCopy(dest, buffer.data + position, static_cast<size_t>(n));
    position += n;
}

void HeaderReader::Skip(int32_t n) {
    if (Take(n)) position += n;
}

uint16_t HeaderReader::Check16(int32_t end) const {
    if (end > size) end = size;
    // An end of 2 or less checks no bytes; offsets 0 and 1 are never covered.
    if (end <= 2) return HeaderCheck16(buffer.data, 0);
    return HeaderCheck16(buffer.data + 2, static_cast<uint32_t>(end - 2));
}
