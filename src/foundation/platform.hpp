#pragma once
// Small process-wide facts about the operating system, and the few process calls that
// portable code needs (milliseconds, the last-error code, the module path, the
// environment, ending the process). The platform halves live in win32/ and posix/.

#include <cstdint>

// Major version of the operating system when it belongs to the NT family, else 0;
// taken once and kept. File operations use the wide-character calls only when it is
// non-zero and a non-empty wide name is given. The POSIX half reports 6: its "wide"
// path converts the exact UTF-16 name to UTF-8 at the system call, like an NT system
// that takes wide names, and the user interface compares against 4 and 5 as on a
// current system.
uint32_t NtMajorVersion();

// Tests only: forces the value NtMajorVersion reports (0 exercises the narrow calls).
// A negative value goes back to the system's own.
void OverrideNtMajorVersion(int32_t version);

// Milliseconds since some fixed point (GetTickCount); wraps after about 49 days.
uint32_t TickCount();

// The system's last-error code of the calling thread (GetLastError; errno on POSIX),
// and setting it back, so that reporting code can leave it as it found it.
uint32_t LastErrorCode();
void SetLastErrorCode(uint32_t code);

// Full path of the running module (GetModuleFileNameA; /proc/self/exe on Linux),
// narrow, terminated, cut to size - 1 bytes. false when the system gives nothing.
bool ModuleFileName(char* out, uint32_t size);

// Environment variables, narrow. GetEnvironmentText: false when the variable is not set
// or does not fit (out is then empty).
bool SetEnvironmentText(const char* name, const char* value);
// The same for a path kept in the module's form (backslashes): the variable gets the
// system's own form, which the programs that read it can use (slashes on POSIX).
bool SetEnvironmentPath(const char* name, const char* path);
bool GetEnvironmentText(const char* name, char* out, uint32_t size);

// Ends the process with the code (ExitProcess). Does not return.
[[noreturn]] void EndProcess(int32_t code);
