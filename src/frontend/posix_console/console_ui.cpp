#include "frontend/posix_console/console_ui.hpp"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "extraction/settings.hpp"
#include "foundation/console_texts.hpp"
#include "foundation/date_time.hpp"
#include "foundation/strings.hpp"
#include "integrity/secure_wipe.hpp"
#include "setup/program_runner.hpp"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"
#include "frontend/number_format.hpp"
#include "frontend/progress_percent.hpp"
#include "frontend/ui_state.hpp"

namespace {
bool started = false;
bool stdinIsTerminal = false;
bool stdoutIsTerminal = false;
bool colourErrors = false;
bool progressShown = false;  // a progress line is on the current output line
bool quiet = false;          // no progress, no per-file lines
bool checking = false;       // entries are tested, not written
int64_t startedAt = -1;      // milliseconds, when the first entry came
int64_t lastDrawnAt = -1;
int64_t latestTotal = 0;     // the latest figures handed to ShowProgress
int64_t latestDone = 0;
bool latestDrawn = true;     // the line shows them (redraws are a few a second)
uint32_t entriesSeen = 0;
char currentName[kNameBufferSize];
volatile sig_atomic_t breakPressed = 0;

// A few redraws a second are enough to see the line move.
const int64_t kRedrawMilliseconds = 250;

int64_t NowMilliseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int32_t TerminalColumns() {
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
    return 80;
}

// Ctrl+C, and the signals that ask a run to end (kill, a closed terminal, Ctrl+\):
// each cancels like the Cancel button, so the unfinished file is deleted.
const int kCancelSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnInterrupt(int signalNumber) {
    breakPressed = 1;
    signal(signalNumber, SIG_DFL);  // a second one ends the process at once
}

void WriteAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t put = write(fd, text, length);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        text += put;
        length -= static_cast<size_t>(put);
    }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, StrLen(text)); }

// Control characters from archive names must not reach the terminal as commands: C0
// controls (but line ends), DEL and the UTF-8 forms of the C1 controls are shown as '?'.
// Paths travel with backslashes inside the module; the terminal shows them as Linux paths.
void WriteSafe(int fd, const char* text) {
    char out[FormatLimit * 2];
    size_t used = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        unsigned char c = *p;
        if (c == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F) {
            c = '?';
            ++p;
        } else if ((c < 0x20 && c != '\n') || c == 0x7F) {
            c = '?';
        } else if (c == '\\') {
            c = '/';
        }
        out[used++] = static_cast<char>(c);
        if (used == sizeof(out)) {
            WriteAll(fd, out, used);
            used = 0;
        }
    }
    WriteAll(fd, out, used);
}

void ClearProgress() {
    if (!progressShown) return;
    WriteText(STDOUT_FILENO, "\r\033[K");
    progressShown = false;
    lastDrawnAt = -1;
}

bool NothingShown() { return sfxSettings.silentMode == 1; }

// One line of input into out (size bytes, cut when longer, no line end). false at the
// end of input or on an interrupted read. With echo off on a terminal the typed text is
// not shown (passwords).
bool ReadLine(char* out, size_t size, bool hideTyping) {
    struct termios saved;
    bool restore = false;
    if (hideTyping && stdinIsTerminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        struct termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        restore = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    size_t used = 0;
    bool gotLine = false;
    for (;;) {
        char c;
        ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR && breakPressed == 0) continue;
        if (got <= 0) break;  // end of input, or Ctrl+C
        gotLine = true;
        if (c == '\n') break;
        if (c != '\r' && used + 1 < size) out[used++] = c;
    }
    out[used] = 0;
    if (restore) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        WriteText(STDERR_FILENO, "\n");  // the Enter the user typed was not echoed
    }
    if (breakPressed != 0) {
        uiState.cancelState = kCancelByUser;
        return false;
    }
    return gotLine;
}

// Shows a question on standard error and reads the answer line.
bool Ask(const char* question, char* out, size_t size, bool hideTyping = false) {
    StartConsoleUi();
    ClearProgress();
    WriteSafe(STDERR_FILENO, question);
    return ReadLine(out, size, hideTyping);
}

char FirstLower(const char* text) {
    while (*text == ' ') ++text;
    char c = *text;
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
}  // namespace

void StartConsoleUi() {
    if (started) return;
    started = true;
    stdinIsTerminal = isatty(STDIN_FILENO) != 0;
    stdoutIsTerminal = isatty(STDOUT_FILENO) != 0;
    const char* term = getenv("TERM");
    colourErrors = isatty(STDERR_FILENO) != 0 && getenv("NO_COLOR") == nullptr &&
                   !(term != nullptr && StrEqual(term, "dumb"));
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a waiting prompt returns at once
    for (int signalNumber : kCancelSignals) {
        // A signal ignored by whoever started the run (nohup) stays ignored.
        struct sigaction previous = {};
        if (signalNumber != SIGINT && sigaction(signalNumber, nullptr, &previous) == 0 &&
            previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signalNumber, &action, nullptr);
    }
}

