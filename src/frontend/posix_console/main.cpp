// Start-up of the Linux module: the same steps as the Windows module's main routine,
// with the console in place of the start dialog. The archive is the module's own file;
// everything is extracted into the script's destination or the current folder.
#include <unistd.h>

#include "extraction/command_line.hpp"
#include "extraction/settings.hpp"
#include "foundation/file_system.hpp"
#include "foundation/memory.hpp"
#include "foundation/message_table_loader.hpp"
#include "foundation/paths.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "frontend/posix_console/console_ui.hpp"
#include "setup/posix/dialog_record.hpp"
#include "setup/run_sequence.hpp"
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

// What the run sequence shows and asks on the console.
struct ConsoleRun {
    DialogRecord start;  // the start dialog's record: destination, choices, ended
};

void ShowText(void*, const char* text) {
    if (text == nullptr) return;  // no default text on the console
    Write(STDOUT_FILENO, text);
    Write(STDOUT_FILENO, "\n");
}

// The licence: shown and accepted on the console; without a licence nothing is asked.
bool AcceptLicense(void* context) {
    ConsoleRun& run = *static_cast<ConsoleRun*>(context);
    DialogRecord record = {};
    record.askYesNo = run.start.askYesNo;
    RunScript(&record, g_settings.scriptText, ScriptPass::License);
    if (g_settings.licenseText == nullptr) return true;
    Write(STDOUT_FILENO, g_settings.licenseText);
    Write(STDOUT_FILENO, "\n");
    MemFree(g_settings.licenseText);
    g_settings.licenseText = nullptr;
    return AskOnConsole(nullptr, "Do you accept the license?",
                        record.caption[0] != 0 ? record.caption : "License");
}

void ReportFolderNotAccessible(void*, const char* text) { LogError("%s", text); }

void ShowSummary(void*, const char* text) { LogText(text); }

}  // namespace

int main(int argc, char** argv) {
    InitLeadByteTable();
    StartConsoleUi();

    static char commandLine[4 * NameBufferSize];
    BuildCommandLine(argc, argv, commandLine, sizeof(commandLine));
    ParseCommandLine(commandLine);

    if (!ModuleFileName(g_settings.moduleName, sizeof(g_settings.moduleName)))
        StrCopyBounded(g_settings.moduleName, argc > 0 ? argv[0] : "", sizeof(g_settings.moduleName));
    SetEnvironmentPath("sfxname", g_settings.moduleName);
    LoadMessageTable(g_settings.moduleName);

    static ConsoleRun run = {};
    run.start.askYesNo = AskOnConsole;
    GetCurrentFolder(run.start.destination, sizeof(run.start.destination));
    RunFrontEnd frontEnd = {};
    frontEnd.window = &run.start;
    frontEnd.context = &run;
    frontEnd.showText = ShowText;
    frontEnd.acceptLicense = AcceptLicense;
    frontEnd.reportFolderNotAccessible = ReportFolderNotAccessible;
    frontEnd.showSummary = ShowSummary;

    // The script may end the start dialog in its early passes (a declined temporary mode).
    if (OpenRun(frontEnd) && !run.start.ended && uiState.cancelState == 0) {
        char destination[NameBufferSize];
        SlashesToBackslashes(run.start.destination, destination, sizeof(destination));
        InstallRun(frontEnd, destination);
    }
    EndProcess(FinishRun(frontEnd, true));
}
