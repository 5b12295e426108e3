#pragma once
// ErrorReporter: the one process-wide keeper of the exit code. It turns failures into
// messages (fetched by string-table id, shown through the user-interface operations)
// and ends the process on fatal errors, after closing every open file (deleting
// unfinished output) and letting the user interface finish.

#include <cstdint>

// The process exit codes; no other values occur.
enum class ExitCode : int32_t {
    Success = 0,
    Warning = 1,
    FatalError = 2,
    CrcError = 3,
    WriteError = 5,
    OpenError = 6,
    MemoryError = 8,
    CreateError = 9,
    UserBreak = 255,
};

// The combination rule, in one place: the code that stands after `code` is recorded on
// top of `current`. Warning and UserBreak only replace success; FatalError replaces
// success and a warning; every other code always wins.
int32_t CombineExitCodes(int32_t current, int32_t code);

class ErrorReporter {
public:
    void Reset() { exitCode = 0; }

    // Records the code by CombineExitCodes; the process goes on.
    void SetExitCode(ExitCode code);

    // Records the code, closes every open file, lets the user interface finish and ends
    // the process with the recorded code.
    [[noreturn]] void Fatal(ExitCode code);

    // "Not enough memory" (shown even after a cancel), then Fatal(MemoryError).
    [[noreturn]] void OutOfMemory();

    // "Cannot open %s"; no code, the process goes on.
    void ReportOpenError(const char* name);
    // "Cannot create %s"; no code (callers record CreateError), the process goes on.
    void ReportCreateError(const char* name);
    // "File close error"; Fatal(FatalError).
    [[noreturn]] void ReportCloseError(const char* name);
    // "Read error in the file %s"; Fatal(FatalError).
    [[noreturn]] void ReportReadError(const char* name);
    // "Write error in the file %s. Probably the disk is full"; Fatal(WriteError).
    [[noreturn]] void ReportWriteError(const char* name);
    // The seek message has no text, so nothing is logged; Fatal(FatalError).
    [[noreturn]] void ReportSeekError(const char* name);

    // Asks Retry / Cancel after a failed write (also in silent mode); true for Retry.
    bool AskRetryWrite(const char* name);

    // The periodic user-break check: from 100 ms after its first call on, every call
    // ends the process with UserBreak when the user has cancelled, and otherwise
    // dispatches at most one waiting window message.
    void CheckBreak();
    // CheckBreak at the given TickCount (lets tests step the clock).
    void CheckBreakAt(uint32_t now);

    int32_t exitCode;          // 0 at start
    bool breakClockStarted;    // CheckBreak was called before
    uint32_t breakClockStart;  // TickCount of its first call; never renewed

private:
    // Logs message id with name as its argument through ErrorMessage.
    void LogMessage(uint32_t id, const char* name);
};

// The one process-wide instance.
extern ErrorReporter errorReporter;
