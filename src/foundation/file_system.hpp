#pragma once
// File-system operations other than reading and writing file data: attributes,
// existence, deletion, renaming, folders, folder times, full names, the current and the
// temporary folder, and a directory scanner.
//
// Every operation that takes a name takes it twice, narrow and wide (either may be
// null); the wide one is used when NtMajorVersion() is non-zero and the wide name is
// non-null and non-empty, otherwise the narrow one. Inside the module paths use `\`;
// the POSIX half turns it into `/` at the system call. None of these operations reports
// to the error reporter: each returns its result and the caller decides.

#include <cstdint>

#include "foundation/date_time.hpp"
#include "foundation/strings.hpp"

// Attribute bits the module relies on (the POSIX half maps read-only to the write
// permission bits and the folder bit to S_ISDIR).
const uint32_t kAttrReadOnly = 0x01;
const uint32_t kAttrHidden = 0x02;
const uint32_t kAttrSystem = 0x04;
const uint32_t kAttrDirectory = 0x10;
const uint32_t kAttrArchive = 0x20;
const uint32_t kAttrReparsePoint = 0x400;
const uint32_t kNoAttributes = 0xFFFFFFFF;  // AttributesOf: the file does not exist

// ---- attributes, existence, deletion, names ----
uint32_t AttributesOf(const char* name, const wchar16* wideName);
bool FileExists(const char* name, const wchar16* wideName);
bool IsFolderAttr(uint32_t attributes);
bool SetAttributesOf(const char* name, const wchar16* wideName, uint32_t attributes);
bool ClearAttributesOf(const char* name, const wchar16* wideName);
// True when a file just created where nothing stood already has these attributes, so
// that setting them would change nothing.
bool NewFileHasAttributes(uint32_t attributes);
bool RemoveFile(const char* name, const wchar16* wideName);
// Removes an empty folder (RemoveDirectory).
bool RemoveFolder(const char* name, const wchar16* wideName);
// Removes a folder with everything in it, silently (the shell's delete operation on
// Windows). Links inside are removed, never followed.
bool RemoveFolderTree(const char* name);
// Renames or moves a file or folder (MoveFile); fails when the target exists.
bool RenameFile(const char* from, const wchar16* wideFrom, const char* to, const wchar16* wideTo);
// Schedules deletion at the next restart (MoveFileEx, delay until reboot); false where
// the system has no such thing (POSIX).
bool DeleteAtRestart(const char* name);
// The full path of name (GetFullPathNameA, 1024 bytes); on failure name itself is
// copied (nothing is copied when destination and name are the same buffer).
void GetFullName(const char* name, char* destination);

// ---- current and temporary folder ----
// The current folder, without a trailing separator unless it is a root; false when it
// does not fit into size bytes.
bool GetCurrentFolder(char* out, uint32_t size);
bool SetCurrentFolder(const char* name);
// The system's temporary folder with a trailing backslash (GetTempPathA).
bool GetTempFolder(char* out, uint32_t size);

// ---- folders ----
// Creates a folder and sets its attributes. 0 on success, 2 when a parent folder is
// missing, 1 on any other failure (e.g. it exists already).
int32_t MakeFolder(const char* name, const wchar16* wideName, uint32_t attributes);
// Creates every folder along the path (split at backslashes only); the last name too
// unless skipLast or the path ends with a separator. Existing folders are passed over.
void MakeFolderChain(const char* name, const wchar16* wideName, bool skipLast);
// Sets a folder's times (each may be null or empty); a read-only folder is made
// writable for it and set back. Does nothing when NtMajorVersion() is 0.
void SetFolderTimes(const char* name, const DateTime* modification, const DateTime* creation,
                    const DateTime* access);

// ---- directory scanning ----
struct FoundEntry {
    char name[kNameBufferSize];         // folder part of the mask + the found name
    wchar16 wideName[kNameBufferSize];  // the same in UTF-16; empty when plain ASCII
    uint64_t size;
    uint32_t attributes;
    bool isDir;
    DateTime mtime;                   // last write, local time
    DateTime ctime;                   // creation (empty where the system keeps none)
    DateTime atime;                   // last access
    char shortName[kNameBufferSize];  // 8.3 alias, empty when there is none
};

class DirScanner {
public:
    DirScanner();
    ~DirScanner();
    DirScanner(const DirScanner&) = delete;
    DirScanner& operator=(const DirScanner&) = delete;

    // The mask (folder part plus a name that may hold wildcards). Starts over; the wide
    // mask becomes the mask's wide form.
    void SetPattern(const char* narrowMask);
    // The same with a wide mask given too (used when non-empty); either may be null.
    void SetPatternPair(const char* narrowMask, const wchar16* wideGiven);
    // Fills entry with the next match; "." and ".." are never returned. false when
    // there are no more (or the search fails).
    bool Next(FoundEntry* entry);

    char mask[kNameBufferSize];
    wchar16 wideMask[kNameBufferSize];
    bool first;
    intptr_t handle;  // search handle; -1 when none

private:
    void CloseSearch();  // ends a running search (platform half)
};

// Information on one named file without wildcards: false when the name holds wildcards
// or the file is not found.
bool FindOne(const char* name, const wchar16* wideName, FoundEntry* entry);
