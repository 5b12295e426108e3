#include "extraction/service_blocks.hpp"

// POSIX file systems have neither NT security descriptors nor alternate streams: such
// service data is passed over.
void ApplyServiceBlock(ExtractionOptions& options, ArchiveFile& archive, const char* name,
                       const wchar16* wideName) {
    (void)options;
    (void)archive;
    (void)name;
    (void)wideName;
}
