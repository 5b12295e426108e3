#pragma once
// Output files: clearing the way for an extracted file (the replace question, renames,
// read-only files, missing folders) and creating it.

#include <cstdint>

#include "foundation/strings.hpp"

class DiskFile;
struct ExtractionOptions;

// Makes sure the name is free and, with a file object, creates the file there. When
// the name exists the user is asked (AskReplace): Yes replaces, No refuses (false with
// *userRefused set), Rename writes a new name into name (the wide name becomes empty),
// Cancel ends the run. Without a file object an existing file is removed so that a
// folder can take its place. name is a kNameBufferSize buffer; wideName may be null.
bool CreateOutputFile(ExtractionOptions& options, DiskFile* file, char* name, uint32_t dosTime,
                      uint64_t unpackedSize, bool* userRefused, wchar16* wideName);

// When name exists only as the short (8.3) alias of a file with another long name,
// moves that file aside and back so that its alias changes; true when it did. Always
// false on file systems without short aliases.
bool FreeShortName(const char* name, const wchar16* wideName);

// True when a folder on the way to name, below the destination, is a link (a symbolic
// link or, on Windows, any reparse point such as a junction): entering it would put the
// entry somewhere outside the destination. With wholeName the last part counts too
// (for a folder entry, whose times and attributes would be set through it). The
// destination itself may be a link: it is the user's or the packager's choice. The
// folder of a name found free of links is remembered in options, and the names that
// follow in the same folder are not looked at again.
bool LeadsThroughLink(ExtractionOptions& options, const char* name, const wchar16* wideName,
                      bool wholeName);
