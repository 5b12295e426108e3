// The packer's paths and files on POSIX systems: UTF-8 paths passed to the system as
// they are, "/" the only separator.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "quzpack/packer_platform.hpp"

namespace packer_platform {

namespace {

FileStamp Stamp(const struct timespec& t) {
    FileStamp stamp;
    stamp.present = true;
    stamp.seconds = t.tv_sec;
    stamp.nanoseconds = static_cast<uint32_t>(t.tv_nsec);
    return stamp;
}

// Reads errno, so it must be called right after the failing system call, before anything else can
// change errno.
bool Fail(std::string& error) {
    error = std::strerror(errno);
    return false;
}

int Fd(intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

// Never shortens below one character: "a//" gives "a" and "/" stays "/".
std::string TrimSeparators(const std::string& path) {
    std::string result = path;
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

// "a/b" gives "b", a name with no slash gives itself, and "/" gives "".
std::string LastComponent(const std::string& path) {
    if (IsRoot(path)) return std::string();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRoot(const std::string& path) { return path == "/"; }

// A slash is added only when folder does not already end in one: Join("/", "x") is "/x", and so is
// Join("", "x").
std::string Join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// "a/b/c" gives "a/b/", and "c" gives "".
std::string FolderPart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// stat follows symbolic links. info is reset only after stat succeeds, so a failed query leaves it
// untouched.
bool QueryPath(const std::string& path, PathInfo& info, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Fail(error);
    info = PathInfo();
    info.isFolder = S_ISDIR(st.st_mode);
    info.isRegularFile = S_ISREG(st.st_mode);
    // Only regular files report a size; folders and other kinds report 0.
    info.size = info.isRegularFile ? static_cast<uint64_t>(st.st_size) : 0;
    // No creation stamp is filled here, so created stays not present.
    info.modified = Stamp(st.st_mtim);
    info.accessed = Stamp(st.st_atim);
    // Read-only is judged from the owner's write bit alone, whoever runs the packer.
    info.readOnly = (st.st_mode & S_IWUSR) == 0;
    info.archiveBit = true;
    info.identity =
        FileIdentity(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
    return true;
}

bool ListFolder(const std::string& path, std::vector<std::string>& names, std::string& error) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return Fail(error);
    names.clear();
    // readdir returns null both at the end and on an error, so errno is cleared first; a non-zero
    // errno afterwards marks the error.
    errno = 0;
    while (struct dirent* item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
        names.push_back(item->d_name);
    }
    // Saved before closedir, which may change errno.
    int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        error = std::strerror(readError);
        return false;
    }
    return true;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// On POSIX, rename replaces an existing target.
bool RenameReplacing(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return Fail(error);
    return true;
}

SystemFile::~SystemFile() {
    if (handle_ >= 0) ::close(Fd(handle_));
}

// The source is left at -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
SystemFile::SystemFile(SystemFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

SystemFile& SystemFile::operator=(SystemFile&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(Fd(handle_));
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

bool SystemFile::IsOpen() const { return handle_ >= 0; }

bool SystemFile::OpenForReading(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(error);
    *this = SystemFile();
    handle_ = fd;
    return true;
}

bool SystemFile::CreateNew(const std::string& path, bool executable, std::string& error) {
    int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, executable ? 0777 : 0666);
    if (fd < 0) return Fail(error);
    *this = SystemFile();
    handle_ = fd;
    return true;
}

bool SystemFile::OpenForWriting(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Fail(error);
    *this = SystemFile();
    handle_ = fd;
    return true;
}

// Retries only when a signal interrupted the call. A short count is returned as it is, so callers
// loop for more.
int64_t SystemFile::Read(void* data, size_t size, std::string& error) {
    for (;;) {
        ssize_t n = ::read(Fd(handle_), data, size);
        if (n >= 0) return n;
        if (errno != EINTR) {
            Fail(error);
            return -1;
        }
    }
}

// Loops over short writes until every byte is written.
bool SystemFile::Write(const void* data, size_t size, std::string& error) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::write(Fd(handle_), p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(error);
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SystemFile::WriteAt(uint64_t offset, const void* data, size_t size, std::string& error) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // pwrite leaves the file position unchanged, so WriteAt does not disturb sequential Write
        // calls.
        ssize_t n = ::pwrite(Fd(handle_), p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(error);
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool SystemFile::Seek(uint64_t offset, std::string& error) {
    if (::lseek(Fd(handle_), static_cast<off_t>(offset), SEEK_SET) < 0) return Fail(error);
    return true;
}

bool SystemFile::Length(uint64_t& length, std::string& error) {
    struct stat st;
    if (::fstat(Fd(handle_), &st) != 0) return Fail(error);
    length = static_cast<uint64_t>(st.st_size);
    return true;
}

// handle_ is cleared before close, so a failed close is not repeated by the destructor. A close
// failure can report a delayed write error.
bool SystemFile::Close(std::string& error) {
    if (handle_ < 0) return true;
    int fd = Fd(handle_);
    handle_ = -1;
    if (::close(fd) != 0) return Fail(error);
    return true;
}

}  // namespace packer_platform
