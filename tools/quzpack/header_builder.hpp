#pragma once
// Block headers as bytes: the main header, file and service blocks and the end block,
// each with its 16-bit header check (low 16 bits of the complemented CRC-32 of the
// header bytes after the check field).
//
//   main   +0 u16 crc  +2 u8 0x73  +3 u16 flags  +5 u16 size(13|14)  +7 u16 0  +9 u32 0
//          [+13 u8 encryptionVersion, flag 0x0200]
//   entry  +0 u16 crc  +2 u8 0x74|0x7A  +3 u16 flags  +5 u16 size  +7 u32 packedSize
//          +11 u32 unpackedSize  +15 u8 hostSystem  +16 u32 dataCrc  +20 u32 dosTime
//          +24 u8 unpackVersion  +25 u8 method  +26 u16 nameLength  +28 u32 attributes
//          [+32 u32 packedHigh +36 u32 unpackedHigh, 0x0100]  name  [extraData, 0x7A]
//          [salt 8, 0x0400]
//          [time extension, 0x1000]
//   end    +0 u16 crc  +2 u8 0x7B  +3 u16 flags  +5 u16 size  [u16 volumeNumber, 0x0008]

#include <array>
#include <cstdint>

#include "archive/format_constants.hpp"
#include "le_bytes.hpp"

// Written as is by the packer; the module keeps its copy complemented so that its own
// file never holds the signature.
const uint8_t kSignature[kSignatureSize] = {'Q', 'u', 'z', '!', 0x1A, 0x07, 0x00};

// Entries are written as made on Windows (host 2) so that the module keeps their
// attributes (read-only, folder) instead of normalising them.
const uint8_t kUnpackVersion = kUnpackVersion29;

const uint32_t kAttrReadOnly = 0x01;
const uint32_t kAttrFolder = 0x10;
const uint32_t kAttrArchive = 0x20;
// Service "CMT": bit 0 of the attributes marks a UTF-16 comment.
const uint32_t kCommentIsUtf16 = 0x01;

struct MainHeaderFields {
    uint16_t flags = 0;  // HasEncryptionVersion is set by the builder when needed
    bool hasEncryptionVersion = false;
    uint8_t encryptionVersion = 0;
};

struct EntryHeaderFields {
    uint8_t blockType = BlockType::File;
    // Continuation, encryption, solid, window or folder bits. The builder adds the flags
    // that follow from the fields below (data size, large sizes, Unicode, salt, time).
    uint16_t flags = 0;
    uint64_t packedSize = 0;
    uint64_t unpackedSize = 0;
    bool forceLargeSizes = false;  // keep 0x0100 so that a patched header has the same size
    uint8_t hostSystem = HostSystem::Win32;
    uint32_t dataCrc = 0;
    uint32_t dosTime = 0;
    uint8_t unpackVersion = kUnpackVersion;
    uint8_t method = kMethodStored;
    uint32_t attributes = 0;
    Bytes nameField;
    Bytes extraData;  // service blocks only (a stream's name); no time extension with it
    bool unicodeName = false;
    bool hasSalt = false;
    std::array<uint8_t, 8> salt{};
    Bytes timeExtension;
};

// Whether these sizes need the two high-size fields. An unpacked size of 0xFFFFFFFF
// without them would read as "unknown size".
bool NeedsLargeSizes(uint64_t packedSize, uint64_t unpackedSize);

Bytes BuildMainHeader(const MainHeaderFields& fields);
Bytes BuildEntryHeader(const EntryHeaderFields& fields);
// volumeNumber < 0: none stored.
Bytes BuildEndBlock(bool continuesInNext, int volumeNumber);

// Stores the 16-bit check of a finished header into its first two bytes.
void SealHeader(Bytes& header);
