// ProcessBlock: what happens to one block of the archive. Non-file blocks are passed
// over (some of them stop the pass or continue it in the next volume); a file block
// is matched, named, and then created as a folder or unpacked into a file.
#include "extraction/extractor.hpp"

#include "archive/archive_file.hpp"
#include "archive/volumes.hpp"
#include "extraction/entry_unpacking.hpp"
#include "extraction/service_blocks.hpp"
#include "foundation/code_pages.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "foundation/paths.hpp"
#include "foundation/wildcard.hpp"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"

namespace {

// Service blocks with this name mark the end of what may be extracted.
const char kStopServiceName[] = "AV";

// Blocks that are not files. Returns false when the pass ends here; *handled is false
// when the block is a file block that the caller must go on with.
bool ProcessOtherBlock(Extractor& extractor, ExtractionOptions& options, ArchiveFile& archive,
                       bool* handled) {
    *handled = true;
    const uint32_t type = archive.currentType;
    if (type == BlockType::File) {
        *handled = false;
        return true;
    }
    if (type == BlockType::Legacy76 || type == BlockType::Legacy79) {
        extractor.stopAtNextFile = true;
    } else if (type == BlockType::Service) {
        if (StrEqual(archive.serviceHeader.name, kStopServiceName)) extractor.stopAtNextFile = true;
        if (extractor.lastItemExtracted && options.mode == ExtractionMode::Extract) {
            // Service data of an encrypted file is encrypted with the file's password.
            if (archive.Password()[0] == 0 && extractor.password[0] != 0)
                StrCopyBounded(archive.Password(), extractor.password, kPasswordBufferSize);
            ApplyServiceBlock(
                options, archive, extractor.outputName,
                extractor.wideOutputName[0] != 0 ? extractor.wideOutputName : nullptr);
        }
    } else if (type == BlockType::End) {
        if ((archive.endBlock.blockFlags & EndFlag::NextVolume) == 0) return false;
        if (!SwitchToNextVolume(archive, nullptr)) {
            errorReporter.SetExitCode(ExitCode::Warning);
            return false;
        }
        extractor.stopAtNextFile = false;
        // The switch has read the first block of the next volume: read it again.
        archive.Seek(SeekStart, archive.blockStart);
        return true;
    }
    archive.SkipToNextBlock();
    return true;
}

// Whether narrow is exactly the text of wide (nothing was lost converting it). The wide
// name is what the file gets where the system takes wide names; a name the system then
// accepts although it is not a valid name ("a*b" on POSIX) must be shown as created,
// not as the unrelated narrow name of the header.
bool CarriesExactly(const char* narrow, const wchar16* wide) {
    wchar16 back[kNameBufferSize];
    if (!NarrowToWide(narrow, back, kNameBufferSize)) return false;
    size_t i = 0;
    for (; wide[i] != 0; ++i)
        if (back[i] != wide[i]) return false;
    return back[i] == 0;
}

// The entry name in the ANSI code page (from the wide form when it converts to a valid
// name), reduced so that it stays below the destination. *matched tells whether the
// mask selects the entry.
void PrepareEntryNames(ExtractionOptions& options, EntryHeader& header, bool* matched,
                       wchar16** wideEntryName) {
    OemToAnsi(header.name, header.name, sizeof(header.name));

    *matched = false;
    if (StrLen(header.name) < kNameBufferSize && WideLen(header.wideName) < kNameBufferSize) {
        options.masks.Rewind();
        for (const char* mask = options.masks.GetNextNarrow(); mask != nullptr;
             mask = options.masks.GetNextNarrow()) {
            if (MatchPath(mask, header.name)) {
                *matched = true;
                break;
            }
        }
    }

    *wideEntryName = nullptr;
    if ((header.blockFlags & EntryFlag::UnicodeName) != 0) {
        *wideEntryName = header.wideName;
        char converted[kNameBufferSize];
        if (WideToNarrow(header.wideName, converted, sizeof(converted)) &&
            (IsValidName(converted) || CarriesExactly(converted, header.wideName)))
            StrCopy(header.name, converted);
    }

    MakeSafeRelative(header.name, header.name);
    if (*wideEntryName != nullptr) MakeSafeRelativeWide(header.wideName, header.wideName);
}

// Destination followed by the entry name, narrow and (when the entry has one) wide.
// false when the result would not fit the name buffers.
bool MakeOutputNames(Extractor& extractor, ExtractionOptions& options, const char* entryName,
                     const wchar16* wideEntryName) {
    size_t prefix = StrLen(options.destination);
    if (prefix + StrLen(entryName) >= kNameBufferSize) return false;
    StrCopy(extractor.outputName, options.destination);
    StrCopy(extractor.outputName + prefix, entryName);

    extractor.wideOutputName[0] = 0;
    if (wideEntryName == nullptr) return true;
    if (options.wideDestination[0] != 0) {
        WideCopyBounded(extractor.wideOutputName, options.wideDestination, kNameBufferSize);
    } else if (options.destination[0] != 0 &&
               !NarrowToWide(options.destination, extractor.wideOutputName, kNameBufferSize)) {
        return false;
    }
    size_t widePrefix = WideLen(extractor.wideOutputName);
    if (widePrefix + WideLen(wideEntryName) >= kNameBufferSize) return false;
    WideCopy(extractor.wideOutputName + widePrefix, wideEntryName);
    return true;
}

}  // namespace

