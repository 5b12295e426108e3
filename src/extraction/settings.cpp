/*
 * Holds the single process-wide SfxSettings and extraction totals, the end-of-run wipe of secrets,
 * and ExtractionOptions, whose mask and archive-name lists are filled by the Add methods and read
 * back in order through a cursor that RewindArchiveNames restarts.
 */
#include "extraction/settings.hpp"

#include "integrity/key_derivation.hpp"
#include "integrity/secure_wipe.hpp"

SfxSettings sfxSettings;
ExtractionTotals g_extractionTotals;

void WipeRunSecrets() {
    WipeSecret(sfxSettings.password, sizeof(sfxSettings.password));
    WipeKeyCache();
}

ExtractionOptions::ExtractionOptions()
    : restoreSecurity(false), mode(ExtractionMode::Extract), listEntry(nullptr), linkFreeBelow(0) {
    // The destination buffers are zeroed whole, while the link-free folders need only a leading
    // terminator, because an empty folder there means nothing has been checked yet.
    MemFill(destination, 0, sizeof(destination));
    MemFill(wideDestination, 0, sizeof(wideDestination));
    linkFreeFolder[0] = 0;
    wideLinkFreeFolder[0] = 0;
}

ExtractionOptions::~ExtractionOptions() {
    masks.Clear();
    archiveNames.Clear();
}

// Masks are stored with no wide form.
void ExtractionOptions::AddMask(const char* mask) { masks.AppendName(mask, nullptr); }

void ExtractionOptions::AddArchiveName(const char* name, const wchar16* wideName) {
    archiveNames.AppendName(name, wideName);
}

bool ExtractionOptions::NextArchiveName(const char** name, const wchar16** wideName) {
    return archiveNames.GetNext(name, wideName);
}

void ExtractionOptions::RewindArchiveNames() { archiveNames.Rewind(); }
