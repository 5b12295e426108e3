#include "archive/archive_file.hpp"

#include "archive/block_decoding.hpp"
#include "archive/header_cipher.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/strings.hpp"
#include "foundation/message_text.hpp"
#include "integrity/secure_wipe.hpp"

namespace {

// The signature "Quz!" 1A 07 00, kept complemented and read through volatile so that the
// compiler cannot fold it back: the module's own file must not contain the signature, or
// the search would find this constant before the archive appended to the module.
const volatile uint8_t kSignatureComplement[kSignatureSize] = {0xAE, 0x8A, 0x85, 0xDE,
                                                               0xE5, 0xF8, 0xFF};

// The search window reads the buffer size less 16 bytes after the first 7.

// How often the block search lets the user interface breathe.
const uint32_t kBreakCheckInterval = 128;

}  // namespace

// ---- records -------------------------------------------------------------------------

EntryHeader::EntryHeader() : extraData(nullptr), extraDataSize(0) { Clear(); }

EntryHeader::~EntryHeader() { MemFree(extraData); }

void EntryHeader::Clear() {
    headerCrc = 0;
    blockType = 0;
    blockFlags = 0;
    headerSize = 0;
    packedSize = 0;
    unpackedSize = 0;
    hostSystem = 0;
    dataCrc = 0;
    dosTime = 0;
    unpackVersion = 0;
    method = 0;
    nameLength = 0;
    attributes = 0;
    packedSizeHigh = 0;
    unpackedSizeHigh = 0;
    name[0] = 0;
    wideName[0] = 0;
    MemFree(extraData);
    extraData = nullptr;
    extraDataSize = 0;
    MemFill(salt, 0, sizeof(salt));
    modificationTime = DateTime();
    creationTime = DateTime();
    accessTime = DateTime();
    archiveTime = DateTime();
    totalPackedSize = 0;
    totalUnpackedSize = 0;
}

bool EntryHeader::CopyFrom(const EntryHeader& other) {
    if (&other == this) return true;
    uint8_t* ownExtra = extraData;
    // Copy the plain fields in one go, then give this record its own extraData.
    MemCopy(this, &other, sizeof(EntryHeader));
    extraData = nullptr;
    extraDataSize = 0;
    MemFree(ownExtra);
    if (other.extraData == nullptr || other.extraDataSize <= 0) return true;
    extraData = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(other.extraDataSize)));
    if (extraData == nullptr) return false;
    MemCopy(extraData, other.extraData, static_cast<size_t>(other.extraDataSize));
    extraDataSize = other.extraDataSize;
    return true;
}

MasterHeader::MasterHeader() { Clear(); }

void MasterHeader::Clear() {
    headerCrc = 0;
    blockType = BlockType::Main;
    blockFlags = 0;
    headerSize = 13;
    reserved1 = 0;
    reserved2 = 0;
    encryptionVersion = 0;
}

EndBlock::EndBlock() { Clear(); }

void EndBlock::Clear() {
    headerCrc = 0;
    blockType = 0;
    blockFlags = 0;
    archiveDataCrc = 0;
    volumeNumber = 0;
}

// ---- the archive ------------------------------------------------------------------------

ArchiveFile::ArchiveFile()
    : headerCipher(nullptr),
      currentType(0),
      headerCrc(0),
      blockType(0),
      blockFlags(0),
      headerSize(0),
      blockStart(0),
      nextBlock(0),
      solid(false),
      hasComment(false),
      encryptedHeaders(false),
      sfxOffset(0),
      brokenHeader(false),
      computedHeaderCrc(0),
      lookingAhead(false) {
    // Block headers and small files' data come in many small reads.
    UseReadAhead();
    MemFill(headerSalt, 0, sizeof(headerSalt));
    MemFill(signatureBuffer, 0, sizeof(signatureBuffer));
    MemFill(password, 0, sizeof(password));
}

ArchiveFile::~ArchiveFile() {
    FreeHeaderCipher(headerCipher);
    WipeSecret(password, sizeof(password));
}

bool ArchiveFile::OpenAndLocate(const char* archiveName, const wchar16* archiveWideName) {
    if (!OpenOrReport(archiveName, archiveWideName)) return false;
    if (!LocateArchive(false)) {
        LogArchiveMessage(MsgUnknownFormat, name);
        Close();
        return false;
    }
    return true;
}

