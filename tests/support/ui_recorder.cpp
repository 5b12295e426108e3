/*
 * Implements the user-interface operations for tests by routing everything into the one
 * process-wide UiRecorder. Output lines are stored with their style. Each question pushes a prompt
 * string, then takes and removes the front of its scripted queue, and an empty queue gives the
 * cancel or give-up answer. PumpMessages counts dispatches and can set the shared cancel state;
 * FileStatus and ShowProgress both pass through it. Because the recorder is static, Reset must run
 * between cases or lines, queues and counters carry over.
 */
#include "ui_recorder.hpp"

#include <algorithm>
#include <cstdio>

#include "extraction/settings.hpp"
#include "foundation/strings.hpp"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"
#include "frontend/ui_state.hpp"

// A function-local static is built on first use and shared by every test in the process.
UiRecorder& Recorder() {
    static UiRecorder recorder;
    return recorder;
}

UiRecorder::UiRecorder()
    : pumpCount(0),
      progressCalls(0),
      lastProgressTotal(0),
      lastProgressDone(0),
      fatalFinishCount(0),
      echo(false),
      cancelAtPump(0) {}

// Also resets the global uiState and the self-extractor settings, filling the stored password
// buffer with zeros so that no earlier case's password survives.
void UiRecorder::Reset() {
    lines.clear();
    prompts.clear();
    passwords.clear();
    volumes.clear();
    replaces.clear();
    retries.clear();
    pumpCount = 0;
    progressCalls = 0;
    lastProgressTotal = 0;
    lastProgressDone = 0;
    fatalFinishCount = 0;
    cancelAtPump = 0;
    uiState = UiState();
    MemFill(sfxSettings.password, 0, sizeof(sfxSettings.password));
    sfxSettings.overwriteAll = false;
    sfxSettings.skipExisting = false;
}

void UiRecorder::AddPassword(const std::string& password) { passwords.push_back({'P', password}); }
void UiRecorder::AddPasswordCancel() { passwords.push_back({'C', ""}); }
void UiRecorder::AddNextVolume(const std::string& name) { volumes.push_back({'V', name}); }
void UiRecorder::AddNextVolumeGiveUp() { volumes.push_back({'G', ""}); }
void UiRecorder::AddReplace(char answer, const std::string& newName) {
    replaces.push_back({answer, newName});
}
void UiRecorder::AddRetry(bool retry) { retries.push_back(retry); }

std::vector<std::string> UiRecorder::ErrorLines() const {
    std::vector<std::string> result;
    for (const RecordedLine& line : lines)
        if (line.style == LineStyle::Error) result.push_back(line.text);
    return result;
}

std::vector<std::string> UiRecorder::NormalLines() const {
    std::vector<std::string> result;
    for (const RecordedLine& line : lines)
        if (line.style == LineStyle::Normal) result.push_back(line.text);
    return result;
}

bool UiRecorder::HasLine(const std::string& text) const {
    for (const RecordedLine& line : lines)
        if (line.text == text) return true;
    return false;
}

std::string UiRecorder::Dump() const {
    std::string result;
    for (const RecordedLine& line : lines) {
        result += line.style == LineStyle::Error ? "E: " : "   ";
        result += line.text;
        result += '\n';
    }
    return result;
}

// Copies the text, so callers may reuse their buffers. LogText maps a null pointer to an empty
// string before calling here.
void UiRecorder::Record(LineStyle style, const char* text) {
    lines.push_back({style, text});
    if (echo) std::fprintf(stderr, "%s%s\n", style == LineStyle::Error ? "E: " : "   ", text);
}

// ---- the user-interface operations ------------------------------------------------------

void LogText(const char* text) {
    Recorder().Record(LineStyle::Normal, text != nullptr ? text : "");
}

void ShowErrorLine(const char* text) { Recorder().Record(LineStyle::Error, text); }

// Counts down toward the scripted cancel. With CancelAtPump(2), the first pump leaves 1 and the
// second reaches 0 and sets kCancelByUser. The count then stays 0, so the cancel happens only
// once.
void PumpMessages() {
    UiRecorder& recorder = Recorder();
    ++recorder.pumpCount;
    if (recorder.cancelAtPump > 0 && --recorder.cancelAtPump == 0)
        uiState.cancelState = kCancelByUser;
}

