/*
 * Unpacks the data of service blocks and turns the archive comment into text. UnpackServiceData
 * checks the service header, sets up the archive's service pipe (memory or file output, an
 * optional cipher, packed size, volume continuation), then copies stored data or runs a private LZ
 * decoder, and compares the pipe's CRC with the header. LoadComment seeks past the main header,
 * finds the "CMT" block, unpacks it into memory and converts UTF-16 text to narrow text, or narrow
 * text to wide when asked. ReadModuleComment opens a module's archive and hands back a fresh copy
 * of that narrow comment.
 */
#include "extraction/comments.hpp"

#include "archive/archive_file.hpp"
#include "archive/block_decoding.hpp"
#include "decompression/lz_decoder.hpp"
#include "archive/data_pipe.hpp"
#include "foundation/code_pages.hpp"
#include "foundation/disk_file.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/strings.hpp"
#include "foundation/crc32.hpp"
#include "foundation/message_text.hpp"

namespace {

// Service data unpacked into memory (comments, security descriptors) is small; a
// header that claims more is not believed, so that a damaged or hostile size cannot
// make the module allocate gigabytes (or end it for lack of memory).
const uint32_t kMemoryServiceLimit = 64u << 20;

// Bit 0 of a comment block's attributes: the text is UTF-16 little-endian.
const uint32_t kUtf16Comment = 0x01;

// Returns true whatever happens; success is judged afterwards by the caller from the pipe's CRC.
bool DecodePacked(DataPipe& pipe, const EntryHeader& header) {
    // A decoder of its own, so that service data never disturbs the solid stream of
    // the archived files.
    LzDecoder* decoder = MemNew<LzDecoder>(&pipe);
    if (decoder == nullptr) errorReporter.OutOfMemory();
    decoder->InitWindow();
    decoder->expectedSize = header.unpackedSize;
    // False is passed as the solid flag, so the fresh window is decoded without earlier contents.
    decoder->DecodeFile(header.unpackVersion, false);
    MemDelete(decoder);
    return true;
}

}  // namespace

bool UnpackServiceData(ArchiveFile& archive, GrowArray<uint8_t>* array, DiskFile* file) {
    EntryHeader& header = archive.serviceHeader;
    // The header CRC was computed while the header was read; a mismatch stops before any data is
    // read and marks the run as a CRC error.
    if (archive.computedHeaderCrc != header.headerCrc) {
        LogArchiveMessage(MsgServiceHeaderCrc, header.name);
        errorReporter.SetExitCode(ExitCode::CrcError);
        return false;
    }
    // Memory output only when no file is given; with both null the data is decoded only for its
    // CRC check.
    bool toMemory = file == nullptr && array != nullptr;
    if (header.method < kMethodStored || header.method > kMethodBest ||
        header.unpackVersion > kUnpackVersionNewest ||
        (toMemory && header.unpackedSize > kMemoryServiceLimit)) {
        LogArchiveMessage(MsgServiceMethod, header.name);
        return false;
    }
    // Emptied first, so an early return leaves no old content in the array.
    if (toMemory) array->count = 0;
    // A block with no packed data that does not continue in the next volume has nothing to check:
    // success with an empty array.
    if (header.packedSize == 0 && (header.blockFlags & EntryFlag::ContinuesInNext) == 0)
        return true;

    DataPipe& pipe = archive.servicePipe;
    pipe.Reset();
    if (toMemory) {
        int32_t size = static_cast<int32_t>(header.unpackedSize);
        // The array grows to the unpacked size and the pipe is handed its buffer to write into
        // directly.
        if (size > 0) array->Add(size);
        pipe.SetMemoryOutput(array->data, size);
    }
    if ((header.blockFlags & EntryFlag::Encrypted) != 0) {
        // Service data is never the occasion of a password prompt.
        const char* password = archive.Password();
        // An empty password means none is at hand: the block fails without a prompt.
        if (password[0] == 0) {
            if (toMemory) array->count = 0;
            return false;
        }
        const uint8_t* salt = (header.blockFlags & EntryFlag::HasSalt) != 0 ? header.salt : nullptr;
        if (!pipe.SetPackedCipher(header.unpackVersion, password, header.unpackVersion >= 36,
                                  salt)) {
            if (toMemory) array->count = 0;
            return false;
        }
    }
    pipe.packedLeft = header.packedSize;
    pipe.showProgress = false;
    pipe.SetEndpoints(&archive, file);
    // With ContinuesInNext the pipe follows the data into the next volume; splitHeader gives it
    // this header for that run.
    pipe.continuesInNext = (header.blockFlags & EntryFlag::ContinuesInNext) != 0;
    pipe.splitHeader = &header;

    if (header.method == kMethodStored) {
        pipe.CopyStoredData(header.unpackedSize);
    } else {
        DecodePacked(pipe, header);
    }

    // The pipe's CRC is kept without its final inversion; the ~ completes it before the
    // comparison.
    if (~pipe.unpackedCrc != header.dataCrc) {
        LogArchiveMessage(MsgServiceDataCrc, header.name);
        errorReporter.SetExitCode(ExitCode::CrcError);
        if (toMemory) array->count = 0;
        return false;
    }
    return true;
}

