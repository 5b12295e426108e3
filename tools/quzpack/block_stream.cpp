/*
 * BlockStream puts sealed headers and raw data into the volume set and keeps room in every volume
 * for the end block that closes it. PartWriter builds one entry on top of it. Begin writes a
 * placeholder header. Put copies packed bytes, and when a volume fills it ends the current part
 * and opens a continuing part in the next volume. Finish rewrites every part's header in place
 * with its sizes and checksums. The calls must come in the order Begin, any number of Put, then
 * Finish, and a patched header must keep its placeholder's size because it overwrites bytes
 * already written.
 */
#include "block_stream.hpp"

#include <algorithm>

#include "foundation/crc32.hpp"
#include "pack_error.hpp"

BlockStream::BlockStream(VolumeSet& volumes, const HeaderProtection& protection)
    : volumes_(volumes), protection_(protection) {
    // The reserve is measured once, from the sealed end block written when another volume follows,
    // and Room subtracts it from whatever any volume has left.
    endReserve_ = protection_.SealedSize(EndBlock(true).size());
}

Bytes BlockStream::EndBlock(bool continues) const {
    // Volumes carry their number; a single archive has none.
    return BuildEndBlock(continues, volumes_.Split() ? static_cast<int>(volumes_.Index()) : -1);
}

uint64_t BlockStream::Room() const {
    uint64_t remaining = volumes_.Remaining();
    // Clamped to 0 so the unsigned subtraction never wraps; Put takes a Room of 0 as the signal to
    // move to the next volume.
    return remaining > endReserve_ ? remaining - endReserve_ : 0;
}

BlockLocation BlockStream::WriteHeader(const Bytes& header) {
    // The location is taken before the write, so it names the header's first byte, which is where
    // PatchHeader later overwrites it.
    BlockLocation at{volumes_.Index(), volumes_.Position()};
    volumes_.Write(protection_.Seal(header));
    return at;
}

void BlockStream::PatchHeader(const BlockLocation& at, const Bytes& header) {
    volumes_.Patch(at.volume, at.offset, protection_.Seal(header));
}

void BlockStream::WriteData(const uint8_t* data, size_t size) { volumes_.Write(data, size); }

void BlockStream::EnsureRoom(uint64_t size, const char* what) {
    if (Room() >= size) return;
    if (!volumes_.Split()) throw PackError("internal: no room in a single archive");
    NextVolume();
    // After NextVolume the volume is fresh, so a second shortfall cannot be cured by moving on.
    // The suggested size is the fresh volume's start position plus the block plus the end reserve;
    // for example, 20 + 60 + 30 = 110 bytes.
    if (Room() < size)
        throw PackError(std::string("the volume size is too small for ") + what +
                        " (use at least " +
                        std::to_string(volumes_.Position() + size + endReserve_) + " bytes)");
}

void BlockStream::NextVolume() {
    // The end block is written into the current volume before StartNext, which is why Room always
    // keeps endReserve_ free.
    volumes_.Write(protection_.Seal(EndBlock(true)));
    volumes_.StartNext();
}

void BlockStream::Close() { volumes_.Write(protection_.Seal(EndBlock(false))); }

void PartWriter::Begin(const EntryHeaderFields& fields, bool hasData) {
    fields_ = fields;
    parts_.clear();
    packedTotal_ = 0;
    const size_t headerSize = BuildEntryHeader(fields_).size();
    // Asking for one extra byte when data follows keeps a header from ending a volume with none of
    // its data after it.
    stream_.EnsureRoom(stream_.SealedSize(headerSize) + (hasData ? 1 : 0), "an entry header");
    StartPart(0);
}

void PartWriter::StartPart(uint16_t flags) {
    Part part;
    part.flags = flags;
    // The placeholder carries this part's flags but no sizes or checksums yet; Finish overwrites
    // it with a header of the same size.
    EntryHeaderFields placeholder = fields_;
    placeholder.flags = static_cast<uint16_t>(placeholder.flags | flags);
    part.at = stream_.WriteHeader(BuildEntryHeader(placeholder));
    parts_.push_back(part);
}

void PartWriter::Put(const uint8_t* data, size_t size) {
    while (size > 0) {
        uint64_t room = stream_.Room();
        // No room left ends this part. It gets ContinuesInNext, the volume is closed, and a new
        // part flagged ContinuedFromPrevious starts in the next volume.
        if (room == 0) {
            // Continue in the next volume: this part is complete.
            parts_.back().flags |= EntryFlag::ContinuesInNext;
            stream_.NextVolume();
            const size_t headerSize = BuildEntryHeader(fields_).size();
            // The extra byte guarantees that the new part takes at least one byte of data before
            // the loop checks room again.
            stream_.EnsureRoom(stream_.SealedSize(headerSize) + 1, "an entry header");
            StartPart(EntryFlag::ContinuedFromPrevious);
            continue;
        }
        // The chunk is capped at 1 GiB so its length fits the uint32_t that Crc32 takes, whatever
        // room and size are.
        size_t chunk = static_cast<size_t>(std::min<uint64_t>({room, size, uint64_t{1} << 30}));
        Part& part = parts_.back();
        // The CRC runs from 0xFFFFFFFF across all of this part's chunks and is completed with ~ in
        // Finish.
        part.crc = Crc32(part.crc, data, static_cast<uint32_t>(chunk));
        part.packed += chunk;
        packedTotal_ += chunk;
        stream_.WriteData(data, chunk);
        data += chunk;
        size -= chunk;
    }
}

void PartWriter::Finish(uint32_t unpackedCrc, uint64_t unpackedSize) {
    for (size_t i = 0; i < parts_.size(); ++i) {
        const Part& part = parts_[i];
        EntryHeaderFields fields = fields_;
        fields.flags = static_cast<uint16_t>(fields.flags | part.flags);
        fields.packedSize = part.packed;
        fields.unpackedSize = unpackedSize;
        const bool last = i + 1 == parts_.size();
        // With three parts, parts 0 and 1 carry the completed CRC of their own packed bytes and
        // part 2 carries the whole file's unpacked CRC. Every part carries the whole file's
        // unpacked size.
        fields.dataCrc = last ? unpackedCrc : ~part.crc;
        Bytes header = BuildEntryHeader(fields);
        // A header that grew or shrank would overwrite the data that follows it, so any size
        // change aborts the run.
        if (header.size() != BuildEntryHeader(fields_).size())
            throw PackError("internal: a patched header changed its size");
        stream_.PatchHeader(part.at, header);
    }
}
