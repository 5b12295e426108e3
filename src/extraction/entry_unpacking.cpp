#include "extraction/entry_unpacking.hpp"

#include "archive/archive_file.hpp"
#include "decompression/lz_decoder.hpp"
#include "extraction/extractor.hpp"
#include "extraction/output_file.hpp"
#include "foundation/disk_file.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "foundation/paths.hpp"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"

namespace {

// Preallocation: only for data that does not expand more than this, and for large
// files only when the packed data lies inside this archive part.
const uint64_t kMaxExpansion = 2048;
const uint64_t kLargeFile = 100000000;
// Files up to this size are written in one or two pieces, which the file system places
// well without being told the size first.
const uint64_t kSmallFile = 65536;

bool IsSupportedVersion(uint8_t version) {
    return version == kUnpackVersion29 || version == kUnpackVersion36;
}

// The wide twin of the strict repair of a narrow name, so that the retry does not
// meet the same refused characters through the wide name.
void ReplaceInvalidCharsWide(wchar16* name) {
    for (size_t i = 0; name[i] != 0; ++i) {
        wchar16 c = name[i];
        bool refused = c < 0x20 || c == '?' || c == '*' || c == '<' || c == '>' || c == '|' ||
                       c == '"' || (c == ':' && i >= 2);
        if (refused) name[i] = '_';
    }
}

// Creates the output file. false (extraction off) when it cannot be created or the
// user refused; a failed creation is reported and retried once with a repaired name.
bool CreateFileForEntry(Extractor& extractor, ExtractionOptions& options, const EntryHeader& header,
                        DiskFile& file) {
    bool refused = false;
    if (CreateOutputFile(options, &file, extractor.outputName, header.dosTime,
                         header.totalUnpackedSize, &refused, extractor.wideOutputName))
        return true;
    if (refused) return false;

    errorReporter.ReportCreateError(extractor.outputName);
    errorReporter.SetExitCode(ExitCode::CreateError);
    if (IsValidName(extractor.outputName)) return false;

    ErrorMessage(MessageText(MsgRepairingName), extractor.outputName);
    ReplaceInvalidChars(extractor.outputName, true);
    ReplaceInvalidCharsWide(extractor.wideOutputName);
    if (CreateOutputFile(options, &file, extractor.outputName, header.dosTime,
                         header.totalUnpackedSize, &refused, extractor.wideOutputName))
        return true;
    if (!refused) errorReporter.ReportCreateError(extractor.outputName);
    return false;
}

// Sets the pipe up for the data of this file.
void PreparePipe(Extractor& extractor, ArchiveFile& archive, DiskFile& file,
                 const EntryHeader& header, const EntryJob& job) {
    extractor.packedRead = 0;
    extractor.unpackedWritten = 0;
    extractor.unpackedCrc = 0xFFFFFFFF;
    extractor.packedCrc = 0xFFFFFFFF;
    const bool encrypted = (header.blockFlags & EntryFlag::Encrypted) != 0;
    const uint8_t* salt = (header.blockFlags & EntryFlag::HasSalt) != 0 ? header.salt : nullptr;
    if (!extractor.SetPackedCipher(encrypted ? header.unpackVersion : 0, extractor.password,
                                   header.unpackVersion >= 36, salt))
        errorReporter.OutOfMemory();
    extractor.packedLeft = static_cast<int64_t>(header.totalPackedSize);
    extractor.SetEndpoints(&archive, &file);
    extractor.splitHeader = nullptr;
    extractor.testOnly = job.testOnly;
    extractor.skipCrc = job.skipSolid;
}

// Sets the length of the output file ahead, so that the file system can place it in
// one piece. Returns whether it did.
bool Preallocate(ArchiveFile& archive, DiskFile& file, const EntryHeader& header,
                 const EntryJob& job) {
    if (job.testOnly || archive.brokenHeader) return false;
    const uint64_t packed = header.totalPackedSize;
    const uint64_t unpacked = header.totalUnpackedSize;
    if (unpacked <= kSmallFile) return false;
    // packed * 2048 > unpacked, without the product overflowing.
    if (packed <= unpacked / kMaxExpansion) return false;
    if (unpacked >= kLargeFile && archive.Length() <= static_cast<int64_t>(packed)) return false;
    file.Preallocate(static_cast<int64_t>(unpacked));
    return true;
}

}  // namespace

bool ObtainPassword(Extractor& extractor, const EntryHeader& header) {
    if ((header.blockFlags & EntryFlag::Encrypted) == 0 || extractor.password[0] != 0) return true;
    if (AskPassword(kPasswordForFile, header.name, extractor.password,
                    static_cast<int32_t>(sizeof(extractor.password))))
        return true;
    // Logged even when a cancelled prompt has set cancelState.
    LogError(nullptr);
    char text[FormatLimit];
    FormatShownN(text, sizeof(text), MessageText(MsgWrongPassword), header.name);
    LogError("%s", text);
    extractor.passwordRefused = true;
    // The files after this one are not extracted: without a cancel (which ends the run
    // as a user break) that must not pass for a success.
    if (uiState.cancelState == 0) errorReporter.SetExitCode(ExitCode::Warning);
    return false;
}

