#pragma once
// The two records that say what a run does: SfxSettings (one per process,
// filled by the command line, the script and the dialogs) and
// ExtractionOptions (one per extraction, fixed values; declared below).

#include <cstdint>

static const int kSettingsTextSize = 1024;
static const int kPasswordSize = 128;

struct SfxSettings {
    char moduleName[kSettingsTextSize];   // full path of the running module = the archive
    char commandTail[kSettingsTextSize];  // command line after the program name
    int32_t silentMode;                   // 0 normal, 1 nothing shown, other: shown, starts at once
    bool silentFromCommandLine;           // later "Silent" lines and the temp-mode question are ignored
    bool overwriteAll;                    // replace existing files without asking
    bool skipExisting;                    // keep existing files without asking
    bool tempMode;                        // extract into a temporary folder removed at the end
    bool tempDeclined;                    // the user said No to the temporary-mode question
    bool savePath;                        // remember the chosen destination
    char scriptDestination[kSettingsTextSize];  // destination proposed by the script
    char* displayText;                    // owned (MemAlloc) or null
    char* licenseText;                    // owned (MemAlloc) or null
    char* scriptText;                     // owned (MemAlloc) or null: the archive comment
    int32_t scriptLength;
    char password[kPasswordSize];         // kept password; wiped at the end of the run
};

// The one process-wide instance; zero-initialised at start.
extern SfxSettings g_settings;

// Overwrites every byte of a secret (the compiler may not drop this store).
void WipeSecret(void* data, uint32_t size);