// Logs the skipping or extracting message, then pumps once. A cancel triggered by this very pump
// already makes the result false.
bool FileStatus(const char* name, bool skipped) {
    LogLine(MessageText(skipped ? MsgSkipping : MsgExtracting), name != nullptr ? name : "");
    PumpMessages();
    return uiState.cancelState == 0;
}

// Keeps only the latest total and done values, plus a call count, then pumps like a window message
// would.
void ShowProgress(int64_t total, int64_t done) {
    UiRecorder& recorder = Recorder();
    ++recorder.progressCalls;
    recorder.lastProgressTotal = total;
    recorder.lastProgressDone = done;
    PumpMessages();
}

// Writes the captured lines and the error count to stderr and flushes at once, because the process
// ends after a fatal error and a death test matches this output.
void FinishAfterFatal() {
    UiRecorder& recorder = Recorder();
    ++recorder.fatalFinishCount;
    std::string dump = recorder.Dump();
    dump += "fatal-finish errors=" + std::to_string(uiState.errorCount) + "\n";
    std::fputs(dump.c_str(), stderr);
    std::fflush(stderr);
}

// A kept password answers first, with no prompt recorded and no queue entry used. Otherwise an
// empty queue, or a front entry that is not 'P', consumes that entry and cancels. The entered copy
// is overwritten with zeros after use.
bool AskPassword(int32_t kind, const char* name, char* out, int32_t size) {
    if (TakeKeptPassword(out, size)) return true;
    UiRecorder& recorder = Recorder();
    recorder.prompts.push_back("password " + std::to_string(kind) + " " +
                               (name != nullptr ? name : ""));
    if (recorder.passwords.empty() || recorder.passwords.front().kind != 'P') {
        if (!recorder.passwords.empty()) recorder.passwords.pop_front();
        CancelPassword(out, size);
        return false;
    }
    std::string entered = recorder.passwords.front().text;
    recorder.passwords.pop_front();
    bool accepted = AcceptPassword(entered.c_str(), out, size);
    std::fill(entered.begin(), entered.end(), '\0');
    return accepted;
}

// Returns 0 for give up or an empty queue and 1 to try again. The prompt records the name as it
// was before any scripted replacement; the buffer changes only for a non-empty answer text.
int32_t AskNextVolume(char* name) {
    UiRecorder& recorder = Recorder();
    recorder.prompts.push_back(std::string("volume ") + name);
    if (recorder.volumes.empty()) return 0;
    UiRecorder::Answer answer = recorder.volumes.front();
    recorder.volumes.pop_front();
    if (answer.kind != 'V') return 0;
    if (!answer.text.empty()) StrCopyBounded(name, answer.text.c_str(), kNameBufferSize);
    return 1;
}

// The settings can answer before any prompt is recorded. 'A' and 'L' also set replace-for-all to
// yes or no, 'R' copies the new name into the buffer, and any other character is passed on as the
// answer.
void AskReplace(char* answer, char* name, uint32_t, uint32_t) {
    if (ReplaceDecidedBySettings(answer, name)) return;
    UiRecorder& recorder = Recorder();
    recorder.prompts.push_back(std::string("replace ") + name);
    if (recorder.replaces.empty()) {
        SetReplaceAnswer(answer, kReplaceCancel, name);
        return;
    }
    UiRecorder::Answer given = recorder.replaces.front();
    recorder.replaces.pop_front();
    switch (given.kind) {
    case 'A':
        ReplaceForAll(true);
        SetReplaceAnswer(answer, kReplaceYes, name);
        break;
    case 'L':
        ReplaceForAll(false);
        SetReplaceAnswer(answer, kReplaceNo, name);
        break;
    case 'R':
        StrCopyBounded(name, given.text.c_str(), kNameBufferSize);
        SetReplaceAnswer(answer, kReplaceRename, name);
        break;
    default:
        SetReplaceAnswer(answer, given.kind, name);
        break;
    }
}

// An empty queue gives false, meaning Cancel.
bool AskRetryCancel(const char* text, const char*) {
    UiRecorder& recorder = Recorder();
    recorder.prompts.push_back(std::string("retry ") + (text != nullptr ? text : ""));
    if (recorder.retries.empty()) return false;
    bool retry = recorder.retries.front();
    recorder.retries.pop_front();
    return retry;
}
