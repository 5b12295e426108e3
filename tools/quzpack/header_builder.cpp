/*
 * Turns the field structs into the byte layouts of the main, entry and end headers. Each builder
 * appends its fields in order, leaves the check and size fields at zero, and ends with SealHeader.
 * SealHeader must come last because the size it stores at offset 5 lies inside the range its check
 * covers.
 */
#include "header_builder.hpp"

#include "foundation/crc32.hpp"
#include "pack_error.hpp"

bool NeedsLargeSizes(uint64_t packedSize, uint64_t unpackedSize) {
    // For example, 0xFFFFFFFF as a packed size needs no high fields, while the same value as an
    // unpacked size does.
    return packedSize > 0xFFFFFFFFu || unpackedSize >= 0xFFFFFFFFu;
}

void SealHeader(Bytes& header) {
    // The size is stored before the check because the check covers every byte from offset 2
    // onward, size included; calling this again after editing a header refreshes both.
    SetU16(header, 5, static_cast<uint16_t>(header.size()));
    SetU16(header, 0, HeaderCheck16(header.data() + 2, static_cast<uint32_t>(header.size() - 2)));
}

Bytes BuildMainHeader(const MainHeaderFields& fields) {
    Bytes out;
    uint16_t flags = fields.flags;
    if (fields.hasEncryptionVersion) flags |= MainFlag::HasEncryptionVersion;
    PutU16(out, 0);
    PutU8(out, BlockType::Main);
    PutU16(out, flags);
    PutU16(out, 0);  // size, set by SealHeader
    PutU16(out, 0);  // reserved
    PutU32(out, 0);  // reserved
    // The optional byte makes the main header 14 bytes instead of 13.
    if (fields.hasEncryptionVersion) PutU8(out, fields.encryptionVersion);
    SealHeader(out);
    return out;
}

Bytes BuildEntryHeader(const EntryHeaderFields& f) {
    const bool large = f.forceLargeSizes || NeedsLargeSizes(f.packedSize, f.unpackedSize);
    // Every file or service header gets kBlockHasDataSize on top of the caller's bits.
    uint16_t flags = static_cast<uint16_t>(f.flags | kBlockHasDataSize);
    if (large) flags |= EntryFlag::LargeSizes;
    if (f.unicodeName) flags |= EntryFlag::UnicodeName;
    if (f.hasSalt) flags |= EntryFlag::HasSalt;
    if (!f.timeExtension.empty()) flags |= EntryFlag::TimeExtension;
    if (f.nameField.size() > 0xFFFF) throw PackError("name field too long");

    Bytes out;
    PutU16(out, 0);
    PutU8(out, f.blockType);
    PutU16(out, flags);
    PutU16(out, 0);
    PutU32(out, static_cast<uint32_t>(f.packedSize));
    PutU32(out, static_cast<uint32_t>(f.unpackedSize));
    PutU8(out, f.hostSystem);
    PutU32(out, f.dataCrc);
    PutU32(out, f.dosTime);
    PutU8(out, f.unpackVersion);
    PutU8(out, f.method);
    PutU16(out, static_cast<uint16_t>(f.nameField.size()));
    PutU32(out, f.attributes);
    if (large) {
        PutU32(out, static_cast<uint32_t>(f.packedSize >> 32));
        PutU32(out, static_cast<uint32_t>(f.unpackedSize >> 32));
    } else if (f.packedSize > 0xFFFFFFFFu || f.unpackedSize > 0xFFFFFFFFu) {
        throw PackError("sizes need 64-bit fields");
    }
    PutBytes(out, f.nameField.data(), f.nameField.size());
    if (!f.extraData.empty()) {
        // The reader takes everything between the name and the salt as extraData.
        if (f.blockType != BlockType::Service || !f.timeExtension.empty())
            throw PackError("extra data only in service blocks without times");
        PutBytes(out, f.extraData.data(), f.extraData.size());
    }
    // The salt's 8 bytes follow the name or extra data, and the time extension always comes last.
    if (f.hasSalt) PutBytes(out, f.salt.data(), f.salt.size());
    PutBytes(out, f.timeExtension.data(), f.timeExtension.size());
    // The limit comes from the u16 size field that SealHeader fills in.
    if (out.size() > 0xFFFF) throw PackError("header too long");
    SealHeader(out);
    return out;
}

Bytes BuildEndBlock(bool continuesInNext, int volumeNumber) {
    Bytes out;
    uint16_t flags = 0;
    if (continuesInNext) flags |= EndFlag::NextVolume;
    // A negative volumeNumber leaves out both the flag and the two-byte field, so the end block is
    // 7 bytes; otherwise it is 9.
    if (volumeNumber >= 0) flags |= EndFlag::HasVolumeNumber;
    PutU16(out, 0);
    PutU8(out, BlockType::End);
    PutU16(out, flags);
    PutU16(out, 0);
    if (volumeNumber >= 0) PutU16(out, static_cast<uint16_t>(volumeNumber));
    SealHeader(out);
    return out;
}
