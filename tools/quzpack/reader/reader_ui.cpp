#include "quzpack/reader/reader_ui.hpp"

#include <cstdarg>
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

UiState uiState;

namespace {

ReaderUiSettings settings;
std::unique_ptr<ProgressLine> progress;
std::string currentName;  // the entry at work, as the user reads it

void WriteLine(std::FILE* out, const std::string& text) {
    if (progress) progress->Clear();
    std::fputs((TerminalSafe(text) + "\n").c_str(), out);
    std::fflush(out);
}

std::string Shown(const char* text) {
    return packer_platform::ShownModuleName(text != nullptr ? text : "");
}

void ShowError(const std::string& text) {
    WriteLine(stderr, "quzpack: " + text);
    ++uiState.errorCount;
}

}  // namespace

void StartReaderUi(const ReaderUiSettings& chosen) {
    settings = chosen;
    uiState = UiState();
    packer_platform::WatchInterrupt();
    const bool drawn = !settings.quiet && packer_platform::OutputsAreTerminals();
    progress.reset(new ProgressLine(drawn, stdout, packer_platform::TerminalColumns()));
    progress->Start(0);
}

void EndReaderUi() { progress.reset(); }

// ---- log ----------------------------------------------------------------------------------

void LogLine(const char* format, ...) {
    char text[FormatLimit];
    va_list args;
    va_start(args, format);
    FormatShownListN(text, sizeof(text), format != nullptr ? format : "", args);
    va_end(args);
    LogText(text);
}

void LogText(const char* text) {
    if (text != nullptr) WriteLine(stdout, Shown(text));
}

void LogError(const char* format, ...) {
    if (format == nullptr) {
        ++uiState.errorCount;
        return;
    }
    if (format[0] == 0) return;
    char text[FormatLimit];
    va_list args;
    va_start(args, format);
    FormatListN(text, sizeof(text), format, args);
    va_end(args);
    ShowError(Shown(text));
}

void ErrorMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ErrorMessageList(format, args);
    va_end(args);
}

void ErrorMessageList(const char* format, va_list args) {
    if (uiState.cancelState != 0 || format == nullptr || format[0] == 0) return;
    const uint32_t saved = LastErrorCode();
    char text[4096];
    FormatShownListN(text, sizeof(text), format, args);
    LogError("%s", text);  // the text as an argument: a '%' in a name is no conversion
    SetLastErrorCode(saved);
}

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
    return uiState.cancelState == 0;
}

void ShowProgress(int64_t total, int64_t done) {
    if (!progress) return;
    progress->SetTotal(total > 0 ? static_cast<uint64_t>(total) : 0);
    progress->Update(done > 0 ? static_cast<uint64_t>(done) : 0, currentName);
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
    if (sfxSettings.password[0] != 0) {
        StrCopyBounded(out, sfxSettings.password, static_cast<size_t>(size));
        return true;
    }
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
        errorReporter.SetExitCode(ExitCode::CreateError);
        *answer = kReplaceNo;
        return;
    }
}

bool AskRetryCancel(const char* text, const char* caption) {
    ShowError(Shown(caption) + ": " + Shown(text));
    return false;
}
