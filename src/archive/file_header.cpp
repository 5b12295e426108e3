// Decoding of file (0x74) and service (0x7A) blocks: sizes, name, extra data,
// salt and the time extension, then the header check.
#include "archive/archive_file.hpp"
#include "archive/block_decoding.hpp"
#include "archive/entry_names.hpp"
#include "archive/header_reader.hpp"
#include "foundation/code_pages.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/strings.hpp"
#include "foundation/message_text.hpp"

namespace {

// At most this many bytes of a name field are looked at.
const int32_t kNameFieldLimit = 4095;
// Size of the fixed part of a file or service header (common part included).
const int32_t kEntryFixedSize = 32;
const int32_t kLargeSizesFields = 8;

const uint32_t kUnknownSize = 0xFFFFFFFFu;

// Time extension (flag 0x1000): a 16-bit flags word, then for each of the four
// times (modification, creation, access, archiving) a nibble at bits 12..15,
// 8..11, 4..7, 0..3:
//   bit 3: present;  bit 2: one second more;  bits 0-1: n bytes of remainder.
// Every time but the modification time first stores its own 32-bit DOS time.
// The n remainder bytes fill a 24-bit count of 100 ns, lowest bytes omitted.
// A time whose bytes are not all in the header is left out, with those after it.
void DecodeTimeExtension(HeaderReader& reader, EntryHeader& header) {
    if (reader.Remaining() < 2) return;
    uint32_t flags = reader.Get16();
    DateTime* times[4] = {&header.modificationTime, &header.creationTime, &header.accessTime,
                          &header.archiveTime};
    for (int i = 0; i < 4; ++i) {
        uint32_t mode = (flags >> ((3 - i) * 4)) & 0x0F;
        if ((mode & 8) == 0) continue;
        int32_t count = static_cast<int32_t>(mode & 3);
        int32_t needed = (i == 0 ? 0 : 4) + count;
        if (reader.Remaining() < needed) return;
        DateTime* time = times[i];
        if (i != 0) DecodeDosTime(reader.Get32(), time);
        uint32_t remainder = 0;
        for (int32_t j = 0; j < count; ++j) {
            remainder |= static_cast<uint32_t>(reader.Get8()) << (8 * (j + 3 - count));
        }
        if ((mode & 4) != 0) time->second += 1;
        time->remainder = static_cast<int32_t>(remainder);
    }
}

// Every slash becomes a backslash; the second byte of a double-byte character
// is never looked at.
void UnifySeparators(EntryHeader& header) {
    for (char* p = header.name; *p != 0; p = NextChar(p)) {
        if (*p == '/') *p = '\\';
    }
    for (wchar16* w = header.wideName; *w != 0; ++w) {
        if (*w == '/') *w = '\\';
    }
}

void NormaliseFileBlock(EntryHeader& header) {
    if (header.unpackVersion < kUnpackVersionFolderFlags && (header.attributes & 0x10) != 0) {
        header.blockFlags |= EntryFlag::FolderMask;
    }
    if (header.hostSystem >= HostSystem::FirstUnknown) {
        bool folder = (header.blockFlags & EntryFlag::FolderMask) == EntryFlag::FolderMask;
        header.attributes = folder ? 0x10 : 0x20;
    }
    UnifySeparators(header);
}

// Appends a suffix to a name buffer of kNameBufferSize bytes, cutting it to fit.
void AppendToName(char* name, const char* suffix) {
    size_t length = StrLen(name);
    StrCopyBounded(name + length, suffix, static_cast<size_t>(kNameBufferSize) - length);
}

}  // namespace

void DecodeDosTime(uint32_t dosTime, DateTime* out) { *out = DateTimeFromDos(dosTime); }

