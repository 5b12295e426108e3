#pragma once
// DiskFile: the one object through which the module opens, creates, reads, writes,
// positions and closes files. It carries the narrow name (ANSI code page; UTF-8 on
// POSIX) and an optional wide UTF-16 name; the wide name is used when NtMajorVersion()
// is non-zero and the wide name is non-empty.
//
// Failures of Read, Write, Seek, Tell and Close go to the error reporter while
// reportErrors is set (they end the process); only Open and Create return failure.
// A file made by Create that is still open when the object dies, or when CloseAll runs
// on the fatal path, is deleted: an output file survives only an explicit Close.

#include <cstdint>

#include "foundation/strings.hpp"

struct DateTime;

// Origins of Seek and RawSeek.
enum SeekOrigin : int32_t { SeekStart = 0, SeekCurrent = 1, SeekEnd = 2 };

class DiskFile {
public:
    static const intptr_t kInvalidHandle = -1;  // all bits set: no file open
    static const int32_t kOpenFileSlots = 256;  // size of the open-file table

    DiskFile();
    virtual ~DiskFile();
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // Opens an existing file for reading (and writing with update). Shares reading,
    // and writing too when shareWrite is set or shareForWriting is true. On failure
    // the names and the handle keep their previous values.
    bool Open(const char* name, const wchar16* wideName, bool update = false,
              bool shareForWriting = false);
    // Open; on failure "Cannot open %s" is logged; no exit code.
    bool OpenOrReport(const char* name, const wchar16* wideName);

    // Creates or empties a file for reading and writing. The names are stored and
    // created becomes true even when it fails.
    bool Create(const char* name, const wchar16* wideName);
    // Create; on failure exit code CreateError is recorded and "Cannot create %s" logged.
    bool CreateOrReport(const char* name, const wchar16* wideName);
    // Creates a file only where nothing exists under the name (nothing is replaced, no
    // link is followed); otherwise like Create. Sets createdNew on success.
    bool CreateNew(const char* name, const wchar16* wideName);

    // true when nothing was open; a failed close is reported when reportErrors is set.
    bool Close();
    // Closes if open, then deletes the file by its names; the result of the deletion.
    bool CloseAndDelete();

    // Bytes read, 0 at the end of the file, -1 on a failure that was not reported.
    int32_t Read(void* buffer, int32_t count);
    // One byte; 0 when nothing was read.
    uint8_t ReadByte();
    // Writes all bytes; after a failure asks Retry / Cancel (Cancel ends the process).
    void Write(const void* buffer, int32_t count);

    void Seek(int32_t origin, int64_t offset);
    // Never reports. Negative offsets from the current position or the end are made
    // absolute first. true on a closed file.
    bool RawSeek(int32_t origin, int64_t offset);
    // Current position; -1 on a failure that was not reported.
    int64_t Tell();
    // File length; the position is unchanged afterwards.
    int64_t Length();

    // Asks the file system for room for size bytes without changing the length, so a
    // file cut short (a killed run, a power cut) never looks complete by its size. Where
    // the system cannot reserve room this way it does nothing.
    void Preallocate(int64_t size);
    // Ends the file at the current position.
    bool TruncateHere();
    // Modification, creation, last access; each may be null or empty (left unchanged).
    bool SetTimes(const DateTime* modification, const DateTime* creation, const DateTime* access);
    // Sets the file-system attributes by the stored names.
    bool SetAttributes(uint32_t attributes);
    // A file is open and it is a character device or a pipe.
    bool IsDevice();

    bool IsOpen() const { return handle != kInvalidHandle; }

    // Reads of this file go through a buffer from now on: many small reads (block
    // headers, small files' data) and seeks within what was read then cost no system
    // call. Reads of at least half the buffer go straight to the caller. Writes and
    // truncation put the system's position back where the reader stands first. Without
    // memory for the buffer reads stay unbuffered.
    void UseReadAhead();

    static const int32_t kReadAheadSize = 65536;

