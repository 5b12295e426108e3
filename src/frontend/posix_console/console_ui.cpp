#include "frontend/posix_console/console_ui.hpp"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "extraction/settings.hpp"
#include "foundation/date_time.hpp"
#include "foundation/strings.hpp"
#include "integrity/secure_wipe.hpp"
#include "setup/program_runner.hpp"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"
#include "frontend/ui_state.hpp"

namespace {
bool started = false;
bool stdinIsTerminal = false;
bool stdoutIsTerminal = false;
bool colourErrors = false;
bool progressShown = false;   // a progress bar is on the current output line
int32_t lastPercent = -1;
volatile sig_atomic_t breakPressed = 0;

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
    lastPercent = -1;
}

bool NothingShown() { return g_settings.silentMode == 1; }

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
                   !(term != nullptr && StrEqual(term, "dumb") == 0);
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
    LogLine(MessageText(skipped ? MsgSkipping : MsgExtracting), name != nullptr ? name : "");
    PumpMessages();
    return uiState.cancelState == 0;
}

void ShowProgress(int64_t total, int64_t done) {
    StartConsoleUi();
    if (stdoutIsTerminal && !NothingShown()) {
        // The full 64-bit values: the bar follows archives of 4 GiB and more too.
        int32_t percent = 0;
        if (total > 0) {
            if (done >= total)
                percent = 100;
            else if (done > 0)
                percent = static_cast<int32_t>(total > INT64_MAX / 100 ? done / (total / 100)
                                                                         : done * 100 / total);
        }
        if (percent != lastPercent) {
            const int32_t kWidth = 40;
            char bar[kWidth + 16];
            char* p = bar;
            *p++ = '\r';
            *p++ = '[';
            for (int32_t i = 0; i < kWidth; ++i) *p++ = i < percent * kWidth / 100 ? '#' : '-';
            *p = 0;
            char line[sizeof(bar) + 16];
            FormatN(line, sizeof(line), "%s] %3d%%", bar, percent);
            WriteText(STDOUT_FILENO, line);
            progressShown = true;
            lastPercent = percent;
        }
    }
    PumpMessages();
}

void FinishAfterFatal() {
    StartConsoleUi();
    ClearProgress();
    // There is no dialog to close; only the temporary folder is left to remove.
    if (g_settings.tempMode) RemoveTempFolder();
}

bool AskPassword(int32_t kind, const char* name, char* out, int32_t size) {
    if (TakeKeptPassword(out, size)) return true;
    char question[FormatLimit];
    FormatShownN(question, sizeof(question),
            kind == kPasswordForHeaders ? "Enter the password for the archive %s: "
                                        : "Enter the password for %s: ",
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
    FormatShownN(question, sizeof(question),
            "%s: %s\nPress Enter to try again, type another name, or q to give up: ",
            MessageText(MsgVolumeAbsent), name);
    char answer[NameBufferSize];
    if (!Ask(question, answer, sizeof(answer))) return 0;
    if (answer[0] == 0) return 1;
    if ((answer[0] == 'q' || answer[0] == 'Q') && answer[1] == 0) return 0;
    StrCopyBounded(name, answer, NameBufferSize);
    return 1;
}

void AskReplace(char* answer, char* name, uint32_t size, uint32_t dosTime) {
    if (ReplaceDecidedBySettings(answer, name)) return;
    DateTime time = DateTimeFromDos(dosTime);
    char question[FormatLimit * 2];
    FormatShownN(question, sizeof(question),
            "%s exists. Replace it with the file of %u %s, %s %04d-%02d-%02d %02d:%02d:%02d?\n"
            "[y]es, [n]o, [a]ll, non[e], [r]ename, [c]ancel: ",
            name, size, MessageText(MsgBytes), MessageText(MsgModifiedOn), time.year, time.month,
            time.day, time.hour, time.minute, time.second);
    for (;;) {
        char line[NameBufferSize];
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
            char newName[NameBufferSize];
            if (!Ask("New name: ", newName, sizeof(newName))) {
                SetReplaceAnswer(answer, kReplaceCancel, name);
                return;
            }
            if (newName[0] == 0) break;  // nothing typed: ask again
            StrCopyBounded(name, newName, NameBufferSize);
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
    FormatN(question, sizeof(question), "%s: %s\n[r]etry or [c]ancel: ",
            caption != nullptr ? caption : "", text != nullptr ? text : "");
    for (;;) {
        char line[64];
        if (!Ask(question, line, sizeof(line))) return false;
        char c = FirstLower(line);
        if (c == 'r') return true;
        if (c == 'c') return false;
    }
}
