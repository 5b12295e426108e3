#pragma once
// The recorder: the test implementation of the user-interface operations
// (ui/ui_operations.hpp). It captures every line with its style, counts errors through
// the shared state, and answers the questions from scripted queues. An empty queue
// answers as the user who presses Cancel (or gives up). Passwords are never recorded.
//
// Fatal errors end the process; FinishAfterFatal writes the captured lines to stderr
// first ("E: " before error lines), then "fatal-finish errors=<errorCount>", so a death
// test can match them.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

enum class LineStyle { Normal, Error };

struct RecordedLine {
    LineStyle style;
    std::string text;
};

class UiRecorder {
public:
    UiRecorder();

    // Back to the start of a process: lines, prompts, queues and counters cleared; the
    // shared state (uiState), the kept password and the settings' overwriteAll /
    // skipExisting reset.
    void Reset();

    // ---- scripted answers, used in order ----
    void AddPassword(const std::string& password);  // OK with this text (may be empty)
    void AddPasswordCancel();
    void AddNextVolume(
        const std::string& name = "");  // try again; a non-empty name replaces the buffer
    void AddNextVolumeGiveUp();
    // 'Y', 'N', 'C', 'R' (newName is written into the name buffer), 'A' (yes to all),
    // 'L' (no to all).
    void AddReplace(char answer, const std::string& newName = "");
    void AddRetry(bool retry);  // the Retry / Cancel box after a failed write

    // The Cancel button is pressed while the n-th window message from now is dispatched
    // (FileStatus, ShowProgress, PumpMessages and CheckBreak dispatch); 0: never.
    void CancelAtPump(int32_t n) { cancelAtPump = n; }

    // ---- observations ----
    std::vector<std::string> ErrorLines() const;
    std::vector<std::string> NormalLines() const;
    bool HasLine(const std::string& text) const;
    std::string Dump() const;  // every line, "E: " before the error ones

    std::vector<RecordedLine> lines;
    std::vector<std::string>
        prompts;  // "password <kind> <name>", "volume <name>", "replace <name>", "retry <text>"
    int32_t pumpCount;
    int32_t progressCalls;
    int64_t lastProgressTotal;
    int64_t lastProgressDone;
    int32_t fatalFinishCount;
    bool echo;  // also write each line to stderr as it comes

    // ---- used by the operations ----
    struct Answer {
        char kind;  // what the entry answers
        std::string text;
    };
    std::deque<Answer> passwords;  // kind 'P' (OK) or 'C'
    std::deque<Answer> volumes;    // kind 'V' (again) or 'G' (give up)
    std::deque<Answer> replaces;   // kind = the answer character
    std::deque<bool> retries;
    int32_t cancelAtPump;

    void Record(LineStyle style, const char* text);
};

// The one recorder of the test process.
UiRecorder& Recorder();
