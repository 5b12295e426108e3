#include "foundation/disk_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/date_time.hpp"
#include "foundation/posix/system_path.hpp"

static_assert(sizeof(off_t) == 8, "positions beyond 4 GiB need a 64-bit off_t");

namespace {
int Descriptor(intptr_t handle) { return static_cast<int>(handle); }

struct timespec ToTimespec(const uint64_t* fileTime) {
    struct timespec result;
    if (fileTime == nullptr) {
        result.tv_sec = 0;
        result.tv_nsec = UTIME_OMIT;
        return result;
    }
    result.tv_sec = static_cast<time_t>(static_cast<int64_t>(*fileTime / kFileTimeUnitsPerSecond) -
                                        static_cast<int64_t>(kFileTimeUnixEpochSeconds));
    result.tv_nsec = static_cast<long>(*fileTime % kFileTimeUnitsPerSecond) * 100;
    return result;
}

// The system's form of the name; a name that has none is too long for the system.
bool PathOrError(const char* name, const wchar16* wideName, bool wide, char* path) {
    if (SystemPath(name, wideName, wide, path)) return true;
    errno = ENAMETOOLONG;
    return false;
}
}  // namespace

namespace SystemFile {

intptr_t OpenExisting(const char* name, const wchar16* wideName, bool wide, bool update,
                      bool /*shareWrite: POSIX has no sharing modes*/) {
    char path[kSystemPathSize];
    if (!PathOrError(name, wideName, wide, path)) return DiskFile::kInvalidHandle;
    int fd = open(path, (update ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return DiskFile::kInvalidHandle;
    // Opening a folder as a file fails on Windows; keep it so here.
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        errno = EISDIR;
        return DiskFile::kInvalidHandle;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

intptr_t CreateAlways(const char* name, const wchar16* wideName, bool wide) {
    char path[kSystemPathSize];
    if (!PathOrError(name, wideName, wide, path)) return DiskFile::kInvalidHandle;
    // Never write through a symbolic link planted where the file goes: the link itself
    // is replaced by the new file (as tar does), its target is left alone.
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ELOOP) {
        struct stat info;
        if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode) && unlink(path) == 0)
            fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (fd < 0) return DiskFile::kInvalidHandle;
    return fd;
}

intptr_t CreateNew(const char* name, const wchar16* wideName, bool wide) {
    char path[kSystemPathSize];
    if (!PathOrError(name, wideName, wide, path)) return DiskFile::kInvalidHandle;
    // O_EXCL never follows a link: a link under the name makes this fail.
    int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd < 0 ? DiskFile::kInvalidHandle : fd;
}

// O_CREAT | O_EXCL always makes a new regular file.
const bool kCreateNewIsPlainFile = true;

bool Close(intptr_t handle) { return close(Descriptor(handle)) == 0; }

bool Read(intptr_t handle, void* buffer, int32_t count, int32_t* done) {
    // ReadFile on a file gives everything up to the end; read() may stop short.
    int32_t total = 0;
    while (total < count) {
        ssize_t got = read(Descriptor(handle), static_cast<char*>(buffer) + total,
                           static_cast<size_t>(count - total));
        if (got < 0) {
            if (errno == EINTR) continue;
            *done = total;
            return false;
        }
        if (got == 0) break;
        total += static_cast<int32_t>(got);
    }
    *done = total;
    return true;
}

bool Write(intptr_t handle, const void* buffer, int32_t count, int32_t* done) {
    int32_t total = 0;
    while (total < count) {
        ssize_t put = write(Descriptor(handle), static_cast<const char*>(buffer) + total,
                            static_cast<size_t>(count - total));
        if (put < 0) {
            if (errno == EINTR) continue;
            *done = total;
            return false;
        }
        if (put == 0) {
            errno = ENOSPC;
            *done = total;
            return false;
        }
        total += static_cast<int32_t>(put);
    }
    *done = total;
    return true;
}

int64_t Seek(intptr_t handle, int32_t origin, int64_t offset) {
    static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) {
        errno = EINVAL;
        return -1;
    }
    off_t position = lseek(Descriptor(handle), static_cast<off_t>(offset), kWhence[origin]);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

bool SetEndHere(intptr_t handle) {
    off_t position = lseek(Descriptor(handle), 0, SEEK_CUR);
    return position >= 0 && ftruncate(Descriptor(handle), position) == 0;
}

bool ReserveSpace(intptr_t handle, int64_t size) {
#ifdef FALLOC_FL_KEEP_SIZE
    return fallocate(Descriptor(handle), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0;
#else
    (void)handle;
    (void)size;
    return false;
#endif
}

bool SetTimes(intptr_t handle, const uint64_t* /*creation: not kept here*/, const uint64_t* access,
              const uint64_t* modification) {
    struct timespec times[2] = {ToTimespec(access), ToTimespec(modification)};
    return futimens(Descriptor(handle), times) == 0;
}

bool IsDevice(intptr_t handle) {
    struct stat info;
    if (fstat(Descriptor(handle), &info) != 0) return false;
    return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

}  // namespace SystemFile
