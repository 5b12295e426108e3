#pragma once
// Writes a whole archive run: signature and main header, the comment block, one file
// block per entry with its data, the end block; split into volumes when asked, with each
// split file's parts flagged and checked the way the reader expects:
//   part that continues   flag 0x0002, dataCrc = CRC-32 of this part's packed bytes
//   part that continues a previous one   flag 0x0001
//   every part            packedSize of this part, unpackedSize of the whole file
//   last part             dataCrc = CRC-32 of the whole unpacked file
//   volume end block      flag 0x0001 when another volume follows

#include <cstdint>
#include <string>
#include <vector>

#include "comment_source.hpp"
#include "filter_transforms.hpp"
#include "input_scanner.hpp"
#include "name_encoding.hpp"
#include "output_volumes.hpp"
#include "service_attachments.hpp"
#include "ppmd_encoder.hpp"
#include "progress_line.hpp"

struct PackOptions {
    UnicodeNameForm nameForm = UnicodeNameForm::Compact;
    int level = 0;  // 0 stored, 1..5 compressed
    bool solid = false;
    // Solid: a new stream starts once the current one has taken this many input bytes
    // (0: one stream). Streams are compressed side by side like non-solid files.
    uint64_t solidBytes = 0;
    bool ppmd = false;  // PPMd for every compressed file; level 5 tries LZ and PPMd
    PpmdSettings ppmdSettings;
    std::string password;         // empty: no encryption
    bool encryptHeaders = false;  // every header after the main header (needs a password)
    bool saltPerFile = false;     // a fresh salt per file instead of one per run
    VolumePlan volumes;           // firstName: the archive's (first volume's) name
    bool hasComment = false;
    CommentData comment;
    bool verbose = false;  // print each entry as it is stored
    // Streams and security data, each written right after its entry's block; one that
    // names no entry is an error.
    std::vector<ServiceAttachment> attachments;
    FilterMode filterMode = FilterMode::Auto;  // filters for compressed files
    uint32_t filterChannels = 0;               // delta channels when forced (0: chosen)
    bool allTimes = false;  // creation and last-access times too, where the system keeps them
    ProgressLine* progress = nullptr;  // told the bytes read and coded; optional
    // Threads compressing the files of a non-solid archive, or the streams of a split solid
    // one (0: one per processor). The archive is the same bytes whatever the number.
    unsigned threads = 0;
};

struct PackSummary {
    std::vector<std::string> volumes;  // names written, first volume first
    uint64_t files = 0;
    uint64_t folders = 0;
    uint64_t unpackedBytes = 0;
    uint64_t packedBytes = 0;
    uint64_t filteredFiles = 0;
    uint64_t ppmdFiles = 0;  // files whose data is PPMd-coded
    std::vector<std::string> warnings;
};

// Throws PackError; on failure nothing is left on disk.
PackSummary WriteArchive(const ScanResult& scan, const PackOptions& options);
