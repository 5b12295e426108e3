// POSIX file systems have neither NT security descriptors nor alternate data streams.
#include "extraction/ntfs_system.hpp"

bool SystemHasSecurityData() { return false; }

bool SystemHasStreams() { return false; }

bool EnableSecurityPrivileges() { return false; }

bool SetSecurityOf(const char*, const wchar16*, uint32_t, const uint8_t*, uint32_t) {
    return false;
}
