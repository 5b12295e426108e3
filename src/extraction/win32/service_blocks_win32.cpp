#include "extraction/service_blocks.hpp"

// Security descriptors and streams are restored by the NT security code, which is not
// part of this build yet; until then their service blocks are passed over.
void ApplyServiceBlock(ExtractionOptions&, ArchiveFile&, const char*, const wchar16*) {}
