// ReadBlockHeader: one block header at the current position, decoded by type.
#include "archive/archive_file.hpp"
#include "archive/block_decoding.hpp"
#include "archive/header_cipher.hpp"
#include "archive/header_reader.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/strings.hpp"
#include "foundation/message_text.hpp"

namespace {

// Blocks that start this far after the signature's first byte are encrypted when
// the main header says so (signature 7 + main header 13).
const int64_t kFirstEncryptedBlock = 20;

// Bytes read after the common part of an old-style comment block (and of a main
// header that announces one).
const int32_t kOldCommentFixedPart = 6;

void ReportCorruptHeader(ArchiveFile& archive) {
    if (archive.lookingAhead) return;
    LogArchiveMessage(MsgFileHeaderCorrupt, "???");
    archive.brokenHeader = true;
    errorReporter.SetExitCode(ExitCode::CrcError);
}

// An encrypted header that does not decode (or fails its check) was decrypted with
// the wrong password, or is damaged: reading ends and the archive is closed.
int32_t FailEncryptedHeader(ArchiveFile& archive) {
    LogArchiveMessage(MsgEncryptedCrcFailed, archive.name);
    archive.Close();
    archive.brokenHeader = true;
    errorReporter.SetExitCode(ExitCode::CrcError);
    return 0;
}

void DecodeMainHeader(HeaderReader& reader, MasterHeader& main) {
    main.reserved1 = reader.Get16();
    main.reserved2 = reader.Get32();
    // With an old-style comment only six bytes follow the common part, so the
    // version byte may not have been read: it is then 0.
    main.encryptionVersion = 0;
    if ((main.blockFlags & MainFlag::HasEncryptionVersion) != 0 && reader.Remaining() >= 1) {
        main.encryptionVersion = reader.Get8();
    }
}

// Optional fields of an end block that the header does not hold are taken as 0.
void DecodeEndBlock(HeaderReader& reader, EndBlock& end) {
    end.archiveDataCrc = 0;
    end.volumeNumber = 0;
    if ((end.blockFlags & EndFlag::HasDataCrc) != 0 && reader.Remaining() >= 4) {
        end.archiveDataCrc = reader.Get32();
    }
    if ((end.blockFlags & EndFlag::HasVolumeNumber) != 0 && reader.Remaining() >= 2) {
        end.volumeNumber = reader.Get16();
    }
}

// An end block that reserved space after itself may carry a check that does not
// match; it is accepted when the 7 stored bytes before the current position are zero.
bool ReservedSpaceIsBlank(ArchiveFile& archive) {
    int64_t here = archive.Tell();
    if (here < 7) return false;
    uint8_t bytes[7];
    archive.Seek(SeekStart, here - 7);
    int32_t got = ReadFully(archive, bytes, 7);
    archive.Seek(SeekStart, here);
    if (got != 7) return false;
    for (int i = 0; i < 7; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

}  // namespace

int32_t ArchiveFile::ReadBlockHeader() {
    // A wrong password closes the archive; nothing more can be read then.
    if (!IsOpen()) return 0;
    int64_t previousNext = nextBlock;
    blockStart = Tell();
    bool encrypted =
        encryptedHeaders && blockStart >= static_cast<int64_t>(sfxOffset) + kFirstEncryptedBlock;
    if (encrypted) {
        if (ReadFully(*this, headerSalt, kSaltSize) < kSaltSize) return 0;
        if (!KeyHeaderCipher(*this)) {
            // Headers this build cannot decrypt: the archive cannot be read further.
            LogArchiveMessage(MsgUnknownFormat, name);
            errorReporter.SetExitCode(ExitCode::FatalError);
            return 0;
        }
    }
    HeaderReader reader(*this, encrypted ? headerCipher : nullptr);

    int32_t got = reader.Read(kCommonHeaderSize);
    if (got < kCommonHeaderSize) {
        // A block that starts fewer than 7 bytes before the end is taken as the end of
        // the archive; its bytes are not used.
        int64_t length = Length();
        if (!lookingAhead && (got > 0 || blockStart > length || previousNext > length)) {
            LogArchiveMessage(MsgUnexpectedEnd, name);
            errorReporter.SetExitCode(ExitCode::Warning);
        }
        return 0;
    }

    headerCrc = reader.Get16();
    blockType = reader.Get8();
    blockFlags = reader.Get16();
    headerSize = reader.Get16();
    if (headerSize < kCommonHeaderSize) {
        if (encrypted) return FailEncryptedHeader(*this);
        ReportCorruptHeader(*this);
        return 0;
    }

    bool oldCommentPart =
        blockType == BlockType::OldComment ||
        (blockType == BlockType::Main && (blockFlags & MainFlag::OldComment) != 0);
    int32_t rest = oldCommentPart ? kOldCommentFixedPart : headerSize - kCommonHeaderSize;
    if (reader.Read(rest) < rest) {
        if (encrypted) return FailEncryptedHeader(*this);
        // The file ends inside the header: nothing of it is used.
        if (!lookingAhead) {
            LogArchiveMessage(MsgUnexpectedEnd, name);
            errorReporter.SetExitCode(ExitCode::Warning);
        }
        return 0;
    }

    nextBlock = blockStart + headerSize;
    bool entryChecked = false;
    uint16_t entryCheck = 0;

    switch (blockType) {
    case BlockType::Main:
        masterHeader.headerCrc = headerCrc;
        masterHeader.blockType = blockType;
        masterHeader.blockFlags = blockFlags;
        masterHeader.headerSize = headerSize;
        DecodeMainHeader(reader, masterHeader);
        break;
    case BlockType::File:
    case BlockType::Service: {
        EntryHeader& entry = blockType == BlockType::File ? fileHeader : serviceHeader;
        entry.Clear();
        entry.headerCrc = headerCrc;
        entry.blockType = blockType;
        entry.blockFlags = blockFlags;
        entry.headerSize = headerSize;
        // The header holds no name yet, so damage is reported with "???".
        if (!DecodeEntryBlock(*this, reader, entry, blockType == BlockType::File, &entryCheck)) {
            currentType = blockType;
            if (encrypted) return FailEncryptedHeader(*this);
            ReportCorruptHeader(*this);
            return 0;
        }
        entryChecked = true;
        break;
    }
    case BlockType::End:
        endBlock.headerCrc = headerCrc;
        endBlock.blockType = blockType;
        endBlock.blockFlags = blockFlags;
        DecodeEndBlock(reader, endBlock);
        break;
    default:
        if ((blockFlags & kBlockHasDataSize) != 0) {
            uint32_t dataSize = reader.Get32();
            if (reader.Overrun()) {
                currentType = blockType;
                if (encrypted) return FailEncryptedHeader(*this);
                ReportCorruptHeader(*this);
                return 0;
            }
            nextBlock += dataSize;
        }
        break;
    }

    // File and service blocks computed the check over the bytes their flags cover.
    computedHeaderCrc = entryChecked ? entryCheck : reader.Check16(reader.Size());
    currentType = blockType;

    if (encrypted) {
        // The salt and the padding come on top of a packed size that may already end at
        // the largest position.
        int64_t tail = kSaltSize + reader.Padding();
        if (nextBlock > INT64_MAX - tail) return FailEncryptedHeader(*this);
        nextBlock += tail;
        if (computedHeaderCrc != headerCrc) {
            bool blankReserve = blockType == BlockType::End &&
                                (blockFlags & EndFlag::ReservedSpace) != 0 &&
                                ReservedSpaceIsBlank(*this);
            if (!blankReserve) return FailEncryptedHeader(*this);
        }
    }

    if (nextBlock <= blockStart) {
        ReportCorruptHeader(*this);
        return 0;
    }
    return reader.Size();
}
