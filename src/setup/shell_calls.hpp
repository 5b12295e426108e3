// The system calls behind the program runner, the shortcuts and the remembered destination.
// Win32: the shell, COM and the registry (setup/win32); POSIX: posix_spawn, desktop entries
// and a small file under the user's configuration folder (setup/posix).
#pragma once

#include <cstdint>

// A started program; 0 when none.
typedef intptr_t ProgramHandle;

struct ShellStart {
    const char* file;        // program or document
    const char* parameters;  // null for none
    const char* verb;        // null for the default, "Install" for .inf files
    bool systemErrorUi;      // let the system show its own error message on failure
                             // (POSIX: the reason is logged)
};

// Starts the program or opens the document (ShellExecuteExA). false when nothing could
// be started; *process may still be 0 after success (a document handed to a running
// program). *direct is set when the named program itself runs (not a program chosen to
// open a document), so that no pause for a hand-over is needed.
bool StartShellProgram(const ShellStart& start, ProgramHandle* process, bool* direct);

// WaitForInputIdle with a limit in milliseconds.
void WaitProgramIdle(ProgramHandle process, uint32_t milliseconds);

// Waits up to milliseconds for the program to end: true while it still runs (the wait
// timed out), false when it has ended or cannot be waited for.
bool ProgramStillRunning(ProgramHandle process, uint32_t milliseconds);

void CloseProgram(ProgramHandle process);

// Sleep.
void PauseMilliseconds(uint32_t milliseconds);

// Whether a "/" right after the program name starts its parameters ("setup.exe/s"):
// true on Win32, where options begin with "/"; false on POSIX, where it separates
// folders ("/opt/app/setup.sh").
bool SlashStartsParameters();

// The system's program-files folder into out (size bytes); false when unknown.
bool ReadProgramFilesFolder(char* out, uint32_t size);

// True when a script path is absolute on this system in a form the script's own rules do
// not cover (a leading "/" on POSIX; never on Win32).
bool IsHostAbsolutePath(const char* path);

// The remembered destinations: one value per name under "Software\Velmora SFX".
bool ReadSavedPathValue(const char* valueName, char* out, uint32_t size);
bool WriteSavedPathValue(const char* valueName, const char* data);

// Tells the shell that a folder's content changed (SHChangeNotify, SHCNE_UPDATEDIR).
void NotifyFolderChanged(const char* folder);