    // ---- fields ----
    intptr_t handle;    // HANDLE on Windows, descriptor on POSIX
    bool created;       // made by Create (an output file)
    bool reportErrors;  // failures go to the error reporter
    bool shareWrite;    // Open grants others write sharing
    char name[kNameBufferSize];
    wchar16 wideName[kNameBufferSize];
    uint32_t closeCount;  // incremented by every Close
    // Made by CreateNew: nothing stood under the name, and on systems where that makes
    // a plain file (kCreateNewIsPlainFile) it is no device either.
    bool createdNew;

private:
    void StoreNames(const char* newName, const wchar16* newWideName);
    bool Adopt(intptr_t newHandle, const char* newName, const wchar16* newWideName);
    int32_t ReadUnbuffered(void* buffer, int32_t count);
    // The reader's position without reporting; -1 when the system does not know it.
    int64_t Position();
    int32_t ReadBuffered(uint8_t* buffer, int32_t count);
    // Empties the read-ahead buffer; the position of the system file is then where the
    // reader stands, or unknown (aheadStart -1) when it could not be put there.
    void SettleReadAhead();
    void ForgetReadAhead(int64_t systemPosition);

    // Read-ahead (null: off). The buffer holds the file's bytes from aheadStart on,
    // aheadFill of them, of which aheadPos are handed out; the system file stands at
    // aheadStart + aheadFill. aheadStart is -1 (and the buffer empty) when that
    // position is not known.
    uint8_t* readAhead;
    bool readAheadWanted;
    int32_t aheadFill;
    int32_t aheadPos;
    int64_t aheadStart;
    void EnterIntoOpenFiles();
    void RemoveFromOpenFiles();
};

// Closes every file in the open-file table with error reports off; created (unfinished)
// files are deleted. true when every file was closed (and every created one deleted).
bool CloseAll();

// Restores a file's position at the end of a scope, unless the file was closed (or
// closed and reopened) in between.
class PositionGuard {
public:
    explicit PositionGuard(DiskFile& file);
    ~PositionGuard();
    PositionGuard(const PositionGuard&) = delete;
    PositionGuard& operator=(const PositionGuard&) = delete;

private:
    DiskFile& file;
    int64_t savedPosition;
    uint32_t savedCloseCount;
};

// ---- platform half (win32/disk_file_system.cpp, posix/disk_file_system.cpp) ----
// Thin calls with the meaning of CreateFile, ReadFile, ... ; no reporting here.
namespace SystemFile {
// Opens an existing file (OPEN_EXISTING, sequential-scan hint). wide: use wideName.
intptr_t OpenExisting(const char* name, const wchar16* wideName, bool wide, bool update,
                      bool shareWrite);
// Creates or truncates (CREATE_ALWAYS) for reading and writing, sharing reading.
intptr_t CreateAlways(const char* name, const wchar16* wideName, bool wide);
// Creates a file that must not exist yet (CREATE_NEW; a link under the name counts as
// existing), for reading and writing, sharing reading.
intptr_t CreateNew(const char* name, const wchar16* wideName, bool wide);
// True where CreateNew always makes a plain file (never opens a device).
extern const bool kCreateNewIsPlainFile;
bool Close(intptr_t handle);
// Bytes read into *done; false on failure.
bool Read(intptr_t handle, void* buffer, int32_t count, int32_t* done);
bool Write(intptr_t handle, const void* buffer, int32_t count, int32_t* done);
// Moves to origin + offset (offset >= 0 for current and end); the new position or -1.
int64_t Seek(intptr_t handle, int32_t origin, int64_t offset);
bool SetEndHere(intptr_t handle);
// Reserves room for size bytes, leaving the visible length as it is; false when the
// system cannot (nothing changes then).
bool ReserveSpace(intptr_t handle, int64_t size);
// File times as UTC file times; null leaves a time unchanged.
bool SetTimes(intptr_t handle, const uint64_t* creation, const uint64_t* access,
              const uint64_t* modification);
bool IsDevice(intptr_t handle);
}  // namespace SystemFile
