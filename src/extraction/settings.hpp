#pragma once
// The two records that say what a run does: SfxSettings (one per process, filled by
// the command line, the script and the dialogs) and ExtractionOptions (one per
// extraction, with the fixed values this program always uses).

#include <cstdint>

#include "foundation/name_list.hpp"
#include "foundation/strings.hpp"

class ArchiveFile;
class Extractor;

struct SfxSettings {
    char moduleName[kNameBufferSize];   // full path of the running module = the archive
    char commandTail[kNameBufferSize];  // command line after the program name
    int32_t silentMode;                 // 0 normal, 1 nothing shown, other: shown, starts at once
    bool silentFromCommandLine;  // later "Silent" lines and the temp-mode question are ignored
    bool overwriteAll;           // replace existing files without asking
    bool skipExisting;           // keep existing files without asking
    bool tempMode;               // extract into a temporary folder removed at the end
    bool tempDeclined;           // the user said No to the temporary-mode question
    bool savePath;               // remember the chosen destination
    bool extractOnly;            // only the files: no programs, deletions, shortcuts
                                 // or temporary folder (asked for on the command line)
    char scriptDestination[kNameBufferSize];  // destination proposed by the script
    char* displayText;                        // owned (MemAlloc) or null
    char* licenseText;                        // owned (MemAlloc) or null
    char* scriptText;                         // owned (MemAlloc) or null: the archive comment
    int32_t scriptLength;
    char password[kPasswordBufferSize];  // kept password; wiped at the end of the run
};

// The one process-wide instance; zero-initialised at start.
extern SfxSettings sfxSettings;

// The end of a run, on every front end: the kept password and the key cache (which
// holds the passwords its keys came from) are overwritten.
void WipeRunSecrets();

// What a pass over the archive does with each entry: write it, decode and check it
// without writing anything, or only list it.
enum class ExtractionMode : int32_t { Extract, Test, List };

// What the last StartExtraction met: entries taken (files, folders), their unpacked and
// packed bytes, and whether the archive's headers are encrypted. Front ends show it.
struct ExtractionTotals {
    uint32_t files;
    uint32_t folders;
    uint64_t bytes;
    uint64_t packedBytes;
};
extern ExtractionTotals g_extractionTotals;

// What one extraction does. Made fresh for every StartExtraction; an ArchiveFile made
// without options keeps a default record of its own.
struct ExtractionOptions {
    ExtractionOptions();   // all empty; restoreSecurity off (the default record)
    ~ExtractionOptions();  // frees the lists and wipes the record
    ExtractionOptions(const ExtractionOptions&) = delete;
    ExtractionOptions& operator=(const ExtractionOptions&) = delete;

    void AddMask(const char* mask);
    void AddArchiveName(const char* name, const wchar16* wideName);
    // The next archive name with its wide form (null when it has none); false at the end.
    bool NextArchiveName(const char** name, const wchar16** wideName);
    void RewindArchiveNames();

    NameList masks;         // an entry is taken when one mask matches (MatchPath)
    NameList archiveNames;  // archives to extract, in order
    bool restoreSecurity;   // apply "ACL" service data
    ExtractionMode mode;    // Extract unless a test or a listing was asked for
    // A listing: called for every file block instead of unpacking it (entry_listing.hpp);
    // returns what ProcessBlock returns. Null otherwise.
    bool (*listEntry)(Extractor& extractor, ArchiveFile& archive, bool matched);
    char destination[kNameBufferSize];         // prefix of every output name
    wchar16 wideDestination[kNameBufferSize];  // empty: converted from destination

    // The folder part (with its last separator) of the output name last found to lead
    // through no link, both forms, and the destination length it was checked below: the
    // files that follow in the same folder need no new look at the file system. Empty:
    // nothing checked.
    char linkFreeFolder[kNameBufferSize];
    wchar16 wideLinkFreeFolder[kNameBufferSize];
    size_t linkFreeBelow;
};
