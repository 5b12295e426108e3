#pragma once
// Turns the FILES/FOLDERS of the command line into the list of entries to store.
//
// Naming: each input is stored under its own last path component, a folder with its whole
// tree below it ("docs" -> "docs", "docs\a.txt", ...). An input whose last component is
// "." or ".." (for example "build/.") stores the folder's contents without the folder
// itself. Folder entries follow their contents, so that the extraction sets a folder's
// time after its files have been written into it.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "packer_platform.hpp"

struct InputEntry {
    std::string diskPath;        // path to open
    std::u16string archiveName;  // stored name, backslash separators
    bool isFolder = false;
    uint64_t size = 0;
    int64_t mtimeSeconds = 0;
    uint32_t mtimeNanoseconds = 0;
    FileStamp created;  // where the system keeps one
    FileStamp accessed;
    bool readOnly = false;
    bool archiveBit = true;  // as Windows keeps it; always set elsewhere
};

struct ScanResult {
    std::vector<InputEntry> entries;
    std::set<FileIdentity> inputFiles;  // every file that will be read
    std::vector<std::string> warnings;
};

// Scans the inputs. Files whose identity is in skip (the archive being replaced) are
// passed over inside folders; named directly, they are an error. Throws PackError for
// missing or unreadable inputs, names that cannot be stored and duplicate names.
ScanResult ScanInputs(const std::vector<std::string>& inputs, const std::set<FileIdentity>& skip);

// The identity of an existing file, following links; false when it does not exist.
bool IdentityOf(const std::string& path, FileIdentity& identity);
