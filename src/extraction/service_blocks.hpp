#pragma once
// Service data that belongs to the item extracted last: its security descriptor
// ("ACL") and its alternate data streams ("STM"). Only NT file systems have either.

#include "foundation/strings.hpp"

class ArchiveFile;
struct ExtractionOptions;

// The archive is positioned after a service block header; name / wideName (may be
// null) are the output names of the last item. Other block names change nothing. The
// caller moves on with SkipToNextBlock.
void ApplyServiceBlock(ExtractionOptions& options, ArchiveFile& archive, const char* name,
                       const wchar16* wideName);
