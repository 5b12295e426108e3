#pragma once
// The file-block half of the extraction loop: password, method check, folders, and
// unpacking a file through the pipe into its output file.

#include <cstdint>

#include "foundation/strings.hpp"

class ArchiveFile;
class Extractor;
struct EntryHeader;
struct ExtractionOptions;

// What the loop has decided about the current file block.
struct EntryJob {
    bool matched = false;              // the masks select the entry
    wchar16* wideEntryName = nullptr;  // the entry's wide name, or null
    bool testOnly = false;             // unpack without writing
    bool extract = false;              // the data is read
    bool skipSolid = false;            // decoded only to keep a solid stream going
};

// Asks for the password of an encrypted entry unless one is at hand. false when the
// user gave none: the refusal is logged and the pass over the archive ends.
bool ObtainPassword(Extractor& extractor, const EntryHeader& header);

// Entries of a method this program cannot unpack are reported and not extracted.
void CheckMethod(const EntryHeader& header, EntryJob* job);

// Creates the folder of a folder entry (replacing a file of its name when the user
// agrees) and gives it its time.
void ExtractFolder(Extractor& extractor, ExtractionOptions& options, const EntryHeader& header);

// Creates the output file of a file entry, unpacks its data through the pipe, checks
// its CRC and finishes or deletes it. Returns the result of ProcessBlock.
bool UnpackEntry(Extractor& extractor, ExtractionOptions& options, ArchiveFile& archive,
                 EntryJob& job);

// The last steps for a block whose data was not read: the pass ends after a failed
// volume switch or a closed archive, else the data is passed over.
bool FinishBlock(Extractor& extractor, ArchiveFile& archive, const EntryJob& job);
