// Start-up of the Linux module: the same steps as the Windows module's main routine,
// with the console in place of the start dialog. The archive is the module's own file;
// everything is extracted into the script's destination or the current folder.
#include <unistd.h>

#include "extraction/comments.hpp"
#include "extraction/command_line.hpp"
#include "extraction/extractor.hpp"
#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "foundation/memory.hpp"
#include "foundation/paths.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "foundation/message_text.hpp"
#include "frontend/posix_console/console_ui.hpp"
#include "setup/posix/dialog_record.hpp"
#include "setup/program_runner.hpp"
#include "setup/script.hpp"
#include "foundation/ui_operations.hpp"

namespace {

// The command line as the Windows module would see it: the program name in quotes,
// then every argument after a blank (quoted when it holds a blank), so that the tail
// and the silent switch are found by the same rules.
void BuildCommandLine(int argc, char** argv, char* out, size_t size) {
    size_t length = 0;
    auto append = [&](const char* text) {
        for (; *text != 0 && length + 1 < size; ++text) out[length++] = *text;
        out[length] = 0;
    };
    out[0] = 0;
    append("\"");
    append(argc > 0 && argv[0] != nullptr ? argv[0] : "sfx");
    append("\"");
    for (int i = 1; i < argc; ++i) {
        bool quote = argv[i][0] == 0 || StrPBrk(argv[i], " \t") != nullptr;
        append(" ");
        if (quote) append("\"");
        append(argv[i]);
        if (quote) append("\"");
    }
}

void Write(int fd, const char* text) {
    size_t length = StrLen(text);
    while (length > 0) {
        ssize_t done = write(fd, text, length);
        if (done <= 0) return;
        text += done;
        length -= static_cast<size_t>(done);
    }
}

// Reads the answer byte by byte, as the console's own questions do, so that no input
// meant for a later question is buffered away. The end of input answers No.
bool ReadYes() {
    char first = 0;
    bool any = false;
    for (;;) {
        char c;
        if (read(STDIN_FILENO, &c, 1) != 1) return any && (first == 'y' || first == 'Y');
        if (c == '\n') return first == 'y' || first == 'Y';
        if (!any && c != ' ') {
            first = c;
            any = true;
        }
    }
}

// Answers a Yes/No question of the script (for example the temporary-mode question).
bool AskOnConsole(void* context, const char* question, const char* caption) {
    (void)context;
    if (caption != nullptr && caption[0] != 0) {
        Write(STDERR_FILENO, caption);
        Write(STDERR_FILENO, "\n");
    }
    Write(STDERR_FILENO, question);
    Write(STDERR_FILENO, " [y/N] ");
    return ReadYes();
}

// The licence: shown and accepted on the console; without a licence nothing is asked.
bool AcceptLicense(DialogRecord& start) {
    DialogRecord record = {};
    record.askYesNo = start.askYesNo;
    RunScript(&record, g_settings.scriptText, ScriptPass::License);
    if (g_settings.licenseText == nullptr) return true;
    Write(STDOUT_FILENO, g_settings.licenseText);
    Write(STDOUT_FILENO, "\n");
    MemFree(g_settings.licenseText);
    g_settings.licenseText = nullptr;
    return AskOnConsole(nullptr, "Do you accept the license?",
                        record.caption[0] != 0 ? record.caption : "License");
}

// The start dialog's opening: read the script and run its early passes. false when the
// run ends here (licence declined, or the script ended the dialog).
bool OpenStart(DialogRecord& start) {
    GetCurrentFolder(start.destination, sizeof(start.destination));
    ReadModuleComment(g_settings.moduleName, &g_settings.scriptText, &g_settings.scriptLength);
    if (g_settings.scriptLength <= 0) return true;

    RunScript(&start, g_settings.scriptText, ScriptPass::Init);
    RunScript(&start, g_settings.scriptText, ScriptPass::Display);
    if (g_settings.displayText != nullptr) {
        if (g_settings.silentMode == 0) {
            Write(STDOUT_FILENO, g_settings.displayText);
            Write(STDOUT_FILENO, "\n");
        }
        MemFree(g_settings.displayText);
        g_settings.displayText = nullptr;
    }
    if (g_settings.silentMode != 1 && !AcceptLicense(start)) {
        uiState.cancelState = kCancelByUser;
        return false;
    }
    RunScript(&start, g_settings.scriptText, ScriptPass::TempFolder);
    return !start.ended;
}

// What the Install button does.
void Install(DialogRecord& start) {
    char destination[NameBufferSize];
    SlashesToBackslashes(start.destination, destination, sizeof(destination));
    MakeFolderChain(destination, nullptr, false);
    if (!SetCurrentFolder(destination)) {
        char text[NameBufferSize * 2];
        FormatN(text, sizeof(text), "\"%s\"\n%s", destination, MessageText(MsgFolderNotAccessible));
        errorReporter.SetExitCode(ExitCode::Warning);
        LogError("%s", text);
        return;
    }
    SaveChosenPath(destination);

    RunScript(&start, g_settings.scriptText, ScriptPass::Presetup);
    RunScript(&start, g_settings.scriptText, ScriptPass::Delete);
    StartExtraction(g_settings.moduleName);
    RunScript(&start, g_settings.scriptText, ScriptPass::Shortcuts);

    if (uiState.errorCount > 0) {
        uint32_t summary = MsgErrorsEncountered;
        if (errorReporter.exitCode == static_cast<int32_t>(ExitCode::CreateError))
            summary = MsgFilesNotCreated;
        else if (errorReporter.exitCode == static_cast<int32_t>(ExitCode::CrcError))
            summary = MsgFilesCorrupt;
        LogText(MessageText(summary));
    }
}

}  // namespace

int main(int argc, char** argv) {
    InitLeadByteTable();
    StartConsoleUi();

    static char commandLine[4 * NameBufferSize];
    BuildCommandLine(argc, argv, commandLine, sizeof(commandLine));
    ParseCommandLine(commandLine);

    if (!ModuleFileName(g_settings.moduleName, sizeof(g_settings.moduleName)))
        StrCopyBounded(g_settings.moduleName, argc > 0 ? argv[0] : "", sizeof(g_settings.moduleName));
    SetEnvironmentText("sfxname", g_settings.moduleName);

    DialogRecord start = {};
    start.askYesNo = AskOnConsole;
    if (OpenStart(start) && uiState.cancelState == 0) Install(start);

    if (uiState.cancelState == 0 && uiState.errorCount == 0)
        RunScript(nullptr, g_settings.scriptText, ScriptPass::Setup);

    if (g_settings.tempMode) RemoveTempFolder();
    WipeRunSecrets();
    if (g_settings.scriptLength > 0) MemFree(g_settings.scriptText);
    g_settings.scriptText = nullptr;

    if (errorReporter.exitCode == 0 && uiState.cancelState != 0)
        errorReporter.SetExitCode(ExitCode::UserBreak);
    uiState.cancelState = kCancelDialogEnded;
    EndProcess(errorReporter.exitCode);
}
