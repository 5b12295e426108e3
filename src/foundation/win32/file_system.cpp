// The Win32 half of the file-system operations: each makes the call its comment names.
#include "foundation/file_system.hpp"

#include <windows.h>
#include <shellapi.h>

#include "foundation/code_pages.hpp"
#include "foundation/paths.hpp"
#include "foundation/platform.hpp"

namespace {
// Wide calls are made only on NT (a nonzero major version) and only when a non-empty wide name
// exists; otherwise the narrow name is used.
bool UseWide(const wchar16* wideName) {
    return NtMajorVersion() != 0 && wideName != nullptr && wideName[0] != 0;
}
const wchar_t* AsWide(const wchar16* name) { return reinterpret_cast<const wchar_t*>(name); }
// A null narrow name becomes the empty string, so the A calls never receive a null pointer.
const char* Narrow(const char* name) { return name != nullptr ? name : ""; }

// Joins the two FILETIME halves into one 64-bit count, the reverse of Split.
uint64_t Join(const FILETIME& time) {
    return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}
FILETIME Split(uint64_t value) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(value);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

// Matches only "." and "..": the terminator checks keep ".x" and "..." from matching. It reads at
// most three bytes and stops at the first terminator.
bool IsDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The fields that both find-data forms share.
void FillCommon(FoundEntry* entry, DWORD attributes, DWORD sizeHigh, DWORD sizeLow,
                const FILETIME& written, const FILETIME& made, const FILETIME& accessed) {
    // High 2 and low 5 give 2 << 32 | 5 = 8589934597 bytes.
    entry->size = static_cast<uint64_t>(sizeHigh) << 32 | sizeLow;
    entry->attributes = attributes;
    entry->isDir = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry->mtime = DateTimeFromFileTime(Join(written));
    entry->ctime = DateTimeFromFileTime(Join(made));
    entry->atime = DateTimeFromFileTime(Join(accessed));
}
}  // namespace

uint32_t AttributesOf(const char* name, const wchar16* wideName) {
    // On failure GetFileAttributes returns INVALID_FILE_ATTRIBUTES, and that value is passed
    // through unchanged.
    return UseWide(wideName) ? GetFileAttributesW(AsWide(wideName))
                             : GetFileAttributesA(Narrow(name));
}

bool SetAttributesOf(const char* name, const wchar16* wideName, uint32_t attributes) {
    return (UseWide(wideName) ? SetFileAttributesW(AsWide(wideName), attributes)
                              : SetFileAttributesA(Narrow(name), attributes)) != 0;
}

// A new file may inherit attributes from its folder (not content-indexed, compressed):
// the archived attributes are always set.
bool NewFileHasAttributes(uint32_t) { return false; }

bool RemoveFile(const char* name, const wchar16* wideName) {
    return (UseWide(wideName) ? DeleteFileW(AsWide(wideName)) : DeleteFileA(Narrow(name))) != 0;
}

bool RemoveFolder(const char* name, const wchar16* wideName) {
    return (UseWide(wideName) ? RemoveDirectoryW(AsWide(wideName))
                              : RemoveDirectoryA(Narrow(name))) != 0;
}

