#pragma once
// Hand-built archive bytes for tests and fuzz seeds: the signature, the main header,
// file and service blocks, end blocks and arbitrary blocks, each with a correct header
// check unless a test spoils it on purpose.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/crc32.hpp"

namespace archive_bytes {

using Bytes = std::vector<uint8_t>;

inline void Put8(Bytes& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
inline void Put16(Bytes& out, uint32_t v) {
    Put8(out, v);
    Put8(out, v >> 8);
}
inline void Put32(Bytes& out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}
inline void PutBytes(Bytes& out, const Bytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
inline void PutText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}
inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) PutBytes(out, part);
    return out;
}

inline uint32_t DataCrc(const Bytes& data) {
    return ~Crc32(0xFFFFFFFFu, data.data(), static_cast<uint32_t>(data.size()));
}

inline Bytes Signature() { return Bytes{'Q', 'u', 'z', '!', 0x1A, 0x07, 0x00}; }

// A block: common part (check, type, flags, size) + body, then data after the header.
// size < 0: the real header size; otherwise the size field holds this value.
// The check covers bytes 2 .. 7 + body (or checkEnd when given) of the header.
struct Block {
    uint8_t type = 0;
    uint16_t flags = 0;
    Bytes body;
    Bytes data;
    int32_t sizeField = -1;
    bool spoilCheck = false;
    int32_t checkEnd = -1;  // bytes of the header covered by the check; -1: all
};

inline Bytes Build(const Block& block) {
    Bytes out;
    Put16(out, 0);
    Put8(out, block.type);
    Put16(out, block.flags);
    Put16(out, block.sizeField >= 0 ? static_cast<uint32_t>(block.sizeField)
                                    : static_cast<uint32_t>(7 + block.body.size()));
    PutBytes(out, block.body);
    size_t end = block.checkEnd >= 0 ? static_cast<size_t>(block.checkEnd) : out.size();
    uint16_t check = HeaderCheck16(out.data() + 2, static_cast<uint32_t>(end - 2));
    if (block.spoilCheck) check ^= 0x5A5A;
    out[0] = static_cast<uint8_t>(check);
    out[1] = static_cast<uint8_t>(check >> 8);
    PutBytes(out, block.data);
    return out;
}

// Main header: 13 bytes, 14 when encryptionVersion >= 0 (flag 0x0200 is then set).
inline Block MainBlock(uint16_t flags = 0, int encryptionVersion = -1) {
    Block block;
    block.type = 0x73;
    block.flags = flags;
    Put16(block.body, 0);
    Put32(block.body, 0);
    if (encryptionVersion >= 0) {
        block.flags |= 0x0200;
        Put8(block.body, static_cast<uint32_t>(encryptionVersion));
    }
    return block;
}

// A file or service block. Sizes and the data check come from data unless set.
struct Entry {
    uint8_t type = 0x74;
    uint16_t flags = 0;
    Bytes data;
    int64_t packedSize = -1;    // -1: data.size()
    int64_t unpackedSize = -1;  // -1: data.size()
    uint8_t hostSystem = 2;
    int64_t dataCrc = -1;           // -1: CRC-32 of data
    uint32_t dosTime = 0x30217C00;  // 2004-01-01 15:32:00
    uint8_t unpackVersion = 29;
    uint8_t method = 0x30;
    Bytes nameField;
    int32_t nameLength = -1;  // -1: nameField.size()
    uint32_t attributes = 0x20;
    uint32_t packedSizeHigh = 0;  // written with flag 0x0100
    uint32_t unpackedSizeHigh = 0;
    Bytes extraData;      // service blocks: between name and salt
    Bytes salt;           // written when flag 0x0400
    Bytes timeExtension;  // written when flag 0x1000
    Bytes trailing;       // further header bytes
};

inline Block EntryBlock(const Entry& e) {
    Block block;
    block.type = e.type;
    block.flags = e.flags;
    Bytes& b = block.body;
    Put32(b, static_cast<uint32_t>(e.packedSize >= 0 ? e.packedSize
                                                     : static_cast<int64_t>(e.data.size())));
    Put32(b, static_cast<uint32_t>(e.unpackedSize >= 0 ? e.unpackedSize
                                                       : static_cast<int64_t>(e.data.size())));
    Put8(b, e.hostSystem);
    Put32(b, static_cast<uint32_t>(e.dataCrc >= 0 ? e.dataCrc : DataCrc(e.data)));
    Put32(b, e.dosTime);
    Put8(b, e.unpackVersion);
    Put8(b, e.method);
    Put16(b, static_cast<uint32_t>(e.nameLength >= 0 ? e.nameLength
                                                     : static_cast<int32_t>(e.nameField.size())));
    Put32(b, e.attributes);
    if ((e.flags & 0x0100) != 0) {
        Put32(b, e.packedSizeHigh);
        Put32(b, e.unpackedSizeHigh);
    }
    PutBytes(b, e.nameField);
    PutBytes(b, e.extraData);
    if ((e.flags & 0x0400) != 0) PutBytes(b, e.salt.empty() ? Bytes(8, 0x11) : e.salt);
    if ((e.flags & 0x1000) != 0) PutBytes(b, e.timeExtension);
    PutBytes(b, e.trailing);
    block.data = e.data;
    return block;
}

inline Entry FileEntry(const std::string& name, const std::string& content, uint16_t flags = 0) {
    Entry e;
    e.flags = flags;
    e.nameField.assign(name.begin(), name.end());
    e.data.assign(content.begin(), content.end());
    return e;
}

inline Entry ServiceEntry(const std::string& name, const Bytes& content, uint16_t flags = 0) {
    Entry e;
    e.type = 0x7A;
    e.flags = flags;
    e.nameField.assign(name.begin(), name.end());
    e.data = content;
    e.attributes = 0;
    return e;
}

inline Block EndOfArchive(uint16_t flags = 0) {
    Block block;
    block.type = 0x7B;
    block.flags = flags;
    if ((flags & 0x0002) != 0) Put32(block.body, 0x12345678);
    if ((flags & 0x0008) != 0) Put16(block.body, 1);
    return block;
}

// Signature, main header, the given blocks, end block.
inline Bytes SimpleArchive(const std::vector<Block>& blocks, uint16_t mainFlags = 0) {
    Bytes out = Signature();
    PutBytes(out, Build(MainBlock(mainFlags)));
    for (const Block& block : blocks) PutBytes(out, Build(block));
    PutBytes(out, Build(EndOfArchive()));
    return out;
}

}  // namespace archive_bytes
