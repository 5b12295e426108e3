#pragma once
// Service data that belongs to the item extracted last: its security descriptor
// ("ACL") and its alternate data streams ("STM"). Only NT file systems have either;
// elsewhere security data is passed over and stream data is only checked.

#include <cstdint>

#include "foundation/strings.hpp"

class ArchiveFile;
struct ExtractionOptions;

// The archive is positioned after a service block header; name / wideName (may be
// null) are the output names of the last item. "ACL" (when the options restore
// security) and "STM" are applied; other block names change nothing. The caller moves
// on with SkipToNextBlock.
void ApplyServiceBlock(ExtractionOptions& options, ArchiveFile& archive, const char* name,
                       const wchar16* wideName);

// Sets the descriptor of the block's data on the item: owner, group and access list,
// plus the system access list when the security privilege was granted (the privileges
// are requested once per process). A refused call: message 996 and a warning.
void RestoreSecurity(ArchiveFile& archive, const char* name, const wchar16* wideName);

// Writes the block's data into the stream of the item named by the block's extraData,
// leaving the item's times and read-only bit as they were.
void RestoreStream(ArchiveFile& archive, const char* name, const wchar16* wideName);

// A stream name from the archive (UTF-16 units, colon first): only a name that can
// open nothing but a stream of the file it is appended to passes. Refused: no leading
// colon, an empty name, "." or "..", a separator, a control or wildcard character, a
// device name, a third colon, or a second colon not followed by a stream type ("$DATA").
bool IsSafeStreamName(const wchar16* units, int32_t count);

enum class StreamPathResult { Made, TooLong, Refused };

// base + stream name into out (outSize units, terminated). A one-character base gets
// ".\" in front, so that "a" + ":info" is not read as drive a:.
StreamPathResult MakeStreamPath(const wchar16* base, const wchar16* streamName,
                                int32_t streamLength, wchar16* out, int32_t outSize);

// ---- tests only ----
// Replaces what the system offers; null goes back to the system's own.
struct NtfsSystemOverride {
    bool hasSecurityData;
    bool hasStreams;
    bool (*enablePrivileges)();
    bool (*setSecurity)(const char* name, const wchar16* wideName, uint32_t information,
                        const uint8_t* descriptor, uint32_t size);
};
void OverrideNtfsSystem(const NtfsSystemOverride* calls);
// Forgets that the privileges were requested.
void ResetSecurityPrivilegeState();
