/*
 * Drives one run of the module through its stages, announcing each stage to the front end's
 * optional callbacks before running the matching script pass. OpenRun reads the script and runs
 * Init, Display, the license question and TempFolder. InstallRun enters the destination, remembers
 * it, runs Presetup and Delete, extracts, adds Shortcuts and reports errors. FinishRun then runs
 * Setup, removes the temporary folder and settles the exit code. ExamineRun lists or extracts
 * without those passes, using only the Title. All of them share state through sfxSettings, uiState
 * and errorReporter.
 */
#include "setup/run_sequence.hpp"

#include "extraction/comments.hpp"
#include "extraction/entry_listing.hpp"
#include "extraction/extractor.hpp"
#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "foundation/memory.hpp"
#include "foundation/message_text.hpp"
#include "foundation/strings.hpp"
#include "foundation/ui_operations.hpp"
#include "setup/program_runner.hpp"
#include "setup/script.hpp"

namespace {

// A front end without a stepStarting callback just gets no notice; the run goes on the same.
void Step(const RunFrontEnd& frontEnd, RunStep step) {
    if (frontEnd.stepStarting != nullptr) frontEnd.stepStarting(frontEnd.context, step);
}

// The step is announced before the pass, so the front end can show the stage while the script's
// commands run.
void Pass(const RunFrontEnd& frontEnd, RunStep step, void* window, ScriptPass pass) {
    Step(frontEnd, step);
    RunScript(window, sfxSettings.scriptText, pass);
}

// The last Title line wins, as in the Display pass.
void KeepTitle(void* context, const char* value) {
    StrCopyBounded(static_cast<char*>(context), value, kNameBufferSize);
}

// MakeFolderChain's result is ignored, so only SetCurrentFolder decides success; extraction then
// writes below the current folder.
bool EnterDestination(const char* destination) {
    if (destination == nullptr || destination[0] == 0) return false;
    MakeFolderChain(destination, nullptr, false);
    return SetCurrentFolder(destination);
}

}  // namespace

// CreateError and CrcError get their own texts; any other exit code falls back to the general
// message.
uint32_t SummaryMessageId(int32_t exitCode) {
    if (exitCode == static_cast<int32_t>(ExitCode::CreateError)) return MsgFilesNotCreated;
    if (exitCode == static_cast<int32_t>(ExitCode::CrcError)) return MsgFilesCorrupt;
    return MsgErrorsEncountered;
}

bool OpenRun(const RunFrontEnd& frontEnd) {
    ReadModuleComment(sfxSettings.moduleName, &sfxSettings.scriptText, &sfxSettings.scriptLength);
    const bool hasScript = sfxSettings.scriptLength > 0;
    if (hasScript) Pass(frontEnd, RunStep::Init, frontEnd.window, ScriptPass::Init);
    // Only silentMode 0 shows texts. Here the call passes null, before any Display text exists,
    // and it is made even when there is no script.
    if (sfxSettings.silentMode == 0 && frontEnd.showText != nullptr)
        frontEnd.showText(frontEnd.context, nullptr);
    if (!hasScript) return true;

    Pass(frontEnd, RunStep::Display, frontEnd.window, ScriptPass::Display);
    if (sfxSettings.displayText != nullptr) {
        if (sfxSettings.silentMode == 0 && frontEnd.showText != nullptr)
            frontEnd.showText(frontEnd.context, sfxSettings.displayText);
        // The Display text is freed and cleared even when silent mode kept it from being shown.
        MemFree(sfxSettings.displayText);
        sfxSettings.displayText = nullptr;
    }
    if (sfxSettings.silentMode != 1) {
        Step(frontEnd, RunStep::License);
        // A refused license counts as a user cancel and returns before the TempFolder pass.
        if (frontEnd.acceptLicense != nullptr && !frontEnd.acceptLicense(frontEnd.context)) {
            uiState.cancelState = kCancelByUser;
            return false;
        }
    }
    // Extract-only runs stop here, so the TempFolder pass never chooses a temporary folder.
    if (sfxSettings.extractOnly) {
        // The files stay where the user can take them; nothing is removed afterwards.
        sfxSettings.tempMode = false;
        return true;
    }
    Pass(frontEnd, RunStep::TempFolder, frontEnd.window, ScriptPass::TempFolder);
    return true;
}

