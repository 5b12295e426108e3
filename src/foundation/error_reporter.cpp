#include "foundation/error_reporter.hpp"

#include "foundation/disk_file.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"

ErrorReporter errorReporter;

namespace {
// Set while Fatal runs: a failure inside its clean-up must not start it again.
bool fatalRunning = false;

// After the first call of CheckBreak, the grace period before it starts checking.
const uint32_t kBreakGraceMs = 100;
}  // namespace

int32_t CombineExitCodes(int32_t current, int32_t code) {
    switch (code) {
    case static_cast<int32_t>(ExitCode::Success):
        return current;  // recording success never hides a problem
    case static_cast<int32_t>(ExitCode::Warning):
    case static_cast<int32_t>(ExitCode::UserBreak):
        return current == 0 ? code : current;
    case static_cast<int32_t>(ExitCode::FatalError):
        return current == 0 || current == 1 ? code : current;
    default:
        return code;  // the latest of the serious codes wins
    }
}

void ErrorReporter::SetExitCode(ExitCode code) {
    exitCode = CombineExitCodes(exitCode, static_cast<int32_t>(code));
}

void ErrorReporter::Fatal(ExitCode code) {
    SetExitCode(code);
    if (!fatalRunning) {
        fatalRunning = true;
        CloseAll();
        FinishAfterFatal();
    }
    EndProcess(exitCode);
}

void ErrorReporter::OutOfMemory() {
    // Shown even after a cancel, so not through ErrorMessage; "%s" keeps a translated
    // text from being read as a format.
    LogError("%s", MessageText(MsgNotEnoughMemory));
    Fatal(ExitCode::MemoryError);
}

void ErrorReporter::LogMessage(uint32_t id, const char* name) {
    // Fetching the text may touch the last-error code (a resource lookup); callers still
    // want to see the code of the failure being reported.
    uint32_t saved = LastErrorCode();
    const char* text = MessageText(id);
    SetLastErrorCode(saved);
    ErrorMessage(text, name != nullptr ? name : "");
}

void ErrorReporter::ReportOpenError(const char* name) { LogMessage(MsgCannotOpen, name); }

void ErrorReporter::ReportCreateError(const char* name) { LogMessage(MsgCannotCreate, name); }

void ErrorReporter::ReportCloseError(const char* name) {
    LogMessage(MsgFileCloseError, name);
    Fatal(ExitCode::FatalError);
}

void ErrorReporter::ReportReadError(const char* name) {
    LogMessage(MsgReadError, name);
    Fatal(ExitCode::FatalError);
}

void ErrorReporter::ReportWriteError(const char* name) {
    LogMessage(MsgWriteError, name);
    Fatal(ExitCode::WriteError);
}

void ErrorReporter::ReportSeekError(const char* name) {
    LogMessage(MsgSeekError, name);
    Fatal(ExitCode::FatalError);
}

bool ErrorReporter::AskRetryWrite(const char* name) {
    uint32_t saved = LastErrorCode();
    char text[FormatLimit];
    FormatN(text, sizeof(text), MessageText(MsgWriteError), name != nullptr ? name : "");
    bool retry = AskRetryCancel(text, MessageText(MsgError));
    SetLastErrorCode(saved);
    return retry;
}

void ErrorReporter::CheckBreak() { CheckBreakAt(TickCount()); }

void ErrorReporter::CheckBreakAt(uint32_t now) {
    if (!breakClockStarted) {
        breakClockStarted = true;
        breakClockStart = now;
    }
    if (now - breakClockStart <= kBreakGraceMs) return;
    if (uiState.cancelState != 0) {
        SetExitCode(ExitCode::UserBreak);
        Fatal(ExitCode::UserBreak);
    }
    PumpMessages();
}
