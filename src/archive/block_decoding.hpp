#pragma once
// Internal to the archive reader: helpers shared by the block decoders.

#include <cstdint>

class ArchiveFile;
class DiskFile;
class HeaderReader;
struct EntryHeader;

// Reads until count bytes are in or the file ends (or a read fails silently);
// the number of bytes read, never negative.
int32_t ReadFully(DiskFile& file, void* buffer, int32_t count);

// Logs message id with one text argument through the error log (nothing is shown
// after a cancel or for ids without text).
void LogArchiveMessage(uint32_t id, const char* argument);

// Decodes a file (0x74) or service (0x7A) block from the reader (positioned after
// the common part) into header. false: a field the block needs lies beyond the
// bytes read (the header is damaged). On success *check is the header check
// computed over the bytes the block's flags say it covers.
bool DecodeEntryBlock(ArchiveFile& archive, HeaderReader& reader, EntryHeader& header, bool isFile,
                      uint16_t* check);

// The 32-bit MS-DOS date and time into a DateTime (sub-second part 0).
void DecodeDosTime(uint32_t dosTime, struct DateTime* out);
