#pragma once
// The user-interface operations: everything the extraction, the archive reader and the
// error reporter tell the user or ask. One header, three implementations chosen at
// link time: the Win32 dialogs (src/frontend/win32_gui), the console front end
// (src/frontend/posix_console) and the recorder of the tests (tests/support).
// The log rules and the shared state are portable (ui_logging.cpp); each implementation
// shows their lines through LogText and ShowErrorLine.
//
// All texts are narrow strings (ANSI code page; UTF-8 on POSIX). Formats follow the
// Format rules of foundation/strings.hpp. Everything runs on the one thread.

#include <cstdarg>
#include <cstdint>

#include "foundation/strings.hpp"

// Process-wide user-interface state, all zero at start. The start dialog writes it;
// the other parts read it.
struct UiState {
    // 0: the run goes on; 1: the user cancelled (Cancel during extraction, in the
    // password or replace prompt, declined licence); 2: the start dialog is ending or
    // has ended. Non-zero stops the extraction and silences ErrorMessage.
    int32_t cancelState;
    // Error lines logged or counted since the process started.
    int32_t errorCount;
    // The start dialog (HWND) while it exists: the owner of the prompts; else null.
    void* mainWindow;
    // The owner of message boxes of other parts; set with mainWindow, never cleared.
    void* ownerWindow;
};
extern UiState uiState;

// Values of cancelState.
const int32_t kCancelNone = 0;
const int32_t kCancelByUser = 1;
const int32_t kCancelDialogEnded = 2;

// ---- log --------------------------------------------------------------------------------
// Appends the formatted text (at most 1023 characters) as one normal line, through
// LogText. (Portable: ui_logging.cpp.)
void LogLine(const char* format, ...);
// Appends text unchanged (not a format) as one normal line.
void LogText(const char* text);
// Shows text (never null) as one error-style line; LogError counts it.
void ShowErrorLine(const char* text);
// format null: only errorCount grows by 1. Empty format: nothing. Otherwise the
// formatted text (at most 1023 characters) becomes one error-style line and errorCount
// grows by 1. (Portable: ui_logging.cpp; shown by ShowErrorLine.)
void LogError(const char* format, ...);
// When cancelState is 0 and format is not empty, the formatted text (at most 4095
// characters) is logged by LogError; otherwise nothing. The system's last-error code is
// the same afterwards. (Portable: ui_logging.cpp.)
void ErrorMessage(const char* format, ...);
void ErrorMessageList(const char* format, va_list args);

// ---- status and progress ----------------------------------------------------------------
// Logs "Skipping %s" (skipped) or "Extracting %s" with the name as a normal line and
// dispatches at most one waiting window message. true when cancelState is 0 afterwards.
bool FileStatus(const char* name, bool skipped);
// Moves the progress display to done / total, then dispatches at most one waiting
// window message.
void ShowProgress(int64_t total, int64_t done);
// Dispatches exactly one waiting window message, if any; never waits.
void PumpMessages();
// The last step before the process ends on a fatal error: shows the log and returns
// when the user has closed the start dialog (at once without one); removes the
// temporary folder in temporary mode. The caller ends the process afterwards.
void FinishAfterFatal();

// ---- questions ----------------------------------------------------------------------------
// Kinds of AskPassword.
const int32_t kPasswordForFile = 1;
const int32_t kPasswordForHeaders = 2;

// true: out (size bytes, 128) holds a non-empty password. The first password entered
// is kept for the whole process and given to later calls without asking. false after
// Cancel (cancelState becomes 1, out empty) or after an empty password (cancelState
// unchanged; the next call asks again). Passwords are never logged.
bool AskPassword(int32_t kind, const char* name, char* out, int32_t size);

// name (1024 bytes) holds the expected volume's name. Non-zero: try again with the name
// now in the buffer (possibly edited); 0: the user gives up.
int32_t AskNextVolume(char* name);

// Answers of AskReplace.
const char kReplaceYes = 'Y';     // replace; the existing file's attributes are cleared
const char kReplaceNo = 'N';      // keep the existing file, skip this one
const char kReplaceRename = 'R';  // extract under the new name written into name
const char kReplaceCancel = 'C';  // cancel the run; cancelState is already 1

// Asks whether to replace the existing file name (1024 bytes). overwriteAll answers
// 'Y' and skipExisting 'N' without a question; "Yes to all" / "No to all" set them.
// size is the new file's size, dosTime its MS-DOS date and time. When the question
// cannot be shown, *answer is left unchanged.
void AskReplace(char* answer, char* name, uint32_t size, uint32_t dosTime);

// Retry / Cancel question after a failed write (the error reporter's; shown also in
// silent mode). text is the message, caption the title. true for Retry.
bool AskRetryCancel(const char* text, const char* caption);
