// The POSIX half of the file-system operations. Each maps the Win32 call of the same
// meaning: read-only is "no write permission bit", a folder is S_ISDIR, a symbolic link
// is reported like a Windows reparse point (with the folder bit when it leads to a
// folder) and is removed, never followed, when deleting.
#include "foundation/file_system.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/code_pages.hpp"
#include "foundation/paths.hpp"
#include "foundation/platform.hpp"
#include "foundation/posix/system_path.hpp"
#include "foundation/wildcard.hpp"

namespace {
bool PathOf(const char* name, const wchar16* wideName, char* out) {
    return SystemPath(name, wideName, UseWideName(wideName), out);
}

uint64_t FileTimeOf(const struct timespec& time) {
    int64_t seconds =
        static_cast<int64_t>(time.tv_sec) + static_cast<int64_t>(kFileTimeUnixEpochSeconds);
    if (seconds < 0) return 0;
    return static_cast<uint64_t>(seconds) * kFileTimeUnitsPerSecond +
           static_cast<uint64_t>(time.tv_nsec) / 100;
}

struct timespec TimespecOf(const DateTime* time) {
    struct timespec result;
    result.tv_sec = 0;
    result.tv_nsec = UTIME_OMIT;
    if (time == nullptr || time->year == 0) return result;
    uint64_t fileTime = DateTimeToFileTime(*time);
    result.tv_sec = static_cast<time_t>(static_cast<int64_t>(fileTime / kFileTimeUnitsPerSecond) -
                                        static_cast<int64_t>(kFileTimeUnixEpochSeconds));
    result.tv_nsec = static_cast<long>(fileTime % kFileTimeUnitsPerSecond) * 100;
    return result;
}

// Attributes of what path names itself (lstat); links as reparse points.
uint32_t AttributesOfPath(const char* path, struct stat* info) {
    if (lstat(path, info) != 0) return kNoAttributes;
    uint32_t attributes = 0;
    if (S_ISLNK(info->st_mode)) {
        attributes |= kAttrReparsePoint;
        struct stat target;
        if (stat(path, &target) == 0 && S_ISDIR(target.st_mode)) attributes |= kAttrDirectory;
    } else if (S_ISDIR(info->st_mode)) {
        attributes |= kAttrDirectory;
    } else {
        attributes |= kAttrArchive;
    }
    if ((info->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 && !S_ISLNK(info->st_mode))
        attributes |= kAttrReadOnly;
    return attributes;
}

bool IsDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Removes everything inside the open folder fd, then nothing else; links are removed,
// not followed. depth guards the stack against absurdly deep trees.
bool EmptyFolder(int fd, int depth) {
    if (depth > 256) return false;
    DIR* folder = fdopendir(fd);
    if (folder == nullptr) {
        close(fd);
        return false;
    }
    // Entries cannot be removed from a folder without write permission.
    struct stat self;
    if (fstat(fd, &self) == 0 && (self.st_mode & S_IWUSR) == 0)
        fchmod(fd, self.st_mode | S_IWUSR | S_IXUSR);
    bool ok = true;
    for (;;) {
        errno = 0;
        struct dirent* item = readdir(folder);
        if (item == nullptr) break;
        if (IsDotEntry(item->d_name)) continue;
        struct stat info;
        if (fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            int child = openat(fd, item->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !EmptyFolder(child, depth + 1)) ok = false;
            if (unlinkat(fd, item->d_name, AT_REMOVEDIR) != 0) ok = false;
        } else if (unlinkat(fd, item->d_name, 0) != 0) {
            ok = false;
        }
    }
    closedir(folder);
    return ok;
}

// Appends one path part with lexical "." and ".." handling (never above the root).
void AppendPart(char* out, size_t* length, const char* part, size_t partLength) {
    if (partLength == 0 || (partLength == 1 && part[0] == '.')) return;
    if (partLength == 2 && part[0] == '.' && part[1] == '.') {
        while (*length > 1 && out[*length - 1] != '\\') --*length;
        if (*length > 1) --*length;  // drop the separator too, unless at the root
        out[*length] = 0;
        return;
    }
    if (*length > 1) out[(*length)++] = '\\';
    MemCopy(out + *length, part, partLength);
    *length += partLength;
    out[*length] = 0;
}
}  // namespace

uint32_t AttributesOf(const char* name, const wchar16* wideName) {
    char path[kSystemPathSize];
    struct stat info;
    if (!PathOf(name, wideName, path)) return kNoAttributes;
    return AttributesOfPath(path, &info);
}

bool SetAttributesOf(const char* name, const wchar16* wideName, uint32_t attributes) {
    char path[kSystemPathSize];
    struct stat info;
    if (!PathOf(name, wideName, path) || lstat(path, &info) != 0) return false;
    if (S_ISLNK(info.st_mode)) return true;  // a link has no permissions of its own
    mode_t mode = info.st_mode & 07777;
    // Windows ignores the read-only bit on folders; taking a folder's write permission
    // away here would make every later file inside it fail to extract.
    if (S_ISDIR(info.st_mode)) return true;
    if ((attributes & kAttrReadOnly) != 0)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else if ((mode & S_IWUSR) == 0)
        mode |= S_IWUSR;
    return mode == (info.st_mode & 07777) || chmod(path, mode) == 0;
}

bool NewFileHasAttributes(uint32_t attributes) {
    // A new file gets 0666 less the umask: writable by its owner unless the umask says
    // otherwise, which SetAttributesOf would then put right. The umask is read once (the
    // module runs on one thread).
    static int ownerMayWrite = -1;
    if (ownerMayWrite < 0) {
        mode_t mask = umask(0);
        umask(mask);
        ownerMayWrite = (mask & S_IWUSR) == 0 ? 1 : 0;
    }
    return (attributes & kAttrReadOnly) == 0 && ownerMayWrite == 1;
}

bool RemoveFile(const char* name, const wchar16* wideName) {
    char path[kSystemPathSize];
    return PathOf(name, wideName, path) && unlink(path) == 0;
}

bool RemoveFolder(const char* name, const wchar16* wideName) {
    char path[kSystemPathSize];
    return PathOf(name, wideName, path) && rmdir(path) == 0;
}

bool RemoveFolderTree(const char* name) {
    char path[kSystemPathSize];
    if (name == nullptr || name[0] == 0 || !SystemPath(name, nullptr, false, path)) return false;
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool emptied = EmptyFolder(fd, 0);
    return rmdir(path) == 0 && emptied;
}

bool RenameFile(const char* from, const wchar16* wideFrom, const char* to, const wchar16* wideTo) {
    char source[kSystemPathSize];
    char target[kSystemPathSize];
    bool wide = UseWideName(wideFrom) && UseWideName(wideTo);
    if (!SystemPath(from, wideFrom, wide, source) || !SystemPath(to, wideTo, wide, target))
        return false;
    // MoveFile never replaces an existing target.
    struct stat info;
    if (lstat(target, &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(source, target) == 0;
}

bool DeleteAtRestart(const char*) { return false; }

void GetFullName(const char* name, char* destination) {
    const char* given = name != nullptr ? name : "";
    char full[kNameBufferSize];
    size_t length = 0;
    bool ok = true;
    if (IsPathSeparator(static_cast<uint8_t>(given[0]))) {
        full[0] = '\\';
        full[1] = 0;
        length = 1;
    } else {
        ok = GetCurrentFolder(full, sizeof(full));
        length = ok ? StrLen(full) : 0;
    }
    const char* part = given;
    while (ok && *part != 0) {
        while (IsPathSeparator(static_cast<uint8_t>(*part))) ++part;
        const char* end = part;
        while (*end != 0 && !IsPathSeparator(static_cast<uint8_t>(*end))) ++end;
        size_t partLength = static_cast<size_t>(end - part);
        if (length + partLength + 2 > sizeof(full))
            ok = false;
        else
            AppendPart(full, &length, part, partLength);
        part = end;
    }
    if (ok)
        StrCopy(destination, full);
    else if (destination != name)
        StrCopyBounded(destination, given, kNameBufferSize);
}

bool GetCurrentFolder(char* out, uint32_t size) {
    if (size == 0 || getcwd(out, size) == nullptr) {
        if (size != 0) out[0] = 0;
        return false;
    }
    ToModuleSeparators(out);
    return true;
}

bool SetCurrentFolder(const char* name) {
    char path[kSystemPathSize];
    return SystemPath(name, nullptr, false, path) && chdir(path) == 0;
}

bool GetTempFolder(char* out, uint32_t size) {
    const char* folder = getenv("TMPDIR");
    if (folder == nullptr || folder[0] != '/') folder = "/tmp";
    size_t length = StrLen(folder);
    while (length > 1 && folder[length - 1] == '/') --length;
    if (length + 2 > size) {
        if (size != 0) out[0] = 0;
        return false;
    }
    MemCopy(out, folder, length);
    out[length] = '\\';
    out[length + 1] = 0;
    ToModuleSeparators(out);
    return true;
}

int32_t MakeFolder(const char* name, const wchar16* wideName, uint32_t attributes) {
    char path[kSystemPathSize];
    if (!PathOf(name, wideName, path)) return 1;
    if (mkdir(path, 0777) != 0) return errno == ENOENT || errno == ENOTDIR ? 2 : 1;
    SetAttributesOf(name, wideName, attributes);
    return 0;
}

void SetFolderTimes(const char* name, const DateTime* modification, const DateTime*,
                    const DateTime* access) {
    if (NtMajorVersion() == 0) return;
    char path[kSystemPathSize];
    if (!SystemPath(name, nullptr, false, path)) return;
    // The owner may set the times of a read-only folder: no attribute dance needed.
    // Creation times are not kept by POSIX file systems.
    struct timespec times[2] = {TimespecOf(access), TimespecOf(modification)};
    utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW);
}

DirScanner::DirScanner() : first(true), handle(-1) {
    mask[0] = 0;
    wideMask[0] = 0;
}

DirScanner::~DirScanner() { CloseSearch(); }

void DirScanner::CloseSearch() {
    if (handle != -1) closedir(reinterpret_cast<DIR*>(handle));
    handle = -1;
}

bool DirScanner::Next(FoundEntry* entry) {
    if (mask[0] == 0 && wideMask[0] == 0) return false;
    // The mask in narrow (UTF-8) form: the wide one on a "wide" system, as elsewhere.
    char narrowMask[kNameBufferSize];
    if (UseWideName(wideMask)) {
        if (!WideToNarrow(wideMask, narrowMask, sizeof(narrowMask))) return false;
    } else {
        StrCopyBounded(narrowMask, mask, sizeof(narrowMask));
    }
    const char* pattern = NameOfPath(narrowMask);
    size_t folderLength = static_cast<size_t>(pattern - narrowMask);
    bool single = !HasWildcards(pattern, nullptr);

    for (;;) {
        const char* foundName = nullptr;
        if (single) {
            // A name without wildcards names one entry: look at it exactly (the file
            // system is case-sensitive here).
            if (!first) return false;
            first = false;
            foundName = pattern;
        } else {
            if (first) {
                char folder[kSystemPathSize];
                char folderNarrow[kNameBufferSize];
                MemCopy(folderNarrow, narrowMask, folderLength);
                folderNarrow[folderLength] = 0;
                if (folderLength == 0) StrCopy(folderNarrow, ".");
                if (!SystemPath(folderNarrow, nullptr, false, folder)) return false;
                DIR* opened = opendir(folder);
                if (opened == nullptr) return false;
                CloseSearch();
                handle = reinterpret_cast<intptr_t>(opened);
                first = false;
            }
            if (handle == -1) return false;
            struct dirent* item = readdir(reinterpret_cast<DIR*>(handle));
            if (item == nullptr) return false;
            if (IsDotEntry(item->d_name) || !WildcardMatch(pattern, item->d_name)) continue;
            foundName = item->d_name;
        }
        if (IsDotEntry(foundName)) return false;
        if (folderLength + StrLen(foundName) >= kNameBufferSize) {
            if (single) return false;
            continue;  // would be cut into another name: pass over it
        }
        MemCopy(entry->name, narrowMask, folderLength);
        StrCopy(entry->name + folderLength, foundName);
        char path[kSystemPathSize];
        struct stat info;
        if (!SystemPath(entry->name, nullptr, false, path)) continue;
        uint32_t attributes = AttributesOfPath(path, &info);
        if (attributes == kNoAttributes) {
            if (single) return false;
            continue;  // vanished since it was listed
        }
        if (!NarrowToWide(entry->name, entry->wideName, kNameBufferSize)) entry->wideName[0] = 0;
        if (IsPlainAsciiWide(entry->wideName)) entry->wideName[0] = 0;
        entry->size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
        entry->attributes = attributes;
        entry->isDir = (attributes & kAttrDirectory) != 0;
        entry->mtime = DateTimeFromFileTime(FileTimeOf(info.st_mtim));
        entry->ctime = DateTime();
        entry->atime = DateTimeFromFileTime(FileTimeOf(info.st_atim));
        entry->shortName[0] = 0;
        return true;
    }
}
