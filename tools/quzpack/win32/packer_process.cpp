// The packer's process, clock, random source and password prompt on Windows.
#include <windows.h>
#include <bcrypt.h>
#include <shellapi.h>

#include <cstdlib>

#include "quzpack/packer_platform.hpp"
#include "wide_text.hpp"

#ifndef BCRYPT_USE_SYSTEM_PREFERRED_RNG
// BCryptGenRandom flag that, with a null algorithm handle, selects the system's preferred
// generator. It is defined here only when the headers lack it.
#define BCRYPT_USE_SYSTEM_PREFERRED_RNG 0x00000002
#endif

namespace packer_platform {

// Takes fresh pages straight from the system rather than from the heap. Returns null on failure,
// and the block must go back through FreeLargeTable.
void* AllocateLargeTable(size_t bytes) {
    // Committed pages are zero. (Large pages need a privilege users rarely hold.)
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeLargeTable(void* table, size_t) {
    // MEM_RELEASE needs size 0 and the base address VirtualAlloc returned, so the byte count is
    // ignored. Null is accepted, so callers can free unconditionally.
    if (table != nullptr) VirtualFree(table, 0, MEM_RELEASE);
}

unsigned ProcessorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // Clamped to at least 1 so callers can divide by the count or size a thread pool with it.
    return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1;
}

namespace {

// The console's output code page from before PrepareConsole changed it; 0 means there is nothing
// to restore.
UINT savedOutputPage = 0;

// Registered with atexit, so the console gets its own page back when the packer exits through exit
// or a return from main.
void RestoreConsole() {
    if (savedOutputPage != 0) SetConsoleOutputCP(savedOutputPage);
}

void WriteToConsole(HANDLE out, const std::wstring& text) {
    DWORD written = 0;
    // Writes UTF-16 straight to a console handle, so no code-page conversion applies. The count is
    // in UTF-16 units and the result is ignored.
    WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

// Both branches skip index 0, the program name, so the result holds only the user's arguments. If
// the wide parse fails, the narrow argv is used as given.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // The narrow arguments went through the ANSI code page; the wide command line keeps
    // every name.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(std::wstring(wide[i])));
    // CommandLineToArgvW returns one block holding the array and its strings, so a single
    // LocalFree releases it.
    LocalFree(wide);
    return args;
}

void PrepareConsole() {
    // Messages are UTF-8 text; a console shows them right only in its UTF-8 code page.
    UINT page = GetConsoleOutputCP();
    // Page 0 means no console is attached. The old page is saved, and the restore registered, only
    // when the switch succeeded, so RestoreConsole never sets a page it did not replace.
    if (page != 0 && page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        savedOutputPage = page;
        std::atexit(RestoreConsole);
    }
}

// Returns true when the variable exists, even if empty, with value holding its UTF-8 text. Returns
// false with an empty value when it is unset.
bool GetEnvironment(const std::string& name, std::string& value) {
    const std::wstring wideName = WideFromUtf8(name);
    // Cleared first because a zero return alone cannot tell a missing variable from an empty one.
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
        value.clear();
        return GetLastError() != ERROR_ENVVAR_NOT_FOUND;  // set, but empty
    }
    std::wstring text(size, L'\0');
    DWORD n = GetEnvironmentVariableW(wideName.c_str(), &text[0], size);
    // A result at least as large as the buffer means the variable grew between the two calls, and
    // the API then returns the size it needs; this is treated as failure.
    if (n >= size) return false;
    text.resize(n);
    value = Utf8FromWide(text);
    return true;
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

std::string ProgramFolder() {
    // 32768 wide characters is the longest path the wide API accepts, so one call is enough.
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    // n equal to the buffer size means the name was truncated.
    if (n == 0 || n >= path.size()) return std::string();
    path.resize(n);
    return FolderPart(Utf8FromWide(path));
}

const char* ModuleFileName() { return "sfx.exe"; }

namespace {

bool IsConsole(DWORD which) {
    DWORD mode;
    // GetConsoleMode succeeds only on a console handle, so a file or pipe gives false.
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

bool OutputsAreTerminals() { return IsConsole(STD_OUTPUT_HANDLE) && IsConsole(STD_ERROR_HANDLE); }

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
        // Width of the visible window, not of the buffer: Left 0 and Right 119 give 120. Widths
        // under 20, or no console, fall back to 80.
        int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns >= 20) return columns;
    }
    return 80;
}

// The module's narrow names are in the ANSI code page; the packer writes UTF-8.
std::string ShownModuleName(const char* name) {
    int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    // With -1 as the length the count includes the terminator, so 1 means an empty name.
    if (length <= 1) return std::string();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name, -1, &wide[0], length);
    // Drops the terminator the conversion wrote.
    wide.resize(static_cast<size_t>(length - 1));
    return Utf8FromWide(wide);
}

