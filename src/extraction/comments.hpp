#pragma once
// Service data (comments, security descriptors, streams) and the archive
// comment, which is the script of the run.

#include <cstdint>

#include "foundation/grow_array.hpp"
#include "foundation/strings.hpp"

class ArchiveFile;
class DiskFile;

// Unpacks the data of the service block just read (the archive is positioned
// after its header) into array (resized to the unpacked size) or, when file is
// given, into file; with neither, the data is only checked. false on a damaged header, an
// unsupported method, encrypted data without a password at hand, or a CRC mismatch (the array is
// emptied).
bool UnpackServiceData(ArchiveFile& archive, GrowArray<uint8_t>* array, DiskFile* file);

// Reads the archive comment as narrow ANSI text (array, no terminator) and, when
// wide is given, as UTF-16 too. true when it has at least one character. The
// archive position is the same afterwards.
bool LoadComment(ArchiveFile& archive, GrowArray<uint8_t>& array, GrowArray<wchar16>* wide);

// Reads the comment of the module's own archive. text: a fresh zero-terminated
// copy (MemAlloc; the caller frees it with MemFree), or null with length 0.
void ReadModuleComment(const char* modulePath, char** text, int32_t* length);
