// Security descriptors and alternate data streams on the NT family of Windows.
#include "extraction/ntfs_system.hpp"

#include <windows.h>

#include "foundation/platform.hpp"
#include "foundation/win32/handles.hpp"

namespace {

// Enables one privilege of the token; true when the system reports it really granted
// (AdjustTokenPrivileges succeeds also when it granted nothing).
bool EnablePrivilege(HANDLE token, const char* privilege) {
    TOKEN_PRIVILEGES privileges;
    if (!LookupPrivilegeValueA(nullptr, privilege, &privileges.Privileges[0].Luid)) return false;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr)) return false;
    return GetLastError() == ERROR_SUCCESS;
}

}  // namespace

// Both need the wide file API, which only the NT family has.
bool SystemHasSecurityData() { return NtMajorVersion() != 0; }

bool SystemHasStreams() { return NtMajorVersion() != 0; }

bool EnableSecurityPrivileges() {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &opened)) return false;
    UniqueHandle<KernelHandleTraits> token(opened);
    bool securityHeld = EnablePrivilege(token.Get(), "SeSecurityPrivilege");
    // Restoring lets the owner be set to someone else; whether it was granted is not
    // needed: a refused owner shows as a failed SetFileSecurity.
    EnablePrivilege(token.Get(), "SeRestorePrivilege");
    return securityHeld;
}

bool SetSecurityOf(const char* name, const wchar16* wideName, uint32_t information,
                   const uint8_t* descriptor, uint32_t) {
    PSECURITY_DESCRIPTOR data = const_cast<uint8_t*>(descriptor);
    if (wideName != nullptr && wideName[0] != 0)
        return SetFileSecurityW(reinterpret_cast<const wchar_t*>(wideName), information, data) !=
               FALSE;
    return SetFileSecurityA(name, information, data) != FALSE;
}
