/*
 * Wraps Win32 file calls for the SystemFile functions, passing handles around as intptr_t. Each
 * function turns the integer back into a HANDLE, makes one system call and turns the BOOL result
 * into a bool. The caller's `wide` flag alone decides between the narrow and the wide name.
 * Opening and creating return the raw CreateFile result, so a failure reaches the caller as
 * INVALID_HANDLE_VALUE in integer form. Offsets and times cross as 64-bit integers and are split
 * into the 32-bit halves the API takes.
 */
#include "foundation/disk_file.hpp"

#include <windows.h>

namespace {
HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }
const wchar_t* AsWide(const wchar16* name) { return reinterpret_cast<const wchar_t*>(name); }

// The low half is the value truncated to 32 bits and the high half is the value shifted right by
// 32: 0x0000000100000002 gives high 1 and low 2.
FILETIME Split(uint64_t value) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(value);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

// A file opened for reading and writing, made as `disposition` says.
intptr_t CreateWith(const char* name, const wchar16* wideName, bool wide, DWORD disposition) {
    // Other openers are allowed to read but not to write while this handle is open, because only
    // FILE_SHARE_READ is passed.
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    HANDLE handle =
        wide ? CreateFileW(AsWide(wideName), access, FILE_SHARE_READ, nullptr, disposition, 0,
                           nullptr)
             : CreateFileA(name, access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
    return FromHandle(handle);
}
}  // namespace

namespace SystemFile {

intptr_t OpenExisting(const char* name, const wchar16* wideName, bool wide, bool update,
                      bool shareWrite) {
    // Write access is requested only for update, and shareWrite lets other handles write at the
    // same time. The sequential-scan flag is only a cache hint and still allows seeking.
    DWORD access = GENERIC_READ | (update ? GENERIC_WRITE : 0);
    DWORD share = FILE_SHARE_READ | (shareWrite ? FILE_SHARE_WRITE : 0);
    HANDLE handle = wide ? CreateFileW(AsWide(wideName), access, share, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr)
                         : CreateFileA(name, access, share, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return FromHandle(handle);
}

intptr_t CreateAlways(const char* name, const wchar16* wideName, bool wide) {
    // CREATE_ALWAYS truncates an existing file to zero length, or creates the file when it is
    // missing.
    return CreateWith(name, wideName, wide, CREATE_ALWAYS);
}

intptr_t CreateNew(const char* name, const wchar16* wideName, bool wide) {
    // CREATE_NEW fails when the file already exists, so an existing file is never overwritten.
    return CreateWith(name, wideName, wide, CREATE_NEW);
}

// Device names (CON, NUL, ...) open the device whatever the disposition.
const bool kCreateNewIsPlainFile = false;

bool Close(intptr_t handle) { return CloseHandle(AsHandle(handle)) != 0; }

bool Read(intptr_t handle, void* buffer, int32_t count, int32_t* done) {
    DWORD got = 0;
    // done is written even when ReadFile fails; on a synchronous handle, success with done 0 means
    // end of file.
    BOOL ok = ReadFile(AsHandle(handle), buffer, static_cast<DWORD>(count), &got, nullptr);
    *done = static_cast<int32_t>(got);
    return ok != 0;
}

bool Write(intptr_t handle, const void* buffer, int32_t count, int32_t* done) {
    DWORD put = 0;
    BOOL ok = WriteFile(AsHandle(handle), buffer, static_cast<DWORD>(count), &put, nullptr);
    *done = static_cast<int32_t>(put);
    return ok != 0;
}

int64_t Seek(intptr_t handle, int32_t origin, int64_t offset) {
    // origin indexes this table: 0 counts from the start, 1 from the current position and 2 from
    // the end. Any other value returns -1 before the handle is touched.
    static const DWORD kMethods[3] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    if (origin < 0 || origin > 2) return -1;
    // The offset is passed in two halves, and the high half is in and out: offset 0x100000010
    // sends low 0x10 and high 1.
    LONG high = static_cast<LONG>(offset >> 32);
    // 0xFFFFFFFF is a valid low half; only together with an error code is it a failure.
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(AsHandle(handle), static_cast<LONG>(offset & 0xFFFFFFFF), &high,
                               kMethods[origin]);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
    // The new position is rebuilt from the returned low half and the high half that SetFilePointer
    // wrote back.
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low);
}

bool SetEndHere(intptr_t handle) { return SetEndOfFile(AsHandle(handle)) != 0; }

bool ReserveSpace(intptr_t handle, int64_t size) {
    // The allocation size, not the end of file. SetFileInformationByHandle exists from
    // Vista on; older systems reserve nothing.
    typedef BOOL(WINAPI * SetInformationFunction)(HANDLE, int, void*, DWORD);
    const int kFileAllocationInfo = 5;
    // The function is looked up at run time so the module still loads on systems without it.
    // GetModuleHandle takes no reference, so nothing needs freeing.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    SetInformationFunction setInformation =
        kernel == nullptr ? nullptr
                          : reinterpret_cast<SetInformationFunction>(reinterpret_cast<void*>(
                                GetProcAddress(kernel, "SetFileInformationByHandle")));
    if (setInformation == nullptr) return false;
    LARGE_INTEGER allocation;
    allocation.QuadPart = size;
    return setInformation(AsHandle(handle), kFileAllocationInfo, &allocation, sizeof(allocation)) !=
           0;
}

bool SetTimes(intptr_t handle, const uint64_t* creation, const uint64_t* access,
              const uint64_t* modification) {
    // A null entry tells SetFileTime to leave that time unchanged, and times gives storage to the
    // ones supplied. The order is creation, last access, last write.
    FILETIME times[3];
    const FILETIME* given[3] = {nullptr, nullptr, nullptr};
    const uint64_t* values[3] = {creation, access, modification};
    for (int i = 0; i < 3; ++i) {
        if (values[i] == nullptr) continue;
        times[i] = Split(*values[i]);
        given[i] = &times[i];
    }
    return SetFileTime(AsHandle(handle), given[0], given[1], given[2]) != 0;
}

bool IsDevice(intptr_t handle) {
    DWORD type = GetFileType(AsHandle(handle));
    // Character devices such as the console and pipes count as devices; disk files and unknown
    // types do not.
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

}  // namespace SystemFile