// Deletes a folder and everything inside it through the shell, with no dialogs or confirmation
// prompts.
bool RemoveFolderTree(const char* name) {
    // The shell's delete wants a list of names ended by two zero bytes.
    char names[kNameBufferSize + 1];
    size_t length = StrLen(Narrow(name));
    // An empty name is refused, and so is one that leaves no room for both terminators, checked
    // before anything is copied.
    if (length == 0 || length >= kNameBufferSize) return false;
    MemCopy(names, name, length);
    names[length] = 0;
    names[length + 1] = 0;
    SHFILEOPSTRUCTA operation;
    MemFill(&operation, 0, sizeof(operation));
    operation.wFunc = FO_DELETE;
    operation.pFrom = names;
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
    // A zero result alone does not show that every item went, so an aborted operation also counts
    // as failure.
    return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

bool RenameFile(const char* from, const wchar16* wideFrom, const char* to, const wchar16* wideTo) {
    // The wide call is used only when both names have wide forms; if either lacks one, both go
    // through the narrow call.
    if (UseWide(wideFrom) && UseWide(wideTo))
        return MoveFileW(AsWide(wideFrom), AsWide(wideTo)) != 0;
    return MoveFileA(Narrow(from), Narrow(to)) != 0;
}

bool DeleteAtRestart(const char* name) {
    // A null target together with MOVEFILE_DELAY_UNTIL_REBOOT schedules the file's deletion for
    // the next system start instead of moving it.
    return MoveFileExA(Narrow(name), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

void GetFullName(const char* name, char* destination) {
    char full[kNameBufferSize];
    char* namePart = nullptr;
    // The call returns 0 on failure and the needed size when full is too small, so only 0 < length
    // < sizeof(full) means full holds the result.
    DWORD length = GetFullPathNameA(Narrow(name), sizeof(full), full, &namePart);
    if (length != 0 && length < sizeof(full)) {
        StrCopy(destination, full);
    } else if (destination != name) {
        StrCopyBounded(destination, Narrow(name), kNameBufferSize);
    }
}

bool GetCurrentFolder(char* out, uint32_t size) {
    if (size == 0) return false;
    // When out is too small the call returns the size it needs, so length >= size is treated as
    // failure and out is emptied.
    DWORD length = GetCurrentDirectoryA(size, out);
    if (length == 0 || length >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}

bool SetCurrentFolder(const char* name) { return SetCurrentDirectoryA(Narrow(name)) != 0; }

bool GetTempFolder(char* out, uint32_t size) {
    if (size < 2) return false;
    DWORD length = GetTempPathA(size, out);
    // Length must stay below size - 1 so the added backslash and terminator still fit. For
    // example, size 10 and "C:\Temp" (7) become "C:\Temp\" with the terminator at out[8].
    if (length == 0 || length >= size - 1) {
        out[0] = 0;
        return false;
    }
    if (out[length - 1] != '\\') {
        out[length] = '\\';
        out[length + 1] = 0;
    }
    return true;
}

// Returns 0 when the folder is made, 2 when part of the path is missing, and 1 for any other
// failure, such as the folder already existing.
int32_t MakeFolder(const char* name, const wchar16* wideName, uint32_t attributes) {
    BOOL made = UseWide(wideName) ? CreateDirectoryW(AsWide(wideName), nullptr)
                                  : CreateDirectoryA(Narrow(name), nullptr);
    if (made) {
        // Attributes are applied after creation, and a failure to apply them is not reported.
        SetAttributesOf(name, wideName, attributes);
        return 0;
    }
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 2 : 1;
}

void SetFolderTimes(const char* name, const DateTime* modification, const DateTime* creation,
                    const DateTime* access) {
    // Does nothing outside NT.
    if (NtMajorVersion() == 0) return;
    uint32_t attributes = AttributesOf(name, nullptr);
    // A read-only folder has its attributes cleared so it can be opened for writing; the saved
    // attributes are put back afterwards.
    bool cleared = attributes != kNoAttributes && (attributes & kAttrReadOnly) != 0;
    if (cleared) ClearAttributesOf(name, nullptr);
    HANDLE folder = CreateFileA(Narrow(name), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return;
    FILETIME times[3];
    const FILETIME* given[3] = {nullptr, nullptr, nullptr};
    const DateTime* wanted[3] = {creation, access, modification};
    for (int i = 0; i < 3; ++i) {
        // A missing time, or one whose year is 0, is passed as null so that time stays unchanged.
        if (wanted[i] == nullptr || wanted[i]->year == 0) continue;
        times[i] = Split(DateTimeToFileTime(*wanted[i]));
        given[i] = &times[i];
    }
    // The result of SetFileTime is not checked.
    SetFileTime(folder, given[0], given[1], given[2]);
    CloseHandle(folder);
    if (cleared) SetAttributesOf(name, nullptr, attributes);
}

// A handle of -1 means no search is open, and first makes the next call to Next start a new
// search.
DirScanner::DirScanner() : first(true), handle(-1) {
    mask[0] = 0;
    wideMask[0] = 0;
}

DirScanner::~DirScanner() { CloseSearch(); }

void DirScanner::CloseSearch() {
    // Resets handle to -1, so a second call does nothing.
    if (handle != -1) FindClose(reinterpret_cast<HANDLE>(handle));
    handle = -1;
}

// Each call returns one more entry matching the mask. The first successful call opens the search
// and later calls continue it with the stored handle; first stays true until a search has opened.
// Dot entries, names too long to join with the folder part, and names without a narrow form are
// passed over by looping.
bool DirScanner::Next(FoundEntry* entry) {
    // With no mask set there is nothing to search for.
    if (mask[0] == 0 && wideMask[0] == 0) return false;
    for (;;) {
        if (NtMajorVersion() != 0) {
            WIN32_FIND_DATAW found;
            wchar16 searchMask[kNameBufferSize];
            // The wide mask is preferred; without one, the narrow mask is converted on every pass.
            if (wideMask[0] != 0)
                WideCopy(searchMask, wideMask);
            else if (!NarrowToWide(mask, searchMask, kNameBufferSize))
                return false;
            if (first) {
                HANDLE search = FindFirstFileW(AsWide(searchMask), &found);
                if (search == INVALID_HANDLE_VALUE) return false;
                // An earlier search is closed only after the new one has opened.
                CloseSearch();
                handle = reinterpret_cast<intptr_t>(search);
            } else if (handle == -1 || !FindNextFileW(reinterpret_cast<HANDLE>(handle), &found)) {
                return false;
            }
            first = false;
            // Full name: the mask's folder part and the found name; a name that does not
            // fit is passed over rather than cut into another name.
            const wchar16* foundName = reinterpret_cast<const wchar16*>(found.cFileName);
            // The distance from the mask's start to its name part is taken as the length of the
            // folder prefix that found names are joined to.
            size_t folderLength = static_cast<size_t>(NameOfPathWide(searchMask) - searchMask);
            if (folderLength + WideLen(foundName) >= kNameBufferSize) continue;
            MemCopy(entry->wideName, searchMask, folderLength * sizeof(wchar16));
            WideCopy(entry->wideName + folderLength, foundName);
            // An entry whose name has no narrow form is skipped.
            if (!WideToNarrow(entry->wideName, entry->name, kNameBufferSize)) continue;
            // The 8.3 short name is optional and is left empty when it cannot be converted.
            if (!WideToNarrow(reinterpret_cast<const wchar16*>(found.cAlternateFileName),
                              entry->shortName, kNameBufferSize))
                entry->shortName[0] = 0;
            FillCommon(entry, found.dwFileAttributes, found.nFileSizeHigh, found.nFileSizeLow,
                       found.ftLastWriteTime, found.ftCreationTime, found.ftLastAccessTime);
        } else {
            WIN32_FIND_DATAA found;
            char searchMask[kNameBufferSize];
            if (mask[0] != 0)
                StrCopy(searchMask, mask);
            else if (!WideToNarrow(wideMask, searchMask, kNameBufferSize))
                return false;
            if (first) {
                HANDLE search = FindFirstFileA(searchMask, &found);
                if (search == INVALID_HANDLE_VALUE) return false;
                CloseSearch();
                handle = reinterpret_cast<intptr_t>(search);
            } else if (handle == -1 || !FindNextFileA(reinterpret_cast<HANDLE>(handle), &found)) {
                return false;
            }
            first = false;
            size_t folderLength = static_cast<size_t>(NameOfPath(searchMask) - searchMask);
            if (folderLength + StrLen(found.cFileName) >= kNameBufferSize) continue;
            MemCopy(entry->name, searchMask, folderLength);
            StrCopy(entry->name + folderLength, found.cFileName);
            // On this path the narrow name is primary, so a failed wide conversion only leaves the
            // wide name empty.
            if (!NarrowToWide(entry->name, entry->wideName, kNameBufferSize))
                entry->wideName[0] = 0;
            StrCopyBounded(entry->shortName, found.cAlternateFileName, kNameBufferSize);
            FillCommon(entry, found.dwFileAttributes, found.nFileSizeHigh, found.nFileSizeLow,
                       found.ftLastWriteTime, found.ftCreationTime, found.ftLastAccessTime);
        }
        // A wide name that is plain ASCII is cleared, leaving the narrow name as the only form.
        if (IsPlainAsciiWide(entry->wideName)) entry->wideName[0] = 0;
        // A dot entry loops on to the next found name.
        if (!IsDotEntry(NameOfPath(entry->name))) return true;
    }
}
