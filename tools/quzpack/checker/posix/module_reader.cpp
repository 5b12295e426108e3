/*
 * Runs the module's extraction layer on an archive, either testing it or extracting it, and
 * returns the module's exit code. The password and the overwrite choice are passed in through the
 * module's global state before the run starts. Extraction first enters the destination folder, so
 * the archive path is made absolute beforehand.
 */
#include "quzpack/checker/module_reader.hpp"

#include <filesystem>

#include "extraction/extractor.hpp"
#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "frontend/posix_console/console_ui.hpp"
#include "frontend/ui_state.hpp"
#include "integrity/secure_wipe.hpp"

namespace {

int Run(const std::string& archive, const std::string& password, ExtractionMode mode) {
    InitLeadByteTable();
    SetConsoleModes(false, mode == ExtractionMode::Test);
    if (!password.empty()) {
        // Kept as if typed at the first question: every question of the run takes it.
        char kept[kPasswordBufferSize];
        AcceptPassword(password.c_str(), kept, sizeof(kept));
        // Only the local copy is wiped here; the accepted password stays with the module until
        // WipeRunSecrets clears it after the run.
        WipeSecret(kept, sizeof(kept));
    }
    // The path is made absolute so the module opens the same file wherever the current directory
    // points.
    std::string full = std::filesystem::absolute(archive).string();
    StartExtraction(full.c_str(), mode);
    ShowConsoleSummary(nullptr, nullptr);
    WipeRunSecrets();
    // A run that the user cancelled without any other error still reports UserBreak rather than
    // success.
    return errorReporter.exitCode == 0 && uiState.cancelState != 0
               ? static_cast<int>(ExitCode::UserBreak)
               : errorReporter.exitCode;
}

}  // namespace

int TestWithModule(const std::string& archive, const std::string& password) {
    return Run(archive, password, ExtractionMode::Test);
}

int ExtractWithModule(const std::string& archive, const std::string& destination,
                      const std::string& password, bool overwrite) {
    // The path is resolved before current_path changes, or a relative archive name would be looked
    // up inside the destination.
    std::string full = std::filesystem::absolute(archive).string();
    std::error_code error;
    std::filesystem::create_directories(destination, error);
    // current_path clears error when it succeeds, so a create_directories failure for a folder
    // that already exists does no harm; only failing to enter the folder ends the run.
    std::filesystem::current_path(destination, error);
    if (error) {
        ShowErrorLine(("cannot enter " + destination).c_str());
        return static_cast<int>(ExitCode::CreateError);
    }
    g_settings.overwriteAll = overwrite;
    return Run(full, password, ExtractionMode::Extract);
}
