#pragma once
// HeaderReader: the bytes of one block header as they were read from the archive,
// and little-endian getters over them. Reading past the bytes actually read never
// touches memory: the getter yields zeros and marks the reader as overrun, so the
// decoder can reject the header instead of using bytes that are not there.
//
// With a cipher the reader works in whole 16-byte units: it reads and decrypts
// the missing count rounded up to 16 and keeps the surplus for the next request;
// the surplus that is never asked for is the padding of the encrypted header.

#include <cstdint>

#include "foundation/grow_array.hpp"

class ArchiveFile;
struct AesCipher;

class HeaderReader {
public:
    HeaderReader(ArchiveFile& archive, AesCipher* cipher);

    // Makes count more header bytes available. Returns how many of them are
    // there (fewer at the end of the file).
    int32_t Read(int32_t count);

    uint8_t Get8();
    uint16_t Get16();
    uint32_t Get32();
    // Copies n bytes to dest; zeros and overrun when fewer are left.
    void GetBytes(void* dest, int32_t n);
    // Moves the read position n bytes on (at most to the end, overrun beyond).
    void Skip(int32_t n);

    int32_t Size() const { return size; }
    int32_t Position() const { return position; }
    int32_t Remaining() const { return size - position; }
    bool Overrun() const { return overrun; }
    const uint8_t* Data() const { return buffer.data; }

    // Bytes read from the file beyond the header to complete the last 16-byte unit.
    int32_t Padding() const { return stored - size; }

    // Low 16 bits of the complemented CRC-32 of the header bytes from offset 2 up
    // to (not including) end.
    uint16_t Check16(int32_t end) const;

private:
    bool Take(int32_t n);

    ArchiveFile& archive;
    AesCipher* cipher;
    GrowArray<uint8_t> buffer;
    int32_t size;      // header bytes handed out to the decoder so far
    int32_t stored;    // bytes in buffer (decrypted); >= size
    int32_t position;  // read position of the getters
    bool overrun;
};