bool LoadComment(ArchiveFile& archive, GrowArray<uint8_t>& array, GrowArray<wchar16>* wide) {
    if (!archive.hasComment) return false;
    // A comment inside an old-layout main header is never unpacked: no comment.
    if ((archive.masterHeader.blockFlags & MainFlag::OldComment) != 0) return false;

    // The guard puts the archive back at its earlier position when LoadComment returns, on every
    // path.
    PositionGuard guard(archive);
    // Just past the main header: the SFX offset, the signature and the main header's size, in that
    // order.
    archive.Seek(SeekStart, static_cast<int64_t>(archive.sfxOffset) + kSignatureSize +
                                archive.masterHeader.headerSize);
    // A result of zero or below means no comment block was found.
    if (archive.FindServiceBlock("CMT") <= 0) return false;
    if (!UnpackServiceData(archive, &array, nullptr)) return false;

    int32_t n = array.count;
    if ((archive.serviceHeader.attributes & kUtf16Comment) != 0) {
        // An odd trailing byte is dropped: 7 bytes give 3 units.
        int32_t units = n / 2;
        GrowArray<wchar16> text;
        text.Add(units + 1);
        LeBytesToWide(array.data, text.data, static_cast<size_t>(units));
        text.data[units] = 0;
        array.count = 0;
        // A narrow buffer of four bytes per unit plus one; a failed conversion leaves empty text.
        array.Add(4 * units + 1);
        if (!WideToNarrow(text.data, reinterpret_cast<char*>(array.data),
                          static_cast<size_t>(4 * units + 1))) {
            array.data[0] = 0;
        }
        array.data[4 * units] = 0;
        // The narrow length is taken from the terminator, not from the buffer size.
        n = static_cast<int32_t>(StrLen(reinterpret_cast<char*>(array.data)));
        array.count = n;
        if (wide != nullptr) {
            wide->count = 0;
            // The copy includes the terminator, so WideLen can measure it.
            wide->Append(text.data, units + 1);
            // The wide text's own length (it can differ from the narrow length).
            wide->count = static_cast<int32_t>(WideLen(wide->data));
        }
    } else if (wide != nullptr) {
        // The terminator is needed by NarrowToWide; count is set back to n below, so it is not
        // counted.
        array.Push(0);
        wide->count = 0;
        wide->Add(n + 1);
        if (!NarrowToWide(reinterpret_cast<char*>(array.data), wide->data,
                          static_cast<size_t>(n + 1))) {
            wide->data[0] = 0;
        }
        array.count = n;
        wide->count = static_cast<int32_t>(WideLen(wide->data));
    }
    // true only when the narrow text has at least one character.
    return n > 0;
}

void ReadModuleComment(const char* modulePath, char** text, int32_t* length) {
    *text = nullptr;
    *length = 0;
    // The table is filled here, since reading the archive checks CRCs and this call can come
    // before any other setup.
    FillCrc32Table();
    errorReporter.Reset();
    ArchiveFile archive;
    if (!archive.OpenAndLocate(modulePath, nullptr)) return;
    GrowArray<uint8_t> array;
    if (!LoadComment(archive, array, nullptr)) return;
    // One byte more for the terminator; if the allocation fails, text stays null and length 0.
    char* copy = static_cast<char*>(MemAlloc(static_cast<size_t>(array.count) + 1));
    if (copy == nullptr) return;
    MemCopy(copy, array.data, static_cast<size_t>(array.count));
    copy[array.count] = 0;
    *text = copy;
    *length = array.count;
}
