// The Delete command. The value comes from the archive, so it is confined to the
// destination folder: drive, root, network, stream and parent-folder forms delete nothing.
#include "foundation/file_system.hpp"
#include "foundation/paths.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "setup/script_commands.hpp"

namespace {

// A component made only of dots and blanks is "." or ".." to the system (it drops
// trailing dots and blanks), so it could leave the folder.
bool IsDotsOnly(const char* begin, const char* end) {
    for (const char* p = begin; p < end; p++) {
        if (*p != '.' && *p != ' ') return false;
    }
    return true;
}

// Moves an entry that cannot be deleted out of the way: "<name>.<n>.tmp" with the first
// free n, deleted at the next restart where the system can do that.
void MoveAside(const FoundEntry& entry) {
    const uint32_t maxAttempts = 10000;
    char aside[kNameBufferSize];
    for (uint32_t n = 0; n < maxAttempts; n++) {
        int length = FormatN(aside, sizeof(aside), "%s.%d.tmp", entry.name, static_cast<int>(n));
        if (length <= 0 || static_cast<size_t>(length) >= sizeof(aside) - 1)
            return;  // the name would be cut, and a cut name may be the entry itself
        if (FileExists(aside, nullptr)) continue;
        if (RenameFile(entry.name, entry.wideName, aside, nullptr) && NtMajorVersion() != 0)
            DeleteAtRestart(aside);
        return;
    }
}

}  // namespace

bool IsSafeDeleteValue(const char* value) {
    if (value[0] == 0 || StrChr(value, ':') != nullptr) return false;
    const char* begin = value;
    for (;;) {
        const char* end = begin;
        while (*end != 0 && !IsPathSeparator(static_cast<unsigned char>(*end))) end++;
        if (end == begin || IsDotsOnly(begin, end))
            return false;  // empty component (a root or "\\" form) or a dots-only one
        if (*end == 0) return true;
        begin = end + 1;
    }
}

bool IsRootFolder(const char* folder) {
    size_t length = StrLen(folder);
    if (length < 4) return true;
    char root[kNameBufferSize];
    RootOfPath(folder, root, sizeof(root));
    AddTrailingBackslash(root, sizeof(root));
    return length <= StrLen(root);
}

void DeleteMatching(const char* folder, const char* value, bool folderIsRoot) {
    if (!IsSafeDeleteValue(value)) return;
    char mask[kNameBufferSize];
    StrCopyBounded(mask, folder, sizeof(mask));
    AddTrailingBackslash(mask, sizeof(mask));
    size_t used = StrLen(mask);
    if (used + StrLen(value) >= sizeof(mask)) return;  // a cut mask would name something else
    StrCopy(mask + used, value);

    // A link among the folders of the value would lead the search outside.
    for (char* p = mask + used; *p != 0; p++) {
        if (!IsPathSeparator(static_cast<unsigned char>(*p))) continue;
        char separator = *p;
        *p = 0;
        uint32_t attributes = AttributesOf(mask, nullptr);
        *p = separator;
        if (attributes != kNoAttributes && (attributes & kAttrReparsePoint) != 0) return;
    }

    // Wildcards in a root folder would sweep away whole folder trees of a drive.
    bool guardRoot = folderIsRoot && HasWildcards(value, nullptr);

    DirScanner scanner;
    scanner.SetPattern(mask);
    static FoundEntry entry;  // large; the module is single-threaded
    while (scanner.Next(&entry)) {
        ClearAttributesOf(entry.name, entry.wideName);
        // A link to a folder is removed as a link: its target lies outside.
        bool isFolder = entry.isDir && (entry.attributes & kAttrReparsePoint) == 0;
        if (isFolder && NtMajorVersion() != 4) {
            if (guardRoot) return;
            RemoveFolderTree(entry.name);
        } else if (entry.isDir && !isFolder) {
            RemoveFolder(entry.name, entry.wideName);
        }
        if (FileExists(entry.name, entry.wideName) && !RemoveFile(entry.name, entry.wideName))
            MoveAside(entry);
    }
}

void RunDeleteCommand(const char* value) {
    char folder[kNameBufferSize];
    if (GetCurrentFolder(folder, sizeof(folder)))
        DeleteMatching(folder, value, IsRootFolder(folder));
}