namespace {

// Set by the control handler, which the system runs on its own thread; Interrupted polls it.
volatile LONG interrupted = 0;

BOOL WINAPI OnConsoleControl(DWORD type) {
    // Returning FALSE passes close, logoff and shutdown events on to the next handler.
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    // The first one asks the run to stop; a second one ends the process as usual.
    return InterlockedExchange(&interrupted, 1) == 0 ? TRUE : FALSE;
}

}  // namespace

void WatchInterrupt() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool Interrupted() { return interrupted != 0; }

// Inverse of ShownModuleName. Characters the ANSI code page lacks become the system's default
// character.
std::string ModuleNameFromUtf8(const std::string& name) {
    const std::wstring wide = WideFromUtf8(name);
    int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &narrow[0], length, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(length - 1));
    return narrow;
}

bool FillRandom(uint8_t* data, size_t size) {
    // Any nonzero NTSTATUS counts as failure. The size is narrowed to ULONG.
    return BCryptGenRandom(nullptr, data, static_cast<ULONG>(size),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

bool ToLocalParts(int64_t seconds, LocalParts& parts) {
    // Seconds from the FILETIME epoch, 1601-01-01 UTC, to the Unix epoch.
    const int64_t kSecondsTo1970 = 11644473600LL;
    // Times before 1601 cannot be expressed as a FILETIME.
    if (seconds < -kSecondsTo1970) return false;
    // FILETIME counts 100-nanosecond ticks: seconds 0 gives 11644473600 × 10000000 =
    // 116444736000000000.
    const uint64_t ticks = static_cast<uint64_t>(seconds + kSecondsTo1970) * 10000000ULL;
    FILETIME utc;
    utc.dwLowDateTime = static_cast<DWORD>(ticks);
    utc.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME universal, local;
    // The time zone's rules for that date, as localtime applies them.
    if (!FileTimeToSystemTime(&utc, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return false;
    // SYSTEMTIME fields are already calendar values (month 1–12, day 1–31), so they copy across
    // unchanged.
    parts.year = local.wYear;
    parts.month = local.wMonth;
    parts.day = local.wDay;
    parts.hour = local.wHour;
    parts.minute = local.wMinute;
    parts.second = local.wSecond;
    return true;
}

PromptResult AskHidden(const std::string& prompt, std::string& line) {
    // The console itself, even when standard input and output are redirected.
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    // Without a console there is nowhere to read a hidden answer from, even if stdin has data.
    if (in == INVALID_HANDLE_VALUE) return PromptResult::NoTerminal;
    if (!GetConsoleMode(in, &mode)) {
        CloseHandle(in);
        return PromptResult::NoTerminal;
    }
    HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    // The prompt goes to CONOUT$, so it shows even when stdout is redirected. If that handle fails
    // to open, the prompt is skipped.
    if (out != INVALID_HANDLE_VALUE) WriteToConsole(out, WideFromUtf8(prompt));
    // Echo off hides the answer. Line input makes ReadConsoleW return only after Enter, and
    // processed input keeps Ctrl+C going to the control handler.
    SetConsoleMode(in, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT |
                           ENABLE_PROCESSED_INPUT);

    std::wstring wide;
    bool ended = false;
    wchar_t buffer[256];
    // Reading stops at the first newline or after more than 4096 characters. Characters after the
    // newline in the same read are dropped.
    while (!ended && wide.size() <= 4096) {
        DWORD got = 0;
        // A failed or empty read, such as end of input, ends the loop without a newline.
        if (!ReadConsoleW(in, buffer, 256, &got, nullptr) || got == 0) break;
        for (DWORD i = 0; i < got && !ended; ++i) {
            if (buffer[i] == L'\n')
                ended = true;
            else if (buffer[i] != L'\r')
                wide.push_back(buffer[i]);
        }
    }
    // The original mode comes back before anything else, so echo returns even on the error path.
    SetConsoleMode(in, mode);
    if (out != INVALID_HANDLE_VALUE) {
        WriteToConsole(out, L"\r\n");  // the Enter key was not echoed
        CloseHandle(out);
    }
    CloseHandle(in);
    line = Utf8FromWide(wide);
    // Wipes the wide copy and the raw read buffer; the UTF-8 answer in line is the caller's to
    // clear.
    SecureZeroMemory(&wide[0], wide.size() * sizeof(wchar_t));
    SecureZeroMemory(buffer, sizeof buffer);
    // NoInput only when the read ended without Enter and nothing was typed; an empty line ended by
    // Enter counts as Answered.
    return !ended && line.empty() ? PromptResult::NoInput : PromptResult::Answered;
}

}  // namespace packer_platform
