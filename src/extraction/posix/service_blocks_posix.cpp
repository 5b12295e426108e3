#include "extraction/service_blocks.hpp"

// POSIX file systems have neither NT security descriptors nor alternate streams: such
// service data is passed over.
void ApplyServiceBlock(ExtractionOptions&, ArchiveFile&, const char*, const wchar16*) {}
