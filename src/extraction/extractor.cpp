/*
 * Runs whole extraction passes. StartExtraction builds the options. ExtractArchives resets the CRC
 * table, error state and totals, selects every entry with "*", and reuses one Extractor for each
 * archive name. ExtractOneArchive opens and locates each archive, then feeds every block header to
 * ProcessBlock until it returns false. When nothing was taken outside a listing, the run ends with
 * a warning.
 */
#include "extraction/extractor.hpp"

#include "archive/archive_file.hpp"
#include "decompression/lz_decoder.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/paths.hpp"
#include "foundation/crc32.hpp"
#include "integrity/secure_wipe.hpp"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"

Extractor::Extractor()
    : decoder(nullptr),
      extractedCount(0),
      lastItemExtracted(false),
      stopAtNextFile(false),
      passwordRefused(false),
      listedPackedParts(0) {
    archiveName[0] = 0;
    wideArchiveName[0] = 0;
    MemFill(password, 0, sizeof(password));
    outputName[0] = 0;
    wideOutputName[0] = 0;
    // The decoder is handed this object as its DataPipe, so one decoder and window serve every
    // file and archive of the run.
    decoder = MemNew<LzDecoder>(static_cast<DataPipe*>(this));
    if (decoder == nullptr) errorReporter.OutOfMemory();
    decoder->InitWindow();
}

Extractor::~Extractor() {
    MemDelete(decoder);
    WipeSecret(password, sizeof(password));
}

void StartExtraction(const char* archiveName, ExtractionMode mode) {
    ExtractionOptions* options = MemNew<ExtractionOptions>();
    if (options == nullptr) errorReporter.OutOfMemory();
    // Security data is restored only in Extract mode; Test and List leave it off.
    options->restoreSecurity = mode == ExtractionMode::Extract;
    options->mode = mode;
    ExtractArchives(archiveName, *options);
    MemDelete(options);
}

uint32_t ExtractArchives(const char* archiveName, ExtractionOptions& options) {
    // The CRC table is filled before any block is read, and each call starts with a clean error
    // state and zeroed totals.
    FillCrc32Table();
    errorReporter.Reset();
    MemFill(&g_extractionTotals, 0, sizeof(g_extractionTotals));
    options.AddMask("*");
    options.AddArchiveName(archiveName, nullptr);

    // The Extractor holds name buffers and the decoder's state: keep it off the stack.
    Extractor* extractor = MemNew<Extractor>();
    if (extractor == nullptr) errorReporter.OutOfMemory();
    // Cleared here so the final message reflects only the prompts of this run.
    extractor->passwordRefused = false;

    options.RewindArchiveNames();
    const char* name = nullptr;
    const wchar16* wideName = nullptr;
    while (options.NextArchiveName(&name, &wideName)) {
        StrCopyBounded(extractor->archiveName, name, sizeof(extractor->archiveName));
        // A null wide name is copied as an empty string, so the wide buffer always holds a
        // terminated name.
        WideCopyBounded(extractor->wideArchiveName, EmptyIfNull(wideName), kNameBufferSize);
        ExtractOneArchive(*extractor, options);
    }

    const uint32_t taken = extractor->extractedCount;
    // Taking nothing outside a listing is a Warning. The "nothing extracted" text is left out when
    // a refused password already explains it.
    if (taken == 0 && options.mode != ExtractionMode::List) {
        if (!extractor->passwordRefused) ErrorMessage(MessageText(MsgNothingExtracted));
        errorReporter.SetExitCode(ExitCode::Warning);
    }
    MemDelete(extractor);
    return taken;
}

void ExtractOneArchive(Extractor& extractor, ExtractionOptions& options) {
    ArchiveFile* archive = MemNew<ArchiveFile>();
    if (archive == nullptr) errorReporter.OutOfMemory();

    // The do/while(false) lets every failure break straight to the single MemDelete of the
    // archive.
    do {
        if (!archive->OpenOrReport(extractor.archiveName, extractor.wideArchiveName)) {
            errorReporter.SetExitCode(ExitCode::OpenError);
            break;
        }
        if (!archive->LocateArchive(true)) {
            // A module without an archive only gets the "nothing extracted" warning.
            if (ExtEquals(extractor.archiveName, "quz"))
                errorReporter.SetExitCode(ExitCode::Warning);
            break;
        }
        // A wrong password for encrypted headers closes the archive while its leading
        // blocks are scanned; that has been reported, and nothing more can be read.
        if (!archive->IsOpen()) break;

        extractor.archiveLength = archive->Length();
        // A password typed for encrypted headers serves the files too.
        if (archive->Password()[0] != 0)
            StrCopyBounded(extractor.password, archive->Password(), sizeof(extractor.password));
        // These flags are reset for each archive, so state from the previous archive's last item
        // does not carry over.
        extractor.continuesInNext = false;
        extractor.lastItemExtracted = false;
        extractor.stopAtNextFile = false;

        // ProcessBlock consumes the header just read and leaves the archive at the next one; the
        // pass ends on its first false.
        int32_t size = archive->ReadBlockHeader();
        while (ProcessBlock(extractor, options, *archive, size)) size = archive->ReadBlockHeader();
    } while (false);

    MemDelete(archive);
}
