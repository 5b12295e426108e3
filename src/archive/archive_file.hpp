#pragma once
// ArchiveFile: an open QUZ archive. It finds the signature inside a larger file
// (the module's own executable), reads the main header and then one block header
// after another, remembering the last block of each kind and where the next block
// starts, so that callers can step through the chain without knowing every type.
//
// Format notes (all numbers little-endian):
//   signature      "Quz!" 1A 07 00
//   common header  +0 u16 headerCrc   low 16 bits of ~CRC-32 over bytes 2..end
//                  +2 u8  blockType
//                  +3 u16 blockFlags  0x8000 in any block: a u32 data size follows
//                  +5 u16 headerSize  whole header, at least 7
//   file/service   +7 u32 packedSize  +11 u32 unpackedSize  +15 u8 hostSystem
//                  +16 u32 dataCrc   +20 u32 dosTime  +24 u8 unpackVersion
//                  +25 u8 method     +26 u16 nameLength  +28 u32 attributes
//                  [+32 u32 packedSizeHigh  +36 u32 unpackedSizeHigh]  (flag 0x0100)
//                  name field, [extraData (service)], [salt 8 (0x0400)],
//                  [time extension (0x1000)]

#include <cstdint>

#include "archive/format_constants.hpp"
#include "foundation/date_time.hpp"
#include "foundation/strings.hpp"
#include "foundation/disk_file.hpp"
#include "archive/data_pipe.hpp"
#include "integrity/key_derivation.hpp"

struct AesCipher;

const int kCommonHeaderSize = 7;

// A decoded file (0x74) or service (0x7A) block. Owns its extraData, so it is
// not copyable by assignment; CopyFrom makes a deep copy.
struct EntryHeader {
    EntryHeader();
    ~EntryHeader();
    EntryHeader(const EntryHeader&) = delete;
    EntryHeader& operator=(const EntryHeader&) = delete;

    // Deep copy; false (and extraData empty) when memory for extraData ran out.
    bool CopyFrom(const EntryHeader& other);
    // Back to the empty record: every field 0, names empty, times unset.
    void Clear();

    uint16_t headerCrc;
    uint8_t blockType;
    uint16_t blockFlags;
    uint16_t headerSize;

    uint32_t packedSize;
    uint32_t unpackedSize;
    uint8_t hostSystem;
    uint32_t dataCrc;
    uint32_t dosTime;
    uint8_t unpackVersion;
    uint8_t method;
    uint16_t nameLength;
    uint32_t attributes;
    uint32_t packedSizeHigh;
    uint32_t unpackedSizeHigh;

    char name[kNameBufferSize];         // OEM code page, terminated
    wchar16 wideName[kNameBufferSize];  // UTF-16, empty without a Unicode form

    uint8_t* extraData;  // owned (MemAlloc), null when empty
    int32_t extraDataSize;

    uint8_t salt[kSaltSize];

    DateTime modificationTime;
    DateTime creationTime;
    DateTime accessTime;
    DateTime archiveTime;

    // (high << 32) + low. A header whose total would place the next block past
    // 2^63 is rejected by ReadBlockHeader, so the packed total of any accepted
    // header fits a signed 64-bit value.
    uint64_t totalPackedSize;
    uint64_t totalUnpackedSize;
};

struct MasterHeader {
    MasterHeader();
    void Clear();  // type 0x73, size 13, everything else 0

    uint16_t headerCrc;
    uint8_t blockType;
    uint16_t blockFlags;
    uint16_t headerSize;
    uint16_t reserved1;
    uint32_t reserved2;
    uint8_t encryptionVersion;
};

struct EndBlock {
    EndBlock();
    void Clear();

    uint16_t headerCrc;
    uint8_t blockType;
    uint16_t blockFlags;
    uint32_t archiveDataCrc;
    uint16_t volumeNumber;
};

class ArchiveFile : public DiskFile {
public:
    ArchiveFile();
    ~ArchiveFile() override;
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // OpenOrReport, then LocateArchive without tolerating a bad main header;
    // on failure logs "The archive is either in unknown format or damaged",
    // closes the file and returns false.
    bool OpenAndLocate(const char* name, const wchar16* wideName);

    // Finds the signature at the current position or within the search window,
    // reads the main header and notes a leading "CMT" service block. Afterwards
    // the file is positioned at the first block after the main header.
    bool LocateArchive(bool tolerateBadMainCrc);

    // Reads the header at the current position. Returns the number of header
    // bytes read (> 0), or 0 at the end of the archive or on a damaged header.
    // Never uses a byte that was not read from the file.
    int32_t ReadBlockHeader();

    // Seek to nextBlock.
    void SkipToNextBlock();

    // Reads headers until one of the given type; 0 at the end or at an end
    // block (unless the end block is searched).
    int32_t FindBlockOfType(uint8_t type);

    // Reads headers until a service block with this name; 0 at the end or at
    // an end block.
    int32_t FindServiceBlock(const char* name);

    bool IsFolder() const;
    bool IsVolumeLabel() const;
    void NormaliseAttributes();

    // The password of this archive: typed for its encrypted headers, or given by the
    // caller before the first encrypted header; wiped when the archive is destroyed.
    char* Password() { return password; }

    // ---- fields ----
    AesCipher* headerCipher;  // owned; made on the first encrypted header
    uint8_t headerSalt[kSaltSize];
    DataPipe servicePipe;  // unpacks service data (comments, security, streams)
    char password[kPasswordBufferSize];

    uint8_t signatureBuffer[kSignatureSize];
    uint32_t currentType;

    // Common part of the block read last, whatever its type.
    uint16_t headerCrc;
    uint8_t blockType;
    uint16_t blockFlags;
    uint16_t headerSize;

    MasterHeader masterHeader;
    EntryHeader fileHeader;
    EndBlock endBlock;
    EntryHeader serviceHeader;

    int64_t blockStart;
    int64_t nextBlock;
    bool solid;
    bool hasComment;
    bool encryptedHeaders;
    uint32_t sfxOffset;
    bool brokenHeader;
    uint16_t computedHeaderCrc;

    // Set while LocateArchive looks ahead at the leading service blocks: damage found
    // there is reported when the blocks are read for real, not twice.
    bool lookingAhead;
};
