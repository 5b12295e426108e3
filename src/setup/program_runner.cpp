// RunProgram: the Setup and Presetup commands. The command line comes from the script;
// it is split into program and parameters here and handed to the system as such, never
// to a command interpreter.
#include "setup/program_runner.hpp"

#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "setup/script_window.hpp"
#include "setup/shell_calls.hpp"
#include "foundation/ui_operations.hpp"

namespace {

// How long a program may take to become ready for input before the wait loop begins.
constexpr uint32_t IdleWaitMs = 2000;
constexpr uint32_t WaitStepMs = 100;
// Pauses after starting a document, batch file or .inf through the shell, so that the
// program the shell chose can take over before the run goes on.
constexpr uint32_t SetupTempModePauseMs = 7000;
constexpr uint32_t PresetupPauseMs = 200;
constexpr uint32_t SetupPauseMs = 1000;

void CopyRange(char* out, const char* begin, const char* end) {
    size_t length = end > begin ? static_cast<size_t>(end - begin) : 0;
    if (length > CommandLineSize - 1) length = CommandLineSize - 1;
    MemCopy(out, begin, length);
    out[length] = 0;
}

ProgramCommand programCommand;  // large; the module is single-threaded

}  // namespace

void AppendCommandTail(char* commandLine, const char* tail) {
    if (tail[0] == 0) return;
    size_t used = StrLen(commandLine);
    if (tail[0] != ' ' && used + 1 < CommandLineSize) {
        commandLine[used++] = ' ';
        commandLine[used] = 0;
    }
    StrCopyBounded(commandLine + used, tail, CommandLineSize - used);
}

void SplitProgramCommand(const char* commandLine, ProgramCommand* command,
                         bool slashStartsParameters) {
    const char* nameStart = commandLine[0] == '"' ? commandLine + 1 : commandLine;
    const char* nameEnd = commandLine + StrLen(commandLine);
    command->parameters = nullptr;

    // A quoted part runs to the next quote, which then ends the name like a blank; a
    // blank ends the name; where options begin with "/", so does a "/" right after a
    // character ("setup.exe/s").
    const char* p = commandLine;
    while (*p != 0) {
        if (*p == '"') {
            const char* close = FindCharMb(p + 1, '"');
            if (close != nullptr) {
                nameEnd = close;
                command->parameters = close + 1;
            }
            break;
        }
        if (*p == ' ') {
            nameEnd = p;
            command->parameters = p + 1;
            break;
        }
        const char* next = NextChar(p);
        if (slashStartsParameters && *next == '/') {
            nameEnd = next;
            command->parameters = next;
            break;
        }
        p = next;
    }
    CopyRange(command->program, nameStart, nameEnd);
    CopyRange(command->rawProgram, commandLine, nameEnd);
}

void RunProgram(char* commandLine, bool waitAlways) {
    AppendCommandTail(commandLine, sfxSettings.commandTail);
    ProgramCommand* command = &programCommand;
    SplitProgramCommand(commandLine, command, SlashStartsParameters());

    const char* verb = ExtEquals(command->program, "inf") ? "Install" : nullptr;
    bool exists = FileExists(command->program, nullptr);
    if (exists && StrLen(command->program) < kNameBufferSize)
        GetFullName(command->program, command->program);
    if (waitAlways && !exists) {
        // A Presetup program that is missing is skipped, unless it is there with ".exe".
        char withExe[kNameBufferSize];
        size_t length = StrLen(command->program);
        if (length + 5 > sizeof(withExe)) return;
        MemCopy(withExe, command->program, length);
        StrCopy(withExe + length, ".exe");
        if (!FileExists(withExe, nullptr)) return;
    }

    ShellStart start = {command->program, command->parameters, verb, false};
    ProgramHandle process = 0;
    bool direct = false;
    if (!StartShellProgram(start, &process, &direct)) {
        // Once more with the text as written, letting the system explain a failure.
        start.file = command->rawProgram;
        start.systemErrorUi = true;
        if (!StartShellProgram(start, &process, &direct)) {
            // The system has said why; the run must not pass for a success.
            errorReporter.SetExitCode(ExitCode::Warning);
            return;
        }
    }

    if (sfxSettings.tempMode || waitAlways) {
        void* window = uiState.mainWindow;
        bool hidden = HideIfVisible(window);
        WaitProgramIdle(process, IdleWaitMs);
        while (ProgramStillRunning(process, WaitStepMs)) DiscardOneMessage();
        if (hidden) ShowNormal(window);
    }
    CloseProgram(process);

    if (ExtEquals(command->program, "exe") || direct) return;
    if (waitAlways)
        PauseMilliseconds(PresetupPauseMs);
    else
        PauseMilliseconds(sfxSettings.tempMode ? SetupTempModePauseMs : SetupPauseMs);
}