bool ArchiveFile::LocateArchive(bool tolerateBadMainCrc) {
    uint8_t kSignature[kSignatureSize];
    for (int32_t i = 0; i < kSignatureSize; ++i)
        kSignature[i] = static_cast<uint8_t>(~kSignatureComplement[i]);
    if (ReadFully(*this, signatureBuffer, kSignatureSize) < kSignatureSize) return false;
    sfxOffset = 0;
    if (!MemEqual(signatureBuffer, kSignature, kSignatureSize)) {
        uint8_t* window = static_cast<uint8_t*>(MemAlloc(kSfxSearchBuffer));
        if (window == nullptr) errorReporter.OutOfMemory();
        int64_t searchStart = Tell();
        int32_t got = ReadFully(*this, window, kSfxSearchRead);
        int32_t found = -1;
        for (int32_t i = 0; i + kSignatureSize <= got; ++i) {
            if (window[i] == kSignature[0] && MemEqual(window + i, kSignature, kSignatureSize)) {
                found = i;
                break;
            }
        }
        MemFree(window);
        if (found < 0) return false;
        sfxOffset = static_cast<uint32_t>(searchStart + found);
        Seek(SeekStart, sfxOffset);
        if (ReadFully(*this, signatureBuffer, kSignatureSize) < kSignatureSize) return false;
    }

    // The main header is never encrypted: it lies before sfxOffset + 20.
    encryptedHeaders = false;
    masterHeader.Clear();
    if (ReadBlockHeader() <= 0 || currentType != BlockType::Main) {
        // No main header where one must be: damaged beyond tolerance.
        return false;
    }
    SkipToNextBlock();
    if (computedHeaderCrc != masterHeader.headerCrc) {
        LogArchiveMessage(MsgArchiveHeaderCorrupt, name);
        if (!tolerateBadMainCrc) return false;
    }
    solid = (masterHeader.blockFlags & MainFlag::Solid) != 0;
    hasComment = (masterHeader.blockFlags & MainFlag::OldComment) != 0;
    encryptedHeaders = (masterHeader.blockFlags & MainFlag::EncryptedHeaders) != 0;
    if (masterHeader.encryptionVersion > 36) {
        errorReporter.SetExitCode(ExitCode::Warning);
        return false;
    }

    // Note a comment among the service blocks that lead the archive.
    {
        PositionGuard guard(*this);
        int64_t savedStart = blockStart;
        int64_t savedNext = nextBlock;
        lookingAhead = true;
        while (ReadBlockHeader() > 0 && currentType == BlockType::Service) {
            if (StrEqual(serviceHeader.name, "CMT")) hasComment = true;
            SkipToNextBlock();
        }
        lookingAhead = false;
        blockStart = savedStart;
        nextBlock = savedNext;
    }
    return true;
}

void ArchiveFile::SkipToNextBlock() {
    // A damaged size may put the next block beyond what the system can seek to: that
    // is the end of the archive, not a failure of the file (which would end the run).
    if (!RawSeek(SeekStart, nextBlock)) Seek(SeekEnd, 0);
}

int32_t ArchiveFile::FindBlockOfType(uint8_t type) {
    for (uint32_t headersRead = 1;; ++headersRead) {
        if (headersRead % kBreakCheckInterval == 0) errorReporter.CheckBreak();
        int32_t size = ReadBlockHeader();
        if (size <= 0) return 0;
        if (currentType == BlockType::End && type != BlockType::End) return 0;
        if (currentType == type) return size;
        SkipToNextBlock();
    }
}

int32_t ArchiveFile::FindServiceBlock(const char* serviceName) {
    for (;;) {
        int32_t size = ReadBlockHeader();
        if (size <= 0 || currentType == BlockType::End) return 0;
        if (currentType == BlockType::Service && StrEqual(serviceHeader.name, serviceName)) {
            return size;
        }
        SkipToNextBlock();
    }
}

bool ArchiveFile::IsFolder() const {
    return (fileHeader.blockFlags & EntryFlag::FolderMask) == EntryFlag::FolderMask;
}

bool ArchiveFile::IsVolumeLabel() const {
    return fileHeader.hostSystem <= HostSystem::Win32 && (fileHeader.attributes & 0x08) != 0;
}

void ArchiveFile::NormaliseAttributes() {
    if (fileHeader.hostSystem >= HostSystem::Unix) fileHeader.attributes = IsFolder() ? 0x10 : 0x20;
}
