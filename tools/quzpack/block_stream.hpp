#pragma once
// Blocks going into the volume set: headers are sealed (stored plain, or salted and
// encrypted when headers are protected), every volume keeps room for its end block, and
// moving on to the next volume closes the current one with an end block that says so.

#include <cstdint>

#include "byte_sink.hpp"
#include "header_builder.hpp"
#include "output_volumes.hpp"

// How a header is stored: plain by default; the encrypting form stores an 8-byte salt
// and the header encrypted in 16-byte units.
class HeaderProtection {
public:
    virtual ~HeaderProtection() = default;
    virtual size_t SealedSize(size_t headerSize) const { return headerSize; }
    virtual Bytes Seal(const Bytes& header) const { return header; }
};

struct BlockLocation {
    size_t volume = 0;
    uint64_t offset = 0;
};

class BlockStream {
public:
    BlockStream(VolumeSet& volumes, const HeaderProtection& protection);

    // Writes a sealed header; its location allows patching it later.
    BlockLocation WriteHeader(const Bytes& header);
    // Replaces a header written earlier by one of the same size.
    void PatchHeader(const BlockLocation& at, const Bytes& header);
    void WriteData(const uint8_t* data, size_t size);

    // Bytes the current volume can still take before its end block.
    uint64_t Room() const;
    // Moves to a new volume when the current one cannot take size more bytes; fails when
    // even an empty volume could not.
    void EnsureRoom(uint64_t size, const char* what);
    // Ends the current volume (end block with the continuation flag) and opens the next.
    void NextVolume();
    // Writes the last end block.
    void Close();

    size_t SealedSize(size_t headerSize) const { return protection_.SealedSize(headerSize); }
    VolumeSet& Volumes() { return volumes_; }

private:
    Bytes EndBlock(bool continues) const;

    VolumeSet& volumes_;
    const HeaderProtection& protection_;
    uint64_t endReserve_;
};

// Writes one entry's header and packed data, splitting the data across volumes, and
// patches every part's header with its final sizes and checksums.
class PartWriter : public ByteSink {
public:
    explicit PartWriter(BlockStream& stream) : stream_(stream) {}

    // fields: the complete header but for sizes and checksums. hasData: whether packed
    // bytes will follow (a part header is never left without data when it can be helped).
    void Begin(const EntryHeaderFields& fields, bool hasData);
    void Put(const uint8_t* data, size_t size) override;
    // Patches every part: packed size of the part, unpacked size of the whole file, and
    // the checksums (packed CRC for continuing parts, unpackedCrc for the last).
    void Finish(uint32_t unpackedCrc, uint64_t unpackedSize);

    uint64_t PackedTotal() const { return packedTotal_; }
    size_t Parts() const { return parts_.size(); }

private:
    struct Part {
        BlockLocation at;
        uint16_t flags = 0;
        uint64_t packed = 0;
        uint32_t crc = 0xFFFFFFFFu;  // running CRC of the part's packed bytes
    };
    void StartPart(uint16_t flags);

    BlockStream& stream_;
    EntryHeaderFields fields_;
    std::vector<Part> parts_;
    uint64_t packedTotal_ = 0;
};