void LogText(const char* text) {
    StartConsoleUi();
    if (NothingShown() || text == nullptr) return;
    ClearProgress();
    WriteSafe(STDOUT_FILENO, text);
    WriteText(STDOUT_FILENO, "\n");
}

void ShowErrorLine(const char* text) {
    StartConsoleUi();
    ClearProgress();
    if (colourErrors) WriteText(STDERR_FILENO, "\033[31m");
    WriteSafe(STDERR_FILENO, text);
    if (colourErrors) WriteText(STDERR_FILENO, "\033[0m");
    WriteText(STDERR_FILENO, "\n");
}

void PumpMessages() {
    StartConsoleUi();
    // Ctrl+C is this front end's Cancel button.
    if (breakPressed != 0 && uiState.cancelState == 0) uiState.cancelState = kCancelByUser;
}

bool FileStatus(const char* name, bool skipped) {
    StartConsoleUi();
    if (startedAt < 0) startedAt = NowMilliseconds();
    if (!skipped) ++entriesSeen;
    StrCopyBounded(currentName, name != nullptr ? name : "", sizeof(currentName));
    if (!quiet) {
        if (checking && !skipped)
            LogLine(ConsoleText(ConsoleTesting), currentName);
        else
            LogLine(MessageText(skipped ? MsgSkipping : MsgExtracting), currentName);
    }
    PumpMessages();
    return uiState.cancelState == 0;
}

// The progress line: the share of the archive read, its bytes, the speed and the entry at
// work, cut to the terminal's width.
void DrawProgress(int64_t now, int64_t total, int64_t done) {
    char doneText[32];
    char totalText[32];
    char speedText[32];
    FormatByteAmount(static_cast<uint64_t>(done > 0 ? done : 0), doneText, sizeof(doneText));
    FormatByteAmount(static_cast<uint64_t>(total > 0 ? total : 0), totalText, sizeof(totalText));
    int64_t elapsed = now - startedAt;
    uint64_t speed = elapsed > 0 && done > 0
                         ? static_cast<uint64_t>(done) * 1000 / static_cast<uint64_t>(elapsed)
                         : 0;
    FormatByteAmount(speed, speedText, sizeof(speedText));
    char line[FormatLimit];
    int length = FormatN(line, sizeof(line), ConsoleText(ConsoleProgress),
                         ProgressPercent(total, done), doneText, totalText, speedText, currentName);
    int32_t columns = TerminalColumns() - 1;  // the last column would wrap the line
    if (length > columns) line[columns] = 0;
    WriteText(STDOUT_FILENO, "\r\033[K");
    WriteSafe(STDOUT_FILENO, line);
    progressShown = true;
    lastDrawnAt = now;
    latestDrawn = true;
}

// On a terminal one line, redrawn in place a few times a second.
void ShowProgress(int64_t total, int64_t done) {
    StartConsoleUi();
    if (stdoutIsTerminal && !NothingShown() && !quiet) {
        int64_t now = NowMilliseconds();
        if (startedAt < 0) startedAt = now;
        latestTotal = total;
        latestDone = done;
        latestDrawn = false;
        bool finished = total > 0 && done >= total;
        if (lastDrawnAt < 0 || now - lastDrawnAt >= kRedrawMilliseconds || finished)
            DrawProgress(now, total, done);
    }
    PumpMessages();
}

void SetConsoleModes(bool quietRun, bool checkOnly) {
    quiet = quietRun;
    checking = checkOnly;
}

bool ConsoleIsInteractive() {
    StartConsoleUi();
    return stdinIsTerminal && stdoutIsTerminal;
}

void ConsoleWrite(const char* text) {
    StartConsoleUi();
    ClearProgress();
    WriteSafe(STDOUT_FILENO, text);
}

void ConsoleHeading(const char* text) {
    StartConsoleUi();
    if (NothingShown() || text == nullptr || text[0] == 0) return;
    ClearProgress();
    if (colourErrors && stdoutIsTerminal) WriteText(STDOUT_FILENO, "\033[1m");
    WriteSafe(STDOUT_FILENO, text);
    if (colourErrors && stdoutIsTerminal) WriteText(STDOUT_FILENO, "\033[0m");
    WriteText(STDOUT_FILENO, "\n");
}

bool ConsoleAsk(const char* question, char* out, size_t size) { return Ask(question, out, size); }

int32_t ConsoleRows() {
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row >= 5) return size.ws_row;
    return 24;
}

