#include "foundation/disk_file.hpp"

#include "foundation/code_pages.hpp"
#include "foundation/date_time.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "foundation/memory.hpp"
#include "foundation/platform.hpp"

namespace {
// Every successfully opened or created file, so that the fatal path can close them all.
DiskFile* openFiles[DiskFile::kOpenFileSlots];
// Non-zero while CloseAll runs.
int32_t closeAllDepth = 0;

bool UseWide(const wchar16* wideName) {
    return NtMajorVersion() != 0 && wideName != nullptr && wideName[0] != 0;
}

// A read from a device or pipe may refuse large counts; one retry asks for this much.
const int32_t kDeviceReadLimit = 20000;

// Reads of at least this many bytes bypass the read-ahead buffer.
const int32_t kDirectRead = DiskFile::kReadAheadSize / 2;
}  // namespace

DiskFile::DiskFile()
    : handle(kInvalidHandle),
      created(false),
      reportErrors(true),
      shareWrite(false),
      closeCount(0),
      createdNew(false),
      readAhead(nullptr),
      readAheadWanted(false),
      aheadFill(0),
      aheadPos(0),
      aheadStart(-1) {
    name[0] = 0;
    wideName[0] = 0;
}

DiskFile::~DiskFile() {
    if (IsOpen()) {
        if (created)
            CloseAndDelete();
        else
            Close();
    }
    MemFree(readAhead);
}

void DiskFile::UseReadAhead() { readAheadWanted = true; }

void DiskFile::ForgetReadAhead(int64_t systemPosition) {
    aheadFill = 0;
    aheadPos = 0;
    aheadStart = systemPosition < 0 ? -1 : systemPosition;
}

void DiskFile::SettleReadAhead() {
    if (aheadPos == aheadFill) {
        // The system file stands where the reader does already.
        ForgetReadAhead(aheadStart < 0 ? -1 : aheadStart + aheadFill);
        return;
    }
    int64_t here = aheadStart + aheadPos;
    ForgetReadAhead(SystemFile::Seek(handle, SeekStart, here) == here ? here : -1);
}

void DiskFile::StoreNames(const char* newName, const wchar16* newWideName) {
    // Both are copied first to locals: a caller may pass this file's own buffers.
    char narrowCopy[kNameBufferSize];
    wchar16 wideCopy[kNameBufferSize];
    if (newWideName != nullptr)
        WideCopyBounded(wideCopy, newWideName, kNameBufferSize);
    else
        wideCopy[0] = 0;
    if (newName != nullptr)
        StrCopyBounded(narrowCopy, newName, kNameBufferSize);
    else if (!WideToNarrow(wideCopy, narrowCopy, kNameBufferSize))
        narrowCopy[0] = 0;
    MemCopy(wideName, wideCopy, sizeof(wideCopy));
    MemCopy(name, narrowCopy, sizeof(narrowCopy));
}

void DiskFile::EnterIntoOpenFiles() {
    for (int32_t i = 0; i < kOpenFileSlots; ++i) {
        if (openFiles[i] == nullptr) {
            openFiles[i] = this;
            return;
        }
    }
    // All slots taken: the file works normally but CloseAll will not see it.
}

void DiskFile::RemoveFromOpenFiles() {
    for (int32_t i = 0; i < kOpenFileSlots; ++i) {
        if (openFiles[i] == this) {
            openFiles[i] = nullptr;
            return;
        }
    }
}

bool DiskFile::Open(const char* newName, const wchar16* newWideName, bool update,
                    bool shareForWriting) {
    bool wide = UseWide(newWideName);
    intptr_t opened = SystemFile::OpenExisting(newName != nullptr ? newName : "", newWideName, wide,
                                               update, shareWrite || shareForWriting);
    created = false;
    createdNew = false;
    if (opened == kInvalidHandle) return false;
    // A file object reused without Close keeps no stale slot or handle.
    if (IsOpen()) Close();
    handle = opened;
    ForgetReadAhead(0);
    StoreNames(newName, newWideName);
    EnterIntoOpenFiles();
    return true;
}

bool DiskFile::OpenOrReport(const char* newName, const wchar16* newWideName) {
    if (Open(newName, newWideName, false, false)) return true;
    errorReporter.ReportOpenError(newName != nullptr ? newName : "");
    return false;
}

bool DiskFile::Create(const char* newName, const wchar16* newWideName) {
    // A file still open here is closed first: creating the same name again must not
    // meet this object's own handle.
    if (IsOpen()) Close();
    bool wide = UseWide(newWideName);
    return Adopt(SystemFile::CreateAlways(newName != nullptr ? newName : "", newWideName, wide),
                 newName, newWideName);
}

