// The packer's paths and files on Windows: "\" and "/" both separate, drive letters and
// "\\server\share" begin roots, and every call goes through the wide API with the
// "\\?\" form of the path.
#include <windows.h>

#include <algorithm>

#include "quzpack/packer_platform.hpp"
#include "wide_text.hpp"

namespace packer_platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Length of the root at the start of a path: "C:\" 3, "C:" 2, "\" 1, "\\server\share\" up
// to and with the separator after the share, "\\?\C:\" 7; 0 for a relative path.
size_t RootLength(const std::string& path) {
    // A "\\?\" or "\\.\" prefix counts 4 plus the root that follows it. For example, "\\?\C:\x"
    // has a root of 4 + 3 = 7.
    if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
        (path[2] == '?' || path[2] == '.') && IsSeparator(path[3]))
        return 4 + RootLength(path.substr(4));
    // "C:x" gives 2 because the path is drive-relative; "C:\x" gives 3.
    if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
    // For "\\server\share\dir" the root is "\\server\share\", which is 15. A path with no
    // separator after the server or after the share is all root.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        size_t server = path.find_first_of("\\/", 2);
        if (server == std::string::npos) return path.size();
        size_t share = path.find_first_of("\\/", server + 1);
        return share == std::string::npos ? path.size() : share + 1;
    }
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

// A tick value of zero returns the stamp as default-constructed, without setting present.
FileStamp Stamp(const FILETIME& time) {
    FileStamp stamp;
    const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    if (ticks == 0) return stamp;  // the file system keeps no such time
    // 100-nanosecond ticks since 1601 into seconds since 1970.
    const int64_t kTicksTo1970 = 116444736000000000LL;
    const int64_t sinceEpoch = static_cast<int64_t>(ticks) - kTicksTo1970;
    int64_t seconds = sinceEpoch / 10000000;
    int64_t rest = sinceEpoch % 10000000;
    // C++ division truncates toward zero, so times before 1970 are floored here. For example, −5
    // ticks becomes −1 second plus 999999500 nanoseconds.
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    stamp.present = true;
    stamp.seconds = seconds;
    stamp.nanoseconds = static_cast<uint32_t>(rest * 100);
    return stamp;
}

// Must run straight after the failing call, before any other call resets the last error.
bool Fail(std::string& error) {
    error = LastErrorText();
    return false;
}

// Handles are kept as intptr_t, with −1 meaning none. That is the value of INVALID_HANDLE_VALUE.
HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Lets other processes read, write, rename or delete the file while this handle is open.
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Caps each transfer at 1 GiB so the size fits a DWORD. Read may return less than asked for, and
// Write loops.
const DWORD kMaxTransfer = 1u << 30;

}  // namespace

// Removes trailing separators but never eats into the root and always keeps one character. For
// example, "C:\dir\\" becomes "C:\dir", while "C:\" and "\" stay as they are.
std::string TrimSeparators(const std::string& path) {
    std::string result = path;
    const size_t root = RootLength(result);
    while (result.size() > std::max<size_t>(root, 1) && IsSeparator(result.back()))
        result.pop_back();
    return result;
}

// An empty path or a bare root gives "". For example, "C:a" gives "a", and "C:\a\" gives ""
// because of its trailing separator.
std::string LastComponent(const std::string& path) {
    const size_t root = RootLength(path);
    if (path.size() <= root) return std::string();
    size_t separator = path.find_last_of("\\/");
    size_t start = separator == std::string::npos || separator < root ? root : separator + 1;
    return path.substr(start);
}

bool IsRoot(const std::string& path) { return !path.empty() && RootLength(path) >= path.size(); }

// No separator is added after a bare "C:". That keeps "C:" + "x" drive-relative instead of turning
// it into the root-relative "C:\x".
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || IsSeparator(folder.back()) || (folder.size() == 2 && folder[1] == ':'))
        return folder + name;
    return folder + "\\" + name;
}

// Keeps the trailing separator and never cuts into the root. For example, "C:\a\b" gives "C:\a\",
// "C:b" gives "C:", "name" gives "", and "\\server\share" stays whole.
std::string FolderPart(const std::string& path) {
    size_t separator = path.find_last_of("\\/");
    size_t root = RootLength(path);
    size_t end = separator == std::string::npos ? 0 : separator + 1;
    return path.substr(0, std::max(end, std::min(root, path.size())));
}