InstallOutcome InstallRun(const RunFrontEnd& frontEnd, const char* destination) {
    // The message quotes the destination on its own line, e.g. "\"/opt/x\"" and then the text; a
    // null destination shows as "\"\"".
    if (!EnterDestination(destination)) {
        char text[FormatLimit];
        FormatN(text, sizeof(text), "\"%s\"\n%s", destination != nullptr ? destination : "",
                MessageText(MsgFolderNotAccessible));
        errorReporter.SetExitCode(ExitCode::Warning);
        if (frontEnd.reportFolderNotAccessible != nullptr)
            frontEnd.reportFolderNotAccessible(frontEnd.context, text);
        return InstallOutcome::FolderNotAccessible;
    }
    // The path is remembered only after entering it succeeded.
    SaveChosenPath(destination);

    if (!sfxSettings.extractOnly) {
        Pass(frontEnd, RunStep::Presetup, frontEnd.window, ScriptPass::Presetup);
        Pass(frontEnd, RunStep::Delete, frontEnd.window, ScriptPass::Delete);
    }
    Step(frontEnd, RunStep::Extraction);
    StartExtraction(sfxSettings.moduleName);
    // After a cancel the files the shortcuts point to may be missing.
    if (uiState.cancelState == 0 && !sfxSettings.extractOnly)
        Pass(frontEnd, RunStep::Shortcuts, frontEnd.window, ScriptPass::Shortcuts);

    // The Summary step and callback happen only when errors were counted.
    if (uiState.errorCount == 0) return InstallOutcome::Done;
    Step(frontEnd, RunStep::Summary);
    if (frontEnd.showSummary != nullptr)
        frontEnd.showSummary(frontEnd.context,
                             MessageText(SummaryMessageId(errorReporter.exitCode)));
    return InstallOutcome::DoneWithErrors;
}

int32_t ExamineRun(const RunFrontEnd& frontEnd, ExtractionMode mode) {
    ReadModuleComment(sfxSettings.moduleName, &sfxSettings.scriptText, &sfxSettings.scriptLength);
    if (frontEnd.showTitle != nullptr) {
        char title[kNameBufferSize] = "";
        // ForEachScriptValue visits every Title line, and KeepTitle overwrites the buffer each
        // time, leaving the last one.
        ForEachScriptValue(sfxSettings.scriptText, ScriptCommand::Title, KeepTitle, title);
        frontEnd.showTitle(frontEnd.context, title);
    }
    Step(frontEnd, RunStep::Extraction);
    if (mode == ExtractionMode::List)
        StartListing(sfxSettings.moduleName);
    else
        StartExtraction(sfxSettings.moduleName, mode);
    // The script buffer is freed only when its length is positive; the pointer and length are
    // reset either way.
    WipeRunSecrets();
    if (sfxSettings.scriptLength > 0) MemFree(sfxSettings.scriptText);
    sfxSettings.scriptText = nullptr;
    sfxSettings.scriptLength = 0;
    // A cancel becomes UserBreak only when no earlier exit code was set.
    if (errorReporter.exitCode == 0 && uiState.cancelState != 0)
        errorReporter.SetExitCode(ExitCode::UserBreak);
    return errorReporter.exitCode;
}

int32_t FinishRun(const RunFrontEnd& frontEnd, bool startShown) {
    // Without a start dialog nothing was extracted: the run is fatal and Setup is skipped, but
    // temporary-folder removal below still runs.
    if (!startShown) {
        // Nothing was extracted: no Setup after it.
        errorReporter.SetExitCode(ExitCode::FatalError);
    } else if (uiState.cancelState == 0 && uiState.errorCount == 0 && !sfxSettings.extractOnly) {
        // Setup runs with no window.
        Pass(frontEnd, RunStep::Setup, nullptr, ScriptPass::Setup);
    }
    if (sfxSettings.tempMode) {
        Step(frontEnd, RunStep::TempFolderRemoval);
        RemoveTempFolder();
    }
    WipeRunSecrets();
    if (sfxSettings.scriptLength > 0) MemFree(sfxSettings.scriptText);
    sfxSettings.scriptText = nullptr;
    sfxSettings.scriptLength = 0;

    if (errorReporter.exitCode == 0 && uiState.cancelState != 0)
        errorReporter.SetExitCode(ExitCode::UserBreak);
    // cancelState is overwritten only after the check above has read it.
    uiState.cancelState = kCancelDialogEnded;
    return errorReporter.exitCode;
}