bool DiskFile::CreateNew(const char* newName, const wchar16* newWideName) {
    if (IsOpen()) Close();
    bool wide = UseWide(newWideName);
    bool made = Adopt(SystemFile::CreateNew(newName != nullptr ? newName : "", newWideName, wide),
                      newName, newWideName);
    createdNew = made;
    return made;
}

bool DiskFile::Adopt(intptr_t newHandle, const char* newName, const wchar16* newWideName) {
    handle = newHandle;
    created = true;
    createdNew = false;
    ForgetReadAhead(0);
    StoreNames(newName, newWideName);
    if (IsOpen()) EnterIntoOpenFiles();
    return IsOpen();
}

bool DiskFile::CreateOrReport(const char* newName, const wchar16* newWideName) {
    if (Create(newName, newWideName)) return true;
    errorReporter.SetExitCode(ExitCode::CreateError);
    errorReporter.ReportCreateError(newName != nullptr ? newName : "");
    return false;
}

bool DiskFile::Close() {
    bool closed = true;
    if (IsOpen()) {
        closed = SystemFile::Close(handle);
        if (closed || closeAllDepth == 0) RemoveFromOpenFiles();
        handle = kInvalidHandle;
        ForgetReadAhead(-1);
        if (!closed && reportErrors) {
            ++closeCount;
            errorReporter.ReportCloseError(name);
        }
    }
    ++closeCount;
    return closed;
}

bool DiskFile::CloseAndDelete() {
    if (IsOpen()) Close();
    return RemoveFile(name, wideName);
}

int32_t DiskFile::Read(void* buffer, int32_t count) {
    if (count < 0) count = 0;
    if (readAheadWanted && readAhead == nullptr && IsOpen()) {
        readAhead = static_cast<uint8_t*>(MemAlloc(kReadAheadSize));
        ForgetReadAhead(-1);  // unbuffered seeks may have moved the file: ask the system
    }
    if (readAhead != nullptr) return ReadBuffered(static_cast<uint8_t*>(buffer), count);
    return ReadUnbuffered(buffer, count);
}

int32_t DiskFile::ReadBuffered(uint8_t* buffer, int32_t count) {
    int32_t total = aheadFill - aheadPos;
    if (total > count) total = count;
    MemCopy(buffer, readAhead + aheadPos, static_cast<size_t>(total));
    aheadPos += total;
    int32_t rest = count - total;
    if (rest == 0) return total;

    // The buffer is used up: the system file stands where the reader does.
    if (aheadStart < 0) aheadStart = SystemFile::Seek(handle, SeekCurrent, 0);
    if (aheadStart < 0 || rest >= kDirectRead) {
        // Large reads go straight to the caller; so does every read of a file whose
        // position cannot be known (a pipe).
        int64_t position = aheadStart < 0 ? -1 : aheadStart + aheadFill;
        int32_t got = ReadUnbuffered(buffer + total, rest);
        ForgetReadAhead(got < 0 || position < 0 ? -1 : position + got);
        if (got < 0) return total > 0 ? total : -1;
        return total + got;
    }
    int64_t position = aheadStart + aheadFill;
    int32_t got = ReadUnbuffered(readAhead, kReadAheadSize);
    if (got < 0) {
        ForgetReadAhead(-1);
        return total > 0 ? total : -1;
    }
    ForgetReadAhead(position);
    aheadFill = got;
    aheadPos = got < rest ? got : rest;
    MemCopy(buffer + total, readAhead, static_cast<size_t>(aheadPos));
    return total + aheadPos;
}

int32_t DiskFile::ReadUnbuffered(void* buffer, int32_t count) {
    int32_t done = 0;
    if (SystemFile::Read(handle, buffer, count, &done)) return done;
    if (IsDevice() && count > kDeviceReadLimit) {
        if (SystemFile::Read(handle, buffer, kDeviceReadLimit, &done)) return done;
        return -1;
    }
    if (reportErrors) errorReporter.ReportReadError(name);
    return -1;
}

uint8_t DiskFile::ReadByte() {
    uint8_t byte = 0;
    return Read(&byte, 1) == 1 ? byte : 0;
}

void DiskFile::Write(const void* buffer, int32_t count) {
    if (count <= 0) return;
    if (readAhead != nullptr) SettleReadAhead();
    for (;;) {
        int32_t written = 0;
        if (SystemFile::Write(handle, buffer, count, &written) && written == count) {
            if (aheadStart >= 0) aheadStart += count;
            return;
        }
        ForgetReadAhead(-1);
        if (!reportErrors) return;
        if (!errorReporter.AskRetryWrite(name)) errorReporter.ReportWriteError(name);
        // Retry writes the whole block again from where it started.
        if (written > 0 && written < count) Seek(SeekStart, Tell() - written);
    }
}

