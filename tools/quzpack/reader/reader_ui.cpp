/*
 * Carries out the module's user-interface operations for quzpack t and x without asking anything.
 * StartReaderUi fills a few globals: the chosen settings, the progress line and the name of the
 * entry at work. Every operation shares them until EndReaderUi drops the line. Every printed line
 * goes through WriteLine, which clears the progress line first. ShowError also counts the line in
 * uiState.errorCount. Cancellation lives in uiState.cancelState, which Ctrl+C (through
 * PumpMessages) or a missing password sets, and FileStatus hands it back to the caller.
 */
#include "quzpack/reader/reader_ui.hpp"

#include <cstdio>
#include <memory>
#include <string>

#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "foundation/message_text.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "foundation/ui_operations.hpp"
#include "integrity/secure_wipe.hpp"
#include "quzpack/packer_platform.hpp"
#include "quzpack/progress_line.hpp"

namespace {

ReaderUiSettings settings;
std::unique_ptr<ProgressLine> progress;
// Set by FileStatus and shown by each later ShowProgress, whose calls carry no name of their own.
std::string currentName;  // the entry at work, as the user reads it

void WriteLine(std::FILE* out, const std::string& text) {
    // The line on the screen would otherwise run into this text; a later ShowProgress can draw it
    // again.
    if (progress) progress->Clear();
    std::fputs((TerminalSafe(text) + "\n").c_str(), out);
    std::fflush(out);
}

std::string Shown(const char* text) {
    return packer_platform::ShownModuleName(text != nullptr ? text : "");
}

// An error line from text already in the terminal's form.
void ShowError(const std::string& shown) {
    WriteLine(stderr, "quzpack: " + shown);
    ++uiState.errorCount;
}

}  // namespace

void StartReaderUi(const ReaderUiSettings& chosen) {
    settings = chosen;
    // Error counts and cancellation of an earlier run are cleared, since ShowSummary reads them
    // after this run.
    uiState = UiState();
    packer_platform::WatchInterrupt();
    const bool drawn = !settings.quiet && packer_platform::OutputsAreTerminals();
    progress.reset(new ProgressLine(drawn, stdout, packer_platform::TerminalColumns()));
    // The total stays 0 until ShowProgress sets it; the clock starts here, so nothing is drawn in
    // the first quarter second.
    progress->Start(0);
}

void EndReaderUi() { progress.reset(); }

// ---- log ----------------------------------------------------------------------------------

void LogText(const char* text) {
    if (text != nullptr) WriteLine(stdout, Shown(text));
}

// LogError counts the line.
void ShowErrorLine(const char* text) { WriteLine(stderr, "quzpack: " + Shown(text)); }

// ---- status and progress ------------------------------------------------------------------

bool FileStatus(const char* name, bool skipped) {
    currentName = Shown(name);
    if (!settings.quiet) {
        if (settings.testing && !skipped)
            LogLine("Testing %s", name != nullptr ? name : "");
        else
            LogLine(MessageText(skipped ? MsgSkipping : MsgExtracting),
                    name != nullptr ? name : "");
    }
    // False once Ctrl+C or a refused password has set a cancel state.
    return uiState.cancelState == 0;
}

void ShowProgress(int64_t total, int64_t done) {
    if (!progress) return;
    // Negative amounts become 0 rather than huge unsigned values.
    progress->SetTotal(total > 0 ? static_cast<uint64_t>(total) : 0);
    progress->Update(done > 0 ? static_cast<uint64_t>(done) : 0, currentName);
    // Ctrl+C is checked on every progress call too, so a long entry can be stopped while it is
    // processed.
    PumpMessages();
}

// Ctrl+C is the Cancel button of this run: the module then deletes the unfinished file.
void PumpMessages() {
    if (packer_platform::Interrupted() && uiState.cancelState == 0)
        uiState.cancelState = kCancelByUser;
}

void FinishAfterFatal() {
    if (progress) progress->Clear();
}

// ---- questions: answered from the command line, never asked -------------------------------

bool AskPassword(int32_t kind, const char* name, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return false;
    // Run copied the command-line password here; it is cut to size bytes for the caller's buffer.
    if (sfxSettings.password[0] != 0) {
        StrCopyBounded(out, sfxSettings.password, static_cast<size_t>(size));
        return true;
    }
    // With no password known, the caller's buffer is wiped rather than left with whatever it held.
    WipeSecret(out, static_cast<uint32_t>(size));
    ShowError(std::string(kind == kPasswordForHeaders ? "the archive " : "") + Shown(name) +
              " is encrypted: give its password with -p or --password-env NAME");
    uiState.cancelState = kCancelByUser;  // the run stops: nothing more can be read
    return false;
}

int32_t AskNextVolume(char* name) {
    ShowError(std::string(MessageText(MsgVolumeAbsent)) + ": " + Shown(name));
    return 0;
}

void AskReplace(char* answer, char* name, uint32_t, uint32_t) {
    switch (settings.existing) {
    case ExistingFiles::Replace:
        ClearAttributesOf(name, nullptr);  // a read-only file can go too
        *answer = kReplaceYes;
        return;
    case ExistingFiles::Keep:
        *answer = kReplaceNo;
        return;
    case ExistingFiles::Refuse:
        ShowError(Shown(name) + " exists and is kept (-f replaces existing files, -k keeps them)");
        // The exit code records the refusal; the answer itself is no, as for Keep.
        errorReporter.SetExitCode(ExitCode::CreateError);
        *answer = kReplaceNo;
        return;
    }
}

bool AskRetryCancel(const char* text, const char* caption) {
    ShowError(Shown(caption) + ": " + Shown(text));
    // Never a retry: the error is counted and false goes back to the caller.
    return false;
}
