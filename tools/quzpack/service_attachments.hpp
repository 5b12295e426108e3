#pragma once
// Service data attached to stored entries from the command line:
//   --stream ENTRY:NAME=FILE   the content of FILE as the alternate data stream NAME of
//                              ENTRY (a block "STM"; extraData = ":NAME" in UTF-16LE)
//   --acl ENTRY=FILE           FILE, a self-relative security descriptor in binary form,
//                              as ENTRY's security data (a block "ACL")
// ENTRY is the name as stored ("docs/a.txt" or "docs\a.txt"). Each block follows the
// block of its entry, compressed and encrypted like the files.

#include <string>
#include <vector>

#include "le_bytes.hpp"

struct ServiceAttachment {
    bool security = false;      // "ACL"; otherwise "STM"
    std::u16string entryName;   // backslash separators
    std::u16string streamName;  // ":NAME" (streams only)
    Bytes data;
};

// Reads the option values and their files. Throws UsageError for a value that cannot be
// split, PackError for a file that cannot be read.
std::vector<ServiceAttachment> LoadAttachments(const std::vector<std::string>& streams,
                                               const std::vector<std::string>& securityFiles);

// The stream name as extraData bytes.
Bytes StreamNameBytes(const std::u16string& streamName);
