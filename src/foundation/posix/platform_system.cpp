/*
 * Supplies the POSIX side of the platform queries: the NT version reported to the rest of the
 * module, a millisecond tick, errno as the last error code, the executable's own path, environment
 * access and process exit. The reported version decides, through UseWideName, whether UTF-16 names
 * are converted and handed to the system, and a zero makes SetFolderTimes do nothing.
 */
#include "foundation/platform.hpp"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "foundation/posix/system_path.hpp"

namespace {
// -1 means no override, so NtMajorVersion reports 6; any value of 0 or more set through
// OverrideNtMajorVersion is reported as it stands.
int32_t forcedVersion = -1;
}  // namespace

// Names reach the system as UTF-8 converted from the exact UTF-16 name when one is
// given, the way an NT system takes wide names: report a current NT version.
uint32_t NtMajorVersion() { return forcedVersion >= 0 ? static_cast<uint32_t>(forcedVersion) : 6; }

void OverrideNtMajorVersion(int32_t version) { forcedVersion = version; }

uint32_t TickCount() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The result wraps modulo 2^32, about every 49.7 days, so only unsigned differences between
    // two readings stay meaningful across the wrap.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

uint32_t LastErrorCode() { return static_cast<uint32_t>(errno); }

void SetLastErrorCode(uint32_t code) { errno = static_cast<int>(code); }

bool ModuleFileName(char* out, uint32_t size) {
    if (size == 0) return false;
    // readlink writes no terminator, so one byte is held back for it; a length of -1 (failure) or
    // 0 leaves out empty and returns false.
    ssize_t length = readlink("/proc/self/exe", out, size - 1);
    if (length <= 0) {
        out[0] = 0;
        return false;
    }
    out[length] = 0;
    // Paths inside the module use backslashes.
    for (char* p = out; *p != 0; ++p)
        if (*p == '/') *p = '\\';
    return true;
}

bool SetEnvironmentText(const char* name, const char* value) {
    if (value == nullptr) return unsetenv(name) == 0;
    return setenv(name, value, 1) == 0;
}

bool SetEnvironmentPath(const char* name, const char* path) {
    char systemPath[kSystemPathSize];
    // The environment receives the system form of the path, with slashes, not the module's
    // backslashes.
    if (path == nullptr || !SystemPath(path, nullptr, false, systemPath)) return false;
    return SetEnvironmentText(name, systemPath);
}

bool GetEnvironmentText(const char* name, char* out, uint32_t size) {
    if (size == 0) return false;
    const char* value = getenv(name);
    size_t length = value != nullptr ? strlen(value) : 0;
    // A value that does not fit together with its terminator fails and leaves out empty instead of
    // being cut: with size 8, "ABCDEFGH" (length 8) fails while "ABCDEFG" fits.
    if (value == nullptr || length >= size) {
        out[0] = 0;
        return false;
    }
    memcpy(out, value, length + 1);
    return true;
}

void EndProcess(int32_t code) { exit(code); }
