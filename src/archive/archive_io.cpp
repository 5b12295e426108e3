// Small helpers of the archive reader: complete reads and message logging.
#include "archive/block_decoding.hpp"
#include "foundation/disk_file.hpp"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"

// Loops because one Read may deliver fewer bytes than asked; the first zero or negative return
// stops it, and the bytes gathered so far are returned, so callers compare with count.
int32_t ReadFully(DiskFile& file, void* buffer, int32_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    while (total < count) {
        int32_t got = file.Read(bytes + total, count - total);
        if (got <= 0) break;
        total += got;
    }
    return total;
}

void LogArchiveMessage(uint32_t id, const char* argument) {
    ErrorMessage(MessageText(id), argument);
}
