/*
 * Answers platform questions through Win32: the NT major version, the tick count, the last-error
 * code, the module path and environment variables, and it ends the process. The version is read
 * once and kept in file-level state. OverrideNtMajorVersion can force any value, which wins until
 * it is set back to a negative number.
 */
#include "foundation/platform.hpp"

#include <windows.h>

namespace {
int32_t forcedVersion = -1;
bool versionTaken = false;
uint32_t ntMajor = 0;
}  // namespace

uint32_t NtMajorVersion() {
    if (forcedVersion >= 0) return static_cast<uint32_t>(forcedVersion);
    if (!versionTaken) {
        OSVERSIONINFOA info;
        info.dwOSVersionInfoSize = sizeof(info);
        // On systems other than NT ntMajor stays 0, and the file-system code reads 0 as having no
        // wide calls.
        if (GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT)
            ntMajor = info.dwMajorVersion;
        versionTaken = true;
    }
    return ntMajor;
}

void OverrideNtMajorVersion(int32_t version) { forcedVersion = version; }

uint32_t TickCount() { return GetTickCount(); }

uint32_t LastErrorCode() { return GetLastError(); }

void SetLastErrorCode(uint32_t code) { SetLastError(code); }

bool ModuleFileName(char* out, uint32_t size) {
    if (size == 0) return false;
    DWORD length = GetModuleFileNameA(nullptr, out, size);
    if (length == 0 || length >= size) {
        // A cut path is still terminated and reported as success; only length 0 fails.
        out[length < size ? length : size - 1] = 0;
        return length != 0;
    }
    return true;
}

bool SetEnvironmentText(const char* name, const char* value) {
    return SetEnvironmentVariableA(name, value) != 0;
}

bool SetEnvironmentPath(const char* name, const char* path) {
    return SetEnvironmentText(name, path);
}

bool GetEnvironmentText(const char* name, char* out, uint32_t size) {
    if (size == 0) return false;
    DWORD length = GetEnvironmentVariableA(name, out, size);
    if (length == 0 || length >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}

void EndProcess(int32_t code) { ExitProcess(static_cast<UINT>(code)); }