bool DecodeEntryBlock(ArchiveFile& archive, HeaderReader& reader, EntryHeader& header, bool isFile,
                      uint16_t* check) {
    header.packedSize = reader.Get32();
    header.unpackedSize = reader.Get32();
    header.hostSystem = reader.Get8();
    header.dataCrc = reader.Get32();
    header.dosTime = reader.Get32();
    header.unpackVersion = reader.Get8();
    header.method = reader.Get8();
    header.nameLength = reader.Get16();
    header.attributes = reader.Get32();
    bool largeSizes = (header.blockFlags & EntryFlag::LargeSizes) != 0;
    if (largeSizes) {
        header.packedSizeHigh = reader.Get32();
        header.unpackedSizeHigh = reader.Get32();
    } else {
        header.packedSizeHigh = 0;
        header.unpackedSizeHigh = 0;
        if (header.unpackedSize == kUnknownSize) {
            // Unknown size: the total becomes a very large number.
            header.unpackedSize = 0;
            header.unpackedSizeHigh = 0x7FFFFFFF;
        }
    }
    if (reader.Overrun()) return false;
    header.totalPackedSize =
        (static_cast<uint64_t>(header.packedSizeHigh) << 32) + header.packedSize;
    header.totalUnpackedSize =
        (static_cast<uint64_t>(header.unpackedSizeHigh) << 32) + header.unpackedSize;

    // The name field: at most 4095 bytes of it are kept, terminated.
    int32_t fieldSize = header.nameLength < kNameFieldLimit ? header.nameLength : kNameFieldLimit;
    uint8_t field[kNameFieldLimit + 1];
    reader.GetBytes(field, fieldSize);
    // A longer field is passed over whole, so that what follows it is read from its place.
    reader.Skip(header.nameLength - fieldSize);
    if (reader.Overrun()) return false;
    field[fieldSize] = 0;
    StrCopyBounded(header.name, reinterpret_cast<const char*>(field), kNameBufferSize);
    header.wideName[0] = 0;

    if (!isFile) {
        // Extra data: what the header holds between the name and the salt. The stored
        // length rule ignores the two high size fields; they are allowed for here, and
        // the length never reaches past the bytes read.
        int32_t extraSize = header.headerSize - header.nameLength - kEntryFixedSize;
        if ((header.blockFlags & EntryFlag::HasSalt) != 0) extraSize -= kSaltSize;
        if (largeSizes) extraSize -= kLargeSizesFields;
        if (extraSize > reader.Remaining()) extraSize = reader.Remaining();
        if (extraSize > 0) {
            header.extraData = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(extraSize)));
            if (header.extraData == nullptr) errorReporter.OutOfMemory();
            reader.GetBytes(header.extraData, extraSize);
            header.extraDataSize = extraSize;
        }
    } else {
        if ((header.blockFlags & EntryFlag::UnicodeName) != 0) {
            DecodeUnicodeName(&header, field, fieldSize);
        }
        NormaliseFileBlock(header);
    }

    if ((header.blockFlags & EntryFlag::HasSalt) != 0) {
        reader.GetBytes(header.salt, kSaltSize);
        if (reader.Overrun()) return false;
    }

    DecodeDosTime(header.dosTime, &header.modificationTime);
    header.creationTime = DateTime();
    header.accessTime = DateTime();
    header.archiveTime = DateTime();
    if ((header.blockFlags & EntryFlag::TimeExtension) != 0) DecodeTimeExtension(reader, header);

    // The next block follows the data. A size that would carry it past the largest
    // file position is damage.
    uint64_t limit = static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(archive.nextBlock);
    if (header.totalPackedSize > limit) return false;
    archive.nextBlock += static_cast<int64_t>(header.totalPackedSize);

    int32_t end = (header.blockFlags & EntryFlag::CrcCoversParsedOnly) != 0 ? reader.Position()
                                                                            : reader.Size();
    *check = reader.Check16(end);
    // With encrypted headers a mismatch means a wrong password; the caller reports it.
    if (*check != header.headerCrc && !archive.encryptedHeaders && !archive.lookingAhead) {
        if (!isFile) AppendToName(header.name, "- ???");
        archive.brokenHeader = true;
        errorReporter.SetExitCode(ExitCode::Warning);
        LogArchiveMessage(MsgFileHeaderCorrupt, OemToAnsiShared(header.name));
    }
    return true;
}