void DiskFile::Seek(int32_t origin, int64_t offset) {
    if (!RawSeek(origin, offset) && reportErrors) errorReporter.ReportSeekError(name);
}

bool DiskFile::RawSeek(int32_t origin, int64_t offset) {
    if (!IsOpen()) return true;
    if (readAhead != nullptr && origin != SeekEnd) {
        if (origin == SeekCurrent) {
            int64_t here = Position();
            if (here < 0) return false;
            offset += here;
        }
        if (offset < 0) return false;
        // A place among the bytes read ahead is reached without the system.
        if (aheadStart >= 0 && offset >= aheadStart && offset - aheadStart <= aheadFill) {
            aheadPos = static_cast<int32_t>(offset - aheadStart);
            return true;
        }
        int64_t reached = SystemFile::Seek(handle, SeekStart, offset);
        ForgetReadAhead(reached);
        return reached >= 0;
    }
    if (offset < 0 && origin != SeekStart) {
        // The system never gets a negative distance: make it absolute first.
        int64_t base = origin == SeekCurrent ? Tell() : Length();
        if (base < 0) return false;
        offset += base;
        origin = SeekStart;
    }
    if (offset < 0) return false;
    int64_t reached = SystemFile::Seek(handle, origin, offset);
    if (readAhead != nullptr) ForgetReadAhead(reached);
    return reached >= 0;
}

int64_t DiskFile::Position() {
    if (readAhead != nullptr && aheadStart >= 0) return aheadStart + aheadPos;
    int64_t position = SystemFile::Seek(handle, SeekCurrent, 0);
    // Here the read-ahead buffer is empty: the system's position is the reader's.
    if (readAhead != nullptr) ForgetReadAhead(position);
    return position;
}

int64_t DiskFile::Tell() {
    int64_t position = Position();
    if (position < 0 && reportErrors) errorReporter.ReportSeekError(name);
    return position;
}

int64_t DiskFile::Length() {
    if (readAhead != nullptr && aheadStart >= 0) {
        // The bytes read ahead stay: the system file goes back to where it stood.
        int64_t systemPosition = aheadStart + aheadFill;
        int64_t end = SystemFile::Seek(handle, SeekEnd, 0);
        if (SystemFile::Seek(handle, SeekStart, systemPosition) != systemPosition) {
            ForgetReadAhead(-1);
            end = -1;
        }
        if (end < 0 && reportErrors) errorReporter.ReportSeekError(name);
        return end;
    }
    PositionGuard guard(*this);
    Seek(SeekEnd, 0);
    return Tell();
}

void DiskFile::Preallocate(int64_t size) {
    if (IsOpen() && size > 0) SystemFile::ReserveSpace(handle, size);
}

bool DiskFile::TruncateHere() {
    if (readAhead != nullptr) SettleReadAhead();
    return SystemFile::SetEndHere(handle);
}

bool DiskFile::SetTimes(const DateTime* modification, const DateTime* creation,
                        const DateTime* access) {
    uint64_t values[3];
    const uint64_t* present[3] = {nullptr, nullptr, nullptr};
    const DateTime* times[3] = {creation, access, modification};
    for (int i = 0; i < 3; ++i) {
        if (times[i] == nullptr || times[i]->year == 0) continue;
        values[i] = DateTimeToFileTime(*times[i]);
        present[i] = &values[i];
    }
    return SystemFile::SetTimes(handle, present[0], present[1], present[2]);
}

bool DiskFile::SetAttributes(uint32_t attributes) {
    // A file made new has the system's defaults: nothing to do when they are the ones.
    if (createdNew && NewFileHasAttributes(attributes)) return true;
    return SetAttributesOf(name, wideName, attributes);
}

bool DiskFile::IsDevice() {
    if (createdNew && SystemFile::kCreateNewIsPlainFile) return false;
    return IsOpen() && SystemFile::IsDevice(handle);
}

bool CloseAll() {
    ++closeAllDepth;
    bool allClosed = true;
    for (int32_t i = 0; i < DiskFile::kOpenFileSlots; ++i) {
        DiskFile* file = openFiles[i];
        if (file == nullptr) continue;
        file->reportErrors = false;
        // An output file still open here was not finished: remove it.
        bool done = file->created ? file->CloseAndDelete() : file->Close();
        if (done)
            openFiles[i] = nullptr;
        else
            allClosed = false;
    }
    --closeAllDepth;
    return allClosed;
}

PositionGuard::PositionGuard(DiskFile& watched)
    : file(watched), savedPosition(watched.Tell()), savedCloseCount(watched.closeCount) {}

PositionGuard::~PositionGuard() {
    if (file.closeCount == savedCloseCount) file.Seek(SeekStart, savedPosition);
}