bool QueryPath(const std::string& path, PathInfo& info, std::string& error) {
    // Opening the path follows links and junctions to what they name, as stat does.
    HANDLE handle = CreateFileW(ExtendedPath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Fail(error);
    BY_HANDLE_FILE_INFORMATION data;
    const bool ok = GetFileInformationByHandle(handle, &data) != 0;
    // The error code is read before CloseHandle, which could overwrite it.
    const DWORD code = GetLastError();
    CloseHandle(handle);
    if (!ok) {
        error = ErrorText(code);
        return false;
    }
    info = PathInfo();
    info.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Devices count as neither folder nor regular file, and only regular files report a size.
    info.isRegularFile = !info.isFolder && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    info.size = info.isRegularFile
                    ? (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow
                    : 0;
    info.modified = Stamp(data.ftLastWriteTime);
    info.created = Stamp(data.ftCreationTime);
    info.accessed = Stamp(data.ftLastAccessTime);
    info.readOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.archiveBit = (data.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE) != 0;
    info.identity =
        FileIdentity(data.dwVolumeSerialNumber,
                     (static_cast<uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow);
    return true;
}

bool ListFolder(const std::string& path, std::vector<std::string>& names, std::string& error) {
    std::wstring pattern = ExtendedPath(path);
    // An extended root path already ends in '\', so no second separator is added before '*'.
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW item;
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &item, FindExSearchNameMatch,
                                   nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        // A root with no entries reports "not found" instead of an empty listing; this is taken as
        // success.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;  // an empty root
        return Fail(error);
    }
    names.clear();
    bool whole = true;
    do {
        const std::wstring name = item.cFileName;
        if (name == L"." || name == L"..") continue;
        bool ok = true;
        // A name that is not valid Unicode is still listed, but the whole call fails after the
        // listing ends.
        names.push_back(Utf8FromWide(name, &ok));
        whole = whole && ok;
    } while (FindNextFileW(find, &item));
    const DWORD code = GetLastError();
    FindClose(find);
    // Only ERROR_NO_MORE_FILES means the enumeration ended normally; any other code stopped it
    // partway.
    if (code != ERROR_NO_MORE_FILES) {
        error = ErrorText(code);
        return false;
    }
    if (!whole) {
        error = "a name in it is not valid Unicode";
        return false;
    }
    return true;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(ExtendedPath(path).c_str()) != 0; }

bool RenameReplacing(const std::string& from, const std::string& to, std::string& error) {
    if (!MoveFileExW(ExtendedPath(from).c_str(), ExtendedPath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING))
        return Fail(error);
    return true;
}

// A close failure is lost here; call Close to see it.
SystemFile::~SystemFile() {
    if (handle_ != -1) CloseHandle(Handle(handle_));
}

SystemFile::SystemFile(SystemFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

// Closes this object's own handle before taking the other's. Moving an object onto itself does
// nothing.
SystemFile& SystemFile::operator=(SystemFile&& other) noexcept {
    if (this != &other) {
        if (handle_ != -1) CloseHandle(Handle(handle_));
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

bool SystemFile::IsOpen() const { return handle_ != -1; }

namespace {

// The old handle is replaced only after the new open succeeds, so a failed open leaves the old
// file still open.
bool OpenHandle(intptr_t& handle, const std::string& path, DWORD access, DWORD share,
                DWORD disposition, DWORD flags, std::string& error) {
    HANDLE h = CreateFileW(ExtendedPath(path).c_str(), access, share, nullptr, disposition, flags,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail(error);
    if (handle != -1) CloseHandle(Handle(handle));
    handle = reinterpret_cast<intptr_t>(h);
    return true;
}

}  // namespace

bool SystemFile::OpenForReading(const std::string& path, std::string& error) {
    return OpenHandle(handle_, path, GENERIC_READ, kShareAll, OPEN_EXISTING,
                      FILE_FLAG_SEQUENTIAL_SCAN, error);
}

// CREATE_NEW fails when the file already exists. While the handle is open, others may only read
// the file.
bool SystemFile::CreateNew(const std::string& path, bool /*executable: by its name on Windows*/,
                           std::string& error) {
    return OpenHandle(handle_, path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL, error);
}

// Opens an existing file without truncating it, positioned at its start.
bool SystemFile::OpenForWriting(const std::string& path, std::string& error) {
    return OpenHandle(handle_, path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, error);
}

// Makes a single call, so it can return fewer bytes than asked for. It returns 0 at the end of the
// file and −1 on failure.
int64_t SystemFile::Read(void* data, size_t size, std::string& error) {
    DWORD got = 0;
    if (!ReadFile(Handle(handle_), data, static_cast<DWORD>(std::min<size_t>(size, kMaxTransfer)),
                  &got, nullptr)) {
        Fail(error);
        return -1;
    }
    return got;
}

bool SystemFile::Write(const void* data, size_t size, std::string& error) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        DWORD put = 0;
        if (!WriteFile(Handle(handle_), p, static_cast<DWORD>(std::min<size_t>(size, kMaxTransfer)),
                       &put, nullptr))
            return Fail(error);
        // A write that makes no progress is treated as a failure so the loop cannot spin forever.
        if (put == 0) {
            error = "nothing could be written";
            return false;
        }
        p += put;
        size -= put;
    }
    return true;
}

// If the seek or the write fails, the file pointer is left wherever that failure put it.
bool SystemFile::WriteAt(uint64_t offset, const void* data, size_t size, std::string& error) {
    // Unlike pwrite, a positioned write moves the file pointer: keep it where it was.
    LARGE_INTEGER zero, here;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(Handle(handle_), zero, &here, FILE_CURRENT)) return Fail(error);
    if (!Seek(offset, error) || !Write(data, size, error)) return false;
    if (!SetFilePointerEx(Handle(handle_), here, nullptr, FILE_BEGIN)) return Fail(error);
    return true;
}

bool SystemFile::Seek(uint64_t offset, std::string& error) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(Handle(handle_), to, nullptr, FILE_BEGIN)) return Fail(error);
    return true;
}

bool SystemFile::Length(uint64_t& length, std::string& error) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(Handle(handle_), &size)) return Fail(error);
    length = static_cast<uint64_t>(size.QuadPart);
    return true;
}

// The handle is cleared before closing, so a failed close does not leave the destructor a handle
// to close a second time. A second Close call does nothing.
bool SystemFile::Close(std::string& error) {
    if (handle_ == -1) return true;
    HANDLE h = Handle(handle_);
    handle_ = -1;
    if (!CloseHandle(h)) return Fail(error);
    return true;
}

}  // namespace packer_platform
