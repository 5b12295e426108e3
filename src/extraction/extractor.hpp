#pragma once
// The extraction loop: every entry of the module's archive (and its volumes) into the
// current folder. StartExtraction makes one Extractor, which is the DataPipe between
// the archive, the decoder and the output files, and hands every block to ProcessBlock.

#include <cstdint>

#include "archive/data_pipe.hpp"
#include "extraction/settings.hpp"
#include "foundation/strings.hpp"

class ArchiveFile;
class LzDecoder;

class Extractor : public DataPipe {
public:
    // Makes the decoder and its window (running out of memory ends the process).
    Extractor();
    // Frees the decoder and wipes the password.
    ~Extractor();
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;

    // ---- fields ----
    LzDecoder* decoder;       // owned; one stream for all files, so solid files continue it
    uint32_t extractedCount;  // folders and files taken for extraction
    char archiveName[kNameBufferSize];
    wchar16 wideArchiveName[kNameBufferSize];
    char password[kPasswordBufferSize];  // filled by the options or the first prompt
    bool lastItemExtracted;              // service blocks that follow apply to this item
    bool stopAtNextFile;                 // after a 0x76/0x79 block or an "AV" service block
    char outputName[kNameBufferSize];
    wchar16 wideOutputName[kNameBufferSize];
    bool passwordRefused;        // the user gave no password for an encrypted file
    uint64_t listedPackedParts;  // a listing: packed bytes of the earlier parts of a split entry
};

// The whole extraction of one archive (the module itself) into the current folder, or
// its test (ExtractionMode::Test: nothing written). The exit code is left in the error
// reporter, the counts in g_extractionTotals.
void StartExtraction(const char* archiveName, ExtractionMode mode = ExtractionMode::Extract);

// The passes of StartExtraction with the caller's options (a listing brings its own);
// the number of entries taken.
uint32_t ExtractArchives(const char* archiveName, ExtractionOptions& options);

// One pass over one archive and its volumes.
void ExtractOneArchive(Extractor& extractor, ExtractionOptions& options);

// Handles the block just read (headerSize is what ReadBlockHeader returned). false ends
// the pass over this archive; true leaves the archive at the next block.
bool ProcessBlock(Extractor& extractor, ExtractionOptions& options, ArchiveFile& archive,
                  int32_t headerSize);