void CheckMethod(const EntryHeader& header, EntryJob* job) {
    if (IsSupportedVersion(header.unpackVersion) || header.method == kMethodStored) return;
    ErrorMessage(MessageText(MsgUnknownMethod), header.name);
    job->extract = false;
    errorReporter.SetExitCode(ExitCode::Warning);
}

void ExtractFolder(Extractor& extractor, ExtractionOptions& options, const EntryHeader& header) {
    ++extractor.extractedCount;
    ++g_extractionTotals.folders;
    char* name = extractor.outputName;
    wchar16* wide = extractor.wideOutputName;

    // A folder reached through a link lies outside the destination: not made, not
    // touched.
    if (LeadsThroughLink(options, name, wide, true)) {
        ErrorMessage(MessageText(MsgCannotCreateFolder), name);
        errorReporter.SetExitCode(ExitCode::CreateError);
        return;
    }

    bool made = MakeFolder(name, wide, header.attributes) == 0;
    bool existsAsFolder = false;
    if (!made) {
        bool exists = FileExists(name, wide);
        if (exists && !IsFolderAttr(AttributesOf(name, wide))) {
            // A file has the folder's name: ask whether it may go.
            bool refused = false;
            CreateOutputFile(options, nullptr, name, header.dosTime, header.totalUnpackedSize,
                             &refused, wide);
            exists = false;
        }
        if (exists) {
            existsAsFolder = true;
        } else {
            MakeFolderChain(name, wide, true);
            made = MakeFolder(name, wide, header.attributes) == 0;
        }
    }

    if (made || existsAsFolder) {
        if (!made) SetAttributesOf(name, wide, header.attributes);
        extractor.lastItemExtracted = true;
        SetFolderTimes(name, &header.modificationTime, nullptr, nullptr);
    } else {
        ErrorMessage(MessageText(MsgCannotCreateFolder), name);
        errorReporter.SetExitCode(ExitCode::CreateError);
    }
}

bool UnpackEntry(Extractor& extractor, ExtractionOptions& options, ArchiveFile& archive,
                 EntryJob& job) {
    // A volume switch inside the data replaces the archive's file header, so keep what
    // is needed from this one.
    const EntryHeader& header = archive.fileHeader;
    char entryName[kNameBufferSize];
    StrCopy(entryName, header.name);
    const bool encrypted = (header.blockFlags & EntryFlag::Encrypted) != 0;
    const bool continued = (header.blockFlags & EntryFlag::ContinuedFromPrevious) != 0;
    const bool solidFile = (header.blockFlags & EntryFlag::Solid) != 0;
    const uint8_t method = header.method;
    const uint8_t version = header.unpackVersion;
    const uint64_t unpackedSize = header.totalUnpackedSize;

    DiskFile file;
    if (job.extract && !job.testOnly && !CreateFileForEntry(extractor, options, header, file))
        job.extract = false;

    if (!job.extract && archive.solid) {
        // The data must still pass through the decoder to keep the solid stream whole.
        job.skipSolid = true;
        job.testOnly = true;
        job.extract = true;
    }

    if (job.extract) {
        if (!job.skipSolid) {
            if (!job.testOnly && file.IsDevice())
                errorReporter.ReportWriteError(extractor.outputName);
            ++extractor.extractedCount;
            ++g_extractionTotals.files;
            g_extractionTotals.bytes += unpackedSize;
            g_extractionTotals.packedBytes += header.totalPackedSize;
        }
        PreparePipe(extractor, archive, file, header, job);
        extractor.shownName = entryName;
        bool preallocated = Preallocate(archive, file, header, job);

        if (!continued) {
            if (method == kMethodStored) {
                extractor.CopyStoredData(static_cast<int64_t>(unpackedSize));
            } else {
                extractor.decoder->expectedSize = static_cast<int64_t>(unpackedSize);
                extractor.decoder->DecodeFile(version, solidFile);
            }
        }
        extractor.shownName = nullptr;  // entryName lives only as long as this call
        if (archive.IsOpen()) archive.SkipToNextBlock();

        bool damaged = false;
        if (!job.skipSolid && ~extractor.unpackedCrc != archive.fileHeader.dataCrc) {
            ErrorMessage(MessageText(encrypted ? MsgEncryptedCrcFailed : MsgCrcFailed), entryName);
            errorReporter.SetExitCode(ExitCode::CrcError);
            damaged = true;
        }

        // A damaged file is not finished: the DiskFile deletes it when it goes.
        if (!job.testOnly && !damaged) {
            // Data that ended early must not leave the preallocated tail behind.
            if (preallocated && extractor.unpackedWritten < static_cast<int64_t>(unpackedSize))
                file.TruncateHere();
            file.SetTimes(&archive.fileHeader.modificationTime, nullptr, nullptr);
            file.Close();
            file.SetAttributes(archive.fileHeader.attributes);
            extractor.lastItemExtracted = true;
        }
    }
    return FinishBlock(extractor, archive, job);
}

bool FinishBlock(Extractor& extractor, ArchiveFile& archive, const EntryJob& job) {
    if (extractor.volumeFailed || !archive.IsOpen()) return false;
    if (!job.extract) archive.SkipToNextBlock();
    return true;
}
