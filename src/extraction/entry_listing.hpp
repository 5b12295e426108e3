#pragma once
// The listing of an archive: one line per entry (size, packed size, time, attributes,
// method, encrypted, name) through the log, and the totals at the end. Nothing is read
// beyond the headers and nothing is written.

#include <cstdint>

class ArchiveFile;
class Extractor;
struct EntryHeader;

// Lists every entry of the archive (and its volumes) with the column titles before and
// the totals after; the exit code is left in the error reporter (0 unless the archive
// could not be read), the counts in g_extractionTotals.
void StartListing(const char* archiveName);

// The listing's step for one file block (ExtractionOptions::listEntry).
bool ListEntryBlock(Extractor& extractor, ArchiveFile& archive, bool matched);

// The column titles, logged before the first entry.
void LogListingHeading();

// One line for the entry whose header the archive holds now (its name already reduced
// to the safe relative form). packedParts is the packed size of its earlier volume parts.
void LogListedEntry(const EntryHeader& header, bool folder, uint64_t packedParts);

// The totals line from g_extractionTotals.
void LogListingTotals();