bool ProcessBlock(Extractor& extractor, ExtractionOptions& options, ArchiveFile& archive,
                  int32_t headerSize) {
    // 1. End of the block chain: continue in the next volume when the last part asks.
    if (headerSize <= 0) {
        if (!extractor.continuesInNext) return false;
        if (!SwitchToNextVolume(archive, nullptr)) {
            errorReporter.SetExitCode(ExitCode::Warning);
            return false;
        }
        extractor.stopAtNextFile = false;
    }

    // 2. Blocks that are not files.
    bool handled = false;
    bool result = ProcessOtherBlock(extractor, options, archive, &handled);
    if (handled) return result;

    // 3. A file block.
    extractor.lastItemExtracted = false;
    if (extractor.stopAtNextFile) return false;

    EntryHeader& header = archive.fileHeader;
    EntryJob job;
    PrepareEntryNames(options, header, &job.matched, &job.wideEntryName);

    if (archive.IsVolumeLabel()) {
        // Nothing to create. A label has no data; one that claims some must not make
        // the loop read headers from inside it.
        archive.SkipToNextBlock();
        return true;
    }
    if ((header.blockFlags & EntryFlag::Versioned) != 0) job.matched = false;

    archive.NormaliseAttributes();
    extractor.continuesInNext = (header.blockFlags & EntryFlag::ContinuesInNext) != 0;
    extractor.volumeFailed = false;
    if (options.listEntry != nullptr) return options.listEntry(extractor, archive, job.matched);
    archive.Seek(SeekStart, archive.nextBlock - static_cast<int64_t>(header.totalPackedSize));

    if (!job.matched) {
        job.skipSolid = archive.solid;
        if (!job.skipSolid) return FinishBlock(extractor, archive, job);
    }

    if (!FileStatus(header.name, job.skipSolid)) return false;

    if (!ObtainPassword(extractor, header)) return false;

    if (!MakeOutputNames(extractor, options, header.name, job.wideEntryName)) {
        // Only a destination prefix can make a reduced name this long.
        ErrorMessage(MessageText(MsgCannotCreate), header.name);
        errorReporter.SetExitCode(ExitCode::CreateError);
        job.matched = false;
        job.skipSolid = archive.solid;
        if (!job.skipSolid) return FinishBlock(extractor, archive, job);
    }

    job.testOnly = options.mode == ExtractionMode::Test;
    job.extract = !job.skipSolid && (header.blockFlags & EntryFlag::ContinuedFromPrevious) == 0;
    CheckMethod(header, &job);

    if (archive.IsFolder()) {
        if (job.extract && !job.skipSolid) {
            if (job.testOnly) {
                // Nothing to check in a folder, and nothing is made.
                ++extractor.extractedCount;
                ++g_extractionTotals.folders;
            } else {
                ExtractFolder(extractor, options, header);
            }
        }
        // A folder has no data; a damaged header that claims some must not make the
        // loop read headers from inside it.
        archive.SkipToNextBlock();
        return true;
    }
    return UnpackEntry(extractor, options, archive, job);
}
