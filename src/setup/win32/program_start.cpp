// Programs on Win32: ShellExecuteExA starts programs and opens documents with their
// associated programs; the process handle is waited on while the dialog is hidden.
#include <windows.h>
#include <shellapi.h>

#include "setup/shell_calls.hpp"

bool StartShellProgram(const ShellStart& start, ProgramHandle* process, bool* direct) {
    *process = 0;
    *direct = false;  // the extension decides on the pause, as the shell may hand over
    SHELLEXECUTEINFOA info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CONNECTNETDRV | SEE_MASK_FLAG_DDEWAIT;
    if (!start.systemErrorUi) info.fMask |= SEE_MASK_FLAG_NO_UI;
    info.nShow = SW_SHOWNORMAL;
    info.lpVerb = start.verb;
    info.lpFile = start.file;
    info.lpParameters = start.parameters;
    if (!ShellExecuteExA(&info)) return false;
    *process = reinterpret_cast<ProgramHandle>(info.hProcess);
    return true;
}

void WaitProgramIdle(ProgramHandle process, uint32_t milliseconds) {
    WaitForInputIdle(reinterpret_cast<HANDLE>(process), milliseconds);
}

bool ProgramStillRunning(ProgramHandle process, uint32_t milliseconds) {
    return WaitForSingleObject(reinterpret_cast<HANDLE>(process), milliseconds) == WAIT_TIMEOUT;
}

void CloseProgram(ProgramHandle process) {
    if (process != 0) CloseHandle(reinterpret_cast<HANDLE>(process));
}

void PauseMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }

bool ReadProgramFilesFolder(char* out, uint32_t size) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD length = size > 0 ? size - 1 : 0;
    LONG result = RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type,
                                   reinterpret_cast<BYTE*>(out), &length);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
        return false;
    out[length < size ? length : size - 1] = 0;  // registry strings need not be terminated
    return true;
}

bool SlashStartsParameters() { return true; }

bool IsHostAbsolutePath(const char*) { return false; }
