#include "foundation/disk_file.hpp"

#include "foundation/code_pages.hpp"
#include "foundation/date_time.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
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
}  // namespace

DiskFile::DiskFile()
    : handle(kInvalidHandle), created(false), reportErrors(true), shareWrite(false), closeCount(0) {
    name[0] = 0;
    wideName[0] = 0;
}

DiskFile::~DiskFile() {
    if (!IsOpen()) return;
    if (created)
        CloseAndDelete();
    else
        Close();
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
    if (opened == kInvalidHandle) return false;
    // A file object reused without Close keeps no stale slot or handle.
    if (IsOpen()) Close();
    handle = opened;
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
    handle = SystemFile::CreateAlways(newName != nullptr ? newName : "", newWideName, wide);
    created = true;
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
    for (;;) {
        int32_t written = 0;
        if (SystemFile::Write(handle, buffer, count, &written) && written == count) return;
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
    if (offset < 0 && origin != SeekStart) {
        // The system never gets a negative distance: make it absolute first.
        int64_t base = origin == SeekCurrent ? Tell() : Length();
        if (base < 0) return false;
        offset += base;
        origin = SeekStart;
    }
    if (offset < 0) return false;
    return SystemFile::Seek(handle, origin, offset) >= 0;
}

int64_t DiskFile::Tell() {
    int64_t position = SystemFile::Seek(handle, SeekCurrent, 0);
    if (position < 0 && reportErrors) errorReporter.ReportSeekError(name);
    return position;
}

int64_t DiskFile::Length() {
    PositionGuard guard(*this);
    Seek(SeekEnd, 0);
    return Tell();
}

void DiskFile::Preallocate(int64_t size) {
    if (IsOpen() && size > 0) SystemFile::ReserveSpace(handle, size);
}

bool DiskFile::TruncateHere() { return SystemFile::SetEndHere(handle); }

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
    return SetAttributesOf(name, wideName, attributes);
}

bool DiskFile::IsDevice() { return IsOpen() && SystemFile::IsDevice(handle); }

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
