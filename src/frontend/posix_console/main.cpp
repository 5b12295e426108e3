// Start-up of the Linux module: the same steps as the Windows module's main routine,
// with the console in place of the start dialog. The archive is the module's own file;
// everything is extracted into the chosen destination. The module's own options come
// first (module_options.hpp); what follows them is the Windows-style command line.
#include <unistd.h>

#include "extraction/command_line.hpp"
#include "extraction/module_options.hpp"
#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "foundation/message_table_loader.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "foundation/ui_operations.hpp"
#include "frontend/posix_console/console_run.hpp"
#include "frontend/posix_console/console_ui.hpp"
#include "frontend/posix_console/module_usage.hpp"
#include "setup/run_sequence.hpp"
#include "setup/script.hpp"

namespace {

// The command line as the Windows module would see it: the program name in quotes,
// then every argument from first on after a blank (quoted when it holds a blank), so
// that the tail and the silent switch are found by the same rules.
void BuildCommandLine(int argc, char** argv, int first, char* out, size_t size) {
    size_t length = 0;
    auto append = [&](const char* text) {
        for (; *text != 0 && length + 1 < size; ++text) out[length++] = *text;
        out[length] = 0;
    };
    out[0] = 0;
    append("\"");
    append(argc > 0 && argv[0] != nullptr ? argv[0] : "sfx");
    append("\"");
    for (int i = first; i < argc; ++i) {
        bool quote = argv[i][0] == 0 || StrPBrk(argv[i], " \t") != nullptr;
        append(" ");
        if (quote) append("\"");
        append(argv[i]);
        if (quote) append("\"");
    }
}

// Help, version and a command line not understood end the process here.
void HandleInformationalAction(const ModuleOptions& options, const char* program) {
    if (options.action == ModuleAction::Help) {
        PrintModuleUsage(program);
        EndProcess(0);
    }
    if (options.action == ModuleAction::Version) {
        PrintModuleVersion();
        EndProcess(0);
    }
    if (options.action == ModuleAction::Invalid) {
        LogError("%s: %s (--help lists the options; -- before arguments meant for the setup)",
                 options.culprit, options.problem);
        EndProcess(kExitBadOption);
    }
}

}  // namespace

int main(int argc, char** argv) {
    InitLeadByteTable();
    StartConsoleUi();

    ModuleOptions options;
    ParseModuleOptions(argc, argv, &options);
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "sfx";
    // The table first: --help and --version speak the table's language too.
    if (!ModuleFileName(sfxSettings.moduleName, sizeof(sfxSettings.moduleName)))
        StrCopyBounded(sfxSettings.moduleName, program, sizeof(sfxSettings.moduleName));
    LoadMessageTable(sfxSettings.moduleName);
    HandleInformationalAction(options, program);
    SetConsoleModes(options.quiet, options.action == ModuleAction::Check);

    static char commandLine[4 * kNameBufferSize];
    BuildCommandLine(argc, argv, options.firstLeft, commandLine, sizeof(commandLine));
    ParseCommandLine(commandLine);
    sfxSettings.extractOnly = options.extractOnly;

    SetEnvironmentPath("sfxname", sfxSettings.moduleName);

    static ConsoleRun run = {};
    run.target = options.target;
    RunFrontEnd frontEnd = {};
    ConnectConsoleRun(run, frontEnd);

    if (options.action == ModuleAction::List || options.action == ModuleAction::Check) {
        int32_t exitCode =
            ExamineRun(frontEnd, options.action == ModuleAction::List ? ExtractionMode::List
                                                                      : ExtractionMode::Test);
        if (options.action == ModuleAction::Check) ShowConsoleSummary(nullptr, nullptr);
        EndProcess(exitCode);
    }

    // The script may end the start dialog in its early passes (a declined temporary mode).
    char destination[kNameBufferSize];
    if (OpenRun(frontEnd) && !run.start.ended && uiState.cancelState == 0 &&
        ChooseDestination(run, destination, sizeof(destination))) {
        if (sfxSettings.extractOnly) LogLeftOut();
        InstallOutcome outcome = InstallRun(frontEnd, destination);
        if (outcome != InstallOutcome::FolderNotAccessible) {
            char shown[kNameBufferSize];
            GetCurrentFolder(shown, sizeof(shown));
            ShowConsoleSummary(shown, run.problem);
        }
    }
    EndProcess(FinishRun(frontEnd, true));
}
