// Programs on POSIX: an executable file is started itself with posix_spawn, its
// parameters split into arguments as a Windows program would read them; any other file
// (a document, an .inf) is handed to xdg-open when that exists. No command interpreter
// ever sees the script's text.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "foundation/message_text.hpp"
#include "foundation/posix/system_path.hpp"
#include "foundation/strings.hpp"
#include "foundation/ui_operations.hpp"
#include "setup/command_arguments.hpp"
#include "setup/posix/runnable_file.hpp"
#include "setup/shell_calls.hpp"

extern char** environ;

namespace {

constexpr uint32_t PollStepMs = 10;

void SleepMs(uint32_t milliseconds) {
    struct timespec delay;
    delay.tv_sec = milliseconds / 1000;
    delay.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

bool HasSlash(const char* path) {
    for (; *path != 0; path++) {
        if (*path == '/') return true;
    }
    return false;
}

// Finds an executable named name in the folders of PATH; out gets its path.
bool FindOnPath(const char* name, char* out, size_t size) {
    const char* path = getenv("PATH");
    if (path == nullptr) return false;
    size_t nameLength = StrLen(name);
    while (*path != 0) {
        const char* end = path;
        while (*end != 0 && *end != ':') end++;
        size_t folderLength = static_cast<size_t>(end - path);
        if (folderLength > 0 && folderLength + nameLength + 2 <= size) {
            MemCopy(out, path, folderLength);
            out[folderLength] = '/';
            MemCopy(out + folderLength + 1, name, nameLength + 1);
            if (IsExecutableFile(out)) return true;
        }
        path = *end == ':' ? end + 1 : end;
    }
    return false;
}

bool Spawn(const char* program, char** argv, ProgramHandle* process) {
    pid_t pid = 0;
    int result = posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
    if (result != 0) {
        errno = result;
        return false;
    }
    *process = static_cast<ProgramHandle>(pid);
    return true;
}

bool TryStart(const ShellStart& start, ProgramHandle* process, bool* direct);

}  // namespace

bool StartShellProgram(const ShellStart& start, ProgramHandle* process, bool* direct) {
    errno = 0;
    if (TryStart(start, process, direct)) return true;
    if (start.systemErrorUi) {
        // What the Windows shell shows in its own box: the name and the system's reason.
        int reason = errno != 0 ? errno : ENOENT;
        char text[FormatLimit];
        FormatN(text, sizeof(text), MessageText(MsgCannotOpen),
                start.file != nullptr ? start.file : "");
        LogError("%s: %s", text, strerror(reason));
    }
    return false;
}

namespace {

bool TryStart(const ShellStart& start, ProgramHandle* process, bool* direct) {
    *process = 0;
    *direct = false;
    static char path[kSystemPathSize];
    static char found[kSystemPathSize];
    if (start.file == nullptr || !SystemPath(start.file, nullptr, false, path) || path[0] == 0) {
        errno = ENAMETOOLONG;
        return false;
    }

    struct stat info;
    bool exists = stat(path, &info) == 0;
    size_t length = StrLen(path);
    if (!exists && length + 5 <= sizeof(path)) {
        // The shell also finds "name.exe" for "name".
        StrCopy(path + length, ".exe");
        exists = stat(path, &info) == 0;
        if (!exists) path[length] = 0;
    }
    const char* program = nullptr;
    if (start.verb == nullptr && exists &&
        (IsExecutableFile(path) || (MakeRunnable(path) && IsExecutableFile(path))))
        program = path;
    else if (start.verb == nullptr && !exists && !HasSlash(path) &&
             FindOnPath(path, found, sizeof(found)))
        program = found;  // a bare name, as the shell finds it on the search path

    if (program != nullptr) {
        ArgumentList arguments;
        if (!SplitArguments(start.parameters, &arguments, 1)) {
            errno = ENOMEM;
            return false;
        }
        arguments.items[0] = path;
        bool started = Spawn(program, arguments.items, process);
        FreeArguments(&arguments);
        *direct = started;
        return started;
    }

    // A document: its associated program opens it.
    static char opener[kSystemPathSize];
    if (!exists) {
        errno = ENOENT;
        return false;
    }
    if (!FindOnPath("xdg-open", opener, sizeof(opener))) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;  // nothing here can open it
        return false;
    }
    // A relative name that looks like an option is given as "./name".
    static char document[kSystemPathSize + 2];
    if (path[0] == '-' && StrLen(path) + 3 <= sizeof(document)) {
        StrCopy(document, "./");
        StrCat(document, path);
    } else {
        StrCopyBounded(document, path, sizeof(document));
    }
    char* argv[] = {opener, document, nullptr};
    return Spawn(opener, argv, process);
}

}  // namespace

void WaitProgramIdle(ProgramHandle, uint32_t) {
    // Nothing like an input-idle state here; the wait loop follows at once.
}

bool ProgramStillRunning(ProgramHandle process, uint32_t milliseconds) {
    if (process <= 0) return false;
    pid_t pid = static_cast<pid_t>(process);
    uint32_t waited = 0;
    for (;;) {
        int status = 0;
        pid_t result = waitpid(pid, &status, WNOHANG);
        if (result == pid || (result < 0 && errno != EINTR)) return false;
        if (waited >= milliseconds) return true;
        SleepMs(PollStepMs);
        waited += PollStepMs;
    }
}

void CloseProgram(ProgramHandle process) {
    // Reap a program that has ended; one still running goes on by itself.
    if (process > 0) {
        int status = 0;
        waitpid(static_cast<pid_t>(process), &status, WNOHANG);
    }
}

void PauseMilliseconds(uint32_t milliseconds) { SleepMs(milliseconds); }

bool ReadProgramFilesFolder(char* out, uint32_t size) {
    // Programs for everyone go to /opt; a user installs below the home folder.
    const char* folder = "/opt";
    const char* home = getenv("HOME");
    const char* suffix = "";
    if (geteuid() != 0) {
        if (home == nullptr || home[0] != '/') return false;
        folder = home;
        suffix = "/.local/opt";
    }
    size_t folderLength = StrLen(folder);
    size_t suffixLength = StrLen(suffix);
    if (size == 0 || folderLength + suffixLength + 1 > size) return false;
    MemCopy(out, folder, folderLength);
    MemCopy(out + folderLength, suffix, suffixLength + 1);
    ToModuleSeparators(out);
    return true;
}

bool SlashStartsParameters() { return false; }

bool IsHostAbsolutePath(const char* path) { return path[0] == '/'; }