void ShowConsoleSummary(const char* destination, const char* problem) {
    StartConsoleUi();
    if (NothingShown() || quiet) return;
    // The line ends on the run's last figures, however fast the run was, before the
    // summary takes its place.
    if (!latestDrawn) DrawProgress(NowMilliseconds(), latestTotal, latestDone);
    ClearProgress();
    int64_t elapsed = startedAt < 0 ? 0 : NowMilliseconds() - startedAt;
    char bytes[32];
    FormatByteAmount(g_extractionTotals.bytes, bytes, sizeof(bytes));
    char line[FormatLimit * 2];
    int length = FormatN(
        line, sizeof(line), ConsoleText(checking ? ConsoleTestedSummary : ConsoleExtractedSummary),
        g_extractionTotals.files, g_extractionTotals.folders, bytes,
        static_cast<int32_t>(elapsed / 1000), static_cast<int32_t>(elapsed % 1000 / 100));
    if (destination != nullptr && destination[0] != 0 && length > 0)
        length += FormatN(line + length, sizeof(line) - static_cast<size_t>(length),
                          ConsoleText(ConsoleSummaryInto), destination);
    if (length > 0) {
        if (uiState.errorCount > 0 && problem != nullptr)
            FormatN(line + length, sizeof(line) - static_cast<size_t>(length),
                    ConsoleText(ConsoleSummaryErrors), uiState.errorCount, problem);
        else if (uiState.cancelState != 0)
            FormatN(line + length, sizeof(line) - static_cast<size_t>(length), "%s",
                    ConsoleText(ConsoleSummaryCancelled));
    }
    if (uiState.errorCount > 0 || uiState.cancelState != 0) {
        ShowErrorLine(line);
    } else {
        WriteSafe(STDOUT_FILENO, line);
        WriteText(STDOUT_FILENO, "\n");
    }
}

void FinishAfterFatal() {
    StartConsoleUi();
    ClearProgress();
    // There is no dialog to close; only the temporary folder is left to remove.
    if (sfxSettings.tempMode) RemoveTempFolder();
}

bool AskPassword(int32_t kind, const char* name, char* out, int32_t size) {
    if (TakeKeptPassword(out, size)) return true;
    char question[FormatLimit];
    FormatShownN(
        question, sizeof(question),
        ConsoleText(kind == kPasswordForHeaders ? ConsoleArchivePassword : ConsoleFilePassword),
        name != nullptr ? name : "");
    char entered[kPasswordBufferSize];
    bool answered = Ask(question, entered, sizeof(entered), true);
    bool accepted = false;
    if (!answered)
        CancelPassword(out, size);
    else
        accepted = AcceptPassword(entered, out, size);
    WipeSecret(entered, sizeof(entered));
    return accepted;
}

int32_t AskNextVolume(char* name) {
    char question[FormatLimit];
    FormatShownN(question, sizeof(question), "%s: %s\n%s", MessageText(MsgVolumeAbsent), name,
                 ConsoleText(ConsoleNextVolumeChoice));
    char answer[kNameBufferSize];
    if (!Ask(question, answer, sizeof(answer))) return 0;
    if (answer[0] == 0) return 1;
    if ((answer[0] == 'q' || answer[0] == 'Q') && answer[1] == 0) return 0;
    StrCopyBounded(name, answer, kNameBufferSize);
    return 1;
}

void AskReplace(char* answer, char* name, uint32_t size, uint32_t dosTime) {
    if (ReplaceDecidedBySettings(answer, name)) return;
    DateTime time = DateTimeFromDos(dosTime);
    char question[FormatLimit * 2];
    int length = FormatShownN(question, sizeof(question), ConsoleText(ConsoleReplaceQuestion), name,
                              size, MessageText(MsgBytes), MessageText(MsgModifiedOn), time.year,
                              time.month, time.day, time.hour, time.minute, time.second);
    if (length > 0)
        StrCopyBounded(question + length, ConsoleText(ConsoleReplaceChoice),
                       sizeof(question) - static_cast<size_t>(length));
    for (;;) {
        char line[kNameBufferSize];
        if (!Ask(question, line, sizeof(line))) {
            SetReplaceAnswer(answer, kReplaceCancel, name);
            return;
        }
        switch (FirstLower(line)) {
        case 'y':
            SetReplaceAnswer(answer, kReplaceYes, name);
            return;
        case 'n':
            SetReplaceAnswer(answer, kReplaceNo, name);
            return;
        case 'a':
            ReplaceForAll(true);
            SetReplaceAnswer(answer, kReplaceYes, name);
            return;
        case 'e':
            ReplaceForAll(false);
            SetReplaceAnswer(answer, kReplaceNo, name);
            return;
        case 'c':
            SetReplaceAnswer(answer, kReplaceCancel, name);
            return;
        case 'r': {
            char newName[kNameBufferSize];
            if (!Ask(ConsoleText(ConsoleNewName), newName, sizeof(newName))) {
                SetReplaceAnswer(answer, kReplaceCancel, name);
                return;
            }
            if (newName[0] == 0) break;  // nothing typed: ask again
            StrCopyBounded(name, newName, kNameBufferSize);
            SetReplaceAnswer(answer, kReplaceRename, name);
            return;
        }
        default:
            break;
        }
    }
}

bool AskRetryCancel(const char* text, const char* caption) {
    char question[FormatLimit * 2];
    FormatN(question, sizeof(question), "%s: %s\n%s", caption != nullptr ? caption : "",
            text != nullptr ? text : "", ConsoleText(ConsoleRetryChoice));
    for (;;) {
        char line[64];
        if (!Ask(question, line, sizeof(line))) return false;
        char c = FirstLower(line);
        if (c == 'r') return true;
        if (c == 'c') return false;
    }
}
