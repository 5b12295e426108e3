#include "quzpack/reader/module_reader.hpp"

#include <chrono>
#include <cstdio>

#include "extraction/extractor.hpp"
#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "foundation/ui_operations.hpp"
#include "quzpack/packer_platform.hpp"
#include "quzpack/progress_line.hpp"

namespace {

// One line after the run, as the module's console front end writes it: entries, bytes,
// time, the destination, and what went wrong.
void ShowSummary(const ReaderRequest& request, double seconds, int code) {
    // The module says nothing when it finds no entry; a user of the packer is told.
    if (code == static_cast<int>(ExitCode::Warning) && uiState.errorCount == 0 &&
        g_extractionTotals.files == 0 && g_extractionTotals.folders == 0)
        std::fprintf(stderr, "quzpack: %s holds no entry (no archive, or an empty one)\n",
                     TerminalSafe(request.archive).c_str());
    if (request.ui.quiet) return;
    char time[32];
    std::snprintf(time, sizeof(time), "%.1f", seconds);
    std::string line = std::string(request.ui.testing ? "Tested " : "Extracted ") +
                       std::to_string(g_extractionTotals.files) + " files, " +
                       std::to_string(g_extractionTotals.folders) + " folders, " +
                       ProgressLine::Amount(g_extractionTotals.bytes) + " in " + time + " s";
    if (!request.ui.testing) line += " into " + request.destination;
    if (uiState.errorCount > 0)
        line += "; " + std::to_string(uiState.errorCount) + " errors";
    else if (uiState.cancelState != 0)
        line += "; stopped";
    std::FILE* out = code == 0 ? stdout : stderr;
    std::fputs((TerminalSafe(line) + "\n").c_str(), out);
}

// The archive's full name in the module's narrow form, taken before the destination is
// entered.
std::string FullModuleName(const std::string& archive) {
    char full[kNameBufferSize];
    GetFullName(packer_platform::ModuleNameFromUtf8(archive).c_str(), full);
    return full;
}

int Run(const ReaderRequest& request, const std::string& archive) {
    InitLeadByteTable();
    StartReaderUi(request.ui);
    StrCopyBounded(sfxSettings.password, request.password.c_str(), sizeof(sfxSettings.password));
    const auto started = std::chrono::steady_clock::now();
    StartExtraction(archive.c_str(),
                    request.ui.testing ? ExtractionMode::Test : ExtractionMode::Extract);
    WipeRunSecrets();
    EndReaderUi();
    if (errorReporter.exitCode == 0 && uiState.cancelState != 0)
        errorReporter.SetExitCode(ExitCode::UserBreak);
    const int code = errorReporter.exitCode;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    ShowSummary(request, elapsed.count(), code);
    return code;
}

}  // namespace

int TestWithModule(const ReaderRequest& request) {
    return Run(request, FullModuleName(request.archive));
}

int ExtractWithModule(const ReaderRequest& request) {
    const std::string archive = FullModuleName(request.archive);
    // No destination is made for an archive that is not there.
    if (!FileExists(archive.c_str(), nullptr)) {
        std::fprintf(stderr, "quzpack: cannot open %s\n", TerminalSafe(request.archive).c_str());
        return static_cast<int>(ExitCode::OpenError);
    }
    // The destination as the module takes a chosen one: its folders made, then entered.
    char destination[kNameBufferSize];
    std::string given = packer_platform::ModuleNameFromUtf8(request.destination);
    SlashesToBackslashes(&given[0], destination, sizeof(destination));
    MakeFolderChain(destination, nullptr, false);
    if (!SetCurrentFolder(destination)) {
        std::fprintf(stderr, "quzpack: cannot enter the destination %s\n",
                     TerminalSafe(request.destination).c_str());
        return static_cast<int>(ExitCode::CreateError);
    }
    return Run(request, archive);
}
