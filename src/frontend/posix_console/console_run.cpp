#include "frontend/posix_console/console_run.hpp"

#include <stdlib.h>
#include <unistd.h>

#include "extraction/settings.hpp"
#include "foundation/console_texts.hpp"
#include "foundation/file_system.hpp"
#include "foundation/memory.hpp"
#include "foundation/paths.hpp"
#include "foundation/ui_operations.hpp"
#include "frontend/posix_console/console_ui.hpp"
#include "setup/script.hpp"

namespace {

void WriteRaw(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t done = write(fd, text, length);
        if (done <= 0) return;
        text += done;
        length -= static_cast<size_t>(done);
    }
}

void WriteRaw(int fd, const char* text) { WriteRaw(fd, text, StrLen(text)); }

// Reads the answer byte by byte, as the console's own questions do, so that no input
// meant for a later question is buffered away. The end of input answers No.
bool ReadYes() {
    char first = 0;
    bool any = false;
    for (;;) {
        char c;
        if (read(STDIN_FILENO, &c, 1) != 1) return any && (first == 'y' || first == 'Y');
        if (c == '\n') return first == 'y' || first == 'Y';
        if (!any && c != ' ') {
            first = c;
            any = true;
        }
    }
}

// Answers a Yes/No question of the script (for example the temporary-mode question).
bool AskOnConsole(void*, const char* question, const char* caption) {
    if (caption != nullptr && caption[0] != 0) {
        WriteRaw(STDERR_FILENO, caption);
        WriteRaw(STDERR_FILENO, "\n");
    }
    WriteRaw(STDERR_FILENO, question);
    WriteRaw(STDERR_FILENO, ConsoleText(ConsoleYesNo));
    return ReadYes();
}

// The script's title once, before the first thing shown of the run.
void ShowHeadingOnce(ConsoleRun& run) {
    if (run.headingShown) return;
    run.headingShown = true;
    if (run.start.caption[0] != 0 && sfxSettings.silentMode == 0) {
        ConsoleHeading(run.start.caption);
        ++run.linesShown;
    }
}

int32_t CountLines(const char* text) {
    int32_t lines = 1;
    for (; *text != 0; ++text)
        if (*text == '\n' && text[1] != 0) ++lines;
    return lines;
}

void ShowText(void* context, const char* text) {
    if (text == nullptr) return;  // no default text on the console
    ConsoleRun& run = *static_cast<ConsoleRun*>(context);
    ShowHeadingOnce(run);
    WriteRaw(STDOUT_FILENO, text);
    WriteRaw(STDOUT_FILENO, "\n");
    run.linesShown += CountLines(text);
}

// The licence a screen at a time, so that a long one can be read before it is accepted.
// Enter shows the next page, q goes straight to the question. The first page leaves room
// for the heading and text above it (alreadyShown lines), so they stay on the screen.
void ShowPaged(const char* text, int32_t alreadyShown) {
    const int32_t pageLines = ConsoleRows() - 2;
    int32_t room = pageLines - alreadyShown;
    if (room < 3) room = 3;
    int32_t lines = pageLines - room;
    const char* p = text;
    while (*p != 0) {
        const char* end = p;
        while (*end != 0 && *end != '\n') ++end;
        size_t length = static_cast<size_t>(end - p);
        if (length > 0 && p[length - 1] == '\r') --length;
        WriteRaw(STDOUT_FILENO, p, length);
        WriteRaw(STDOUT_FILENO, "\n");
        p = *end == 0 ? end : end + 1;
        if (++lines == pageLines && *p != 0) {
            lines = 0;
            char answer[16];
            if (!ConsoleAsk(ConsoleText(ConsolePagerMore), answer, sizeof(answer))) return;
            if (answer[0] == 'q' || answer[0] == 'Q') return;
        }
    }
}

// The licence: shown and accepted on the console; without a licence nothing is asked.
bool AcceptLicense(void* context) {
    ConsoleRun& run = *static_cast<ConsoleRun*>(context);
    DialogRecord record = {};
    record.askYesNo = run.start.askYesNo;
    RunScript(&record, sfxSettings.scriptText, ScriptPass::License);
    if (sfxSettings.licenseText == nullptr) return true;
    ShowHeadingOnce(run);
    if (ConsoleIsInteractive()) {
        ShowPaged(sfxSettings.licenseText, run.linesShown);
    } else {
        WriteRaw(STDOUT_FILENO, sfxSettings.licenseText);
        WriteRaw(STDOUT_FILENO, "\n");
    }
    MemFree(sfxSettings.licenseText);
    sfxSettings.licenseText = nullptr;
    // Both texts are taken before either is used: each takes one of eight slots.
    const char* question = ConsoleText(ConsoleAcceptLicense);
    return AskOnConsole(
        nullptr, question,
        record.caption[0] != 0 ? record.caption : ConsoleText(ConsoleLicenseCaption));
}

void ReportFolderNotAccessible(void*, const char* text) { LogError("%s", text); }

void ShowSummary(void* context, const char* text) {
    LogText(text);
    StrCopyBounded(static_cast<ConsoleRun*>(context)->problem, text, FormatLimit);
}

void ShowTitle(void*, const char* title) { ConsoleHeading(title); }

// ---- the review of what the script will do ------------------------------------------

struct ReviewLine {
    ScriptCommand command;
    ConsoleTextId what;
};

const ReviewLine kReviewed[] = {
    {ScriptCommand::Presetup, ConsoleRunBefore},
    {ScriptCommand::Delete, ConsoleDeleteInDestination},
    {ScriptCommand::Shortcut, ConsoleMakeShortcut},
    {ScriptCommand::Setup, ConsoleRunAfter},
};

struct ReviewWriter {
    ConsoleTextId what;
    bool asLog;  // through the log (--noexec) instead of the terminal
    int32_t count;
};

void WriteReviewed(void* context, const char* value) {
    ReviewWriter& writer = *static_cast<ReviewWriter*>(context);
    ++writer.count;
    char line[FormatLimit];
    FormatN(line, sizeof(line), "  %s: %s", ConsoleText(writer.what), value);
    if (writer.asLog) {
        LogText(line);
    } else {
        ConsoleWrite(line);
        ConsoleWrite("\n");
    }
}

// The destination as the user reads it: absolute, with slashes (the output shows
// backslashes as slashes).
void ShownDestination(const char* destination, char* out, size_t size) {
    out[0] = 0;
    if (destination[0] != '/' && destination[0] != '\\') {
        GetCurrentFolder(out, size);
        StrCopyBounded(out + StrLen(out), "/", size - StrLen(out));
    }
    StrCopyBounded(out + StrLen(out), destination, size - StrLen(out));
}

// A typed folder: "~/" at its start stands for the home folder.
void TakeTypedFolder(const char* typed, char* out, size_t size) {
    const char* home = getenv("HOME");
    if (typed[0] == '~' && (typed[1] == '/' || typed[1] == 0) && home != nullptr) {
        FormatN(out, size, "%s%s", home, typed + 1);
    } else {
        StrCopyBounded(out, typed, size);
    }
}

}  // namespace

void ConnectConsoleRun(ConsoleRun& run, RunFrontEnd& frontEnd) {
    run.start.askYesNo = AskOnConsole;
    GetCurrentFolder(run.start.destination, sizeof(run.start.destination));
    frontEnd.window = &run.start;
    frontEnd.context = &run;
    frontEnd.showText = ShowText;
    frontEnd.acceptLicense = AcceptLicense;
    frontEnd.reportFolderNotAccessible = ReportFolderNotAccessible;
    frontEnd.showSummary = ShowSummary;
    frontEnd.showTitle = ShowTitle;
}

bool ChooseDestination(ConsoleRun& run, char* destination, size_t size) {
    char chosen[kNameBufferSize];
    StrCopyBounded(chosen, run.target != nullptr ? run.target : run.start.destination,
                   sizeof(chosen));
    const bool ask = ConsoleIsInteractive() && sfxSettings.silentMode == 0 &&
                     !sfxSettings.tempMode && run.target == nullptr;
    if (ConsoleIsInteractive() && sfxSettings.silentMode == 0) {
        ShowHeadingOnce(run);
        char shown[kNameBufferSize];
        ShownDestination(chosen, shown, sizeof(shown));
        ConsoleWrite(ConsoleText(ConsoleDestination));
        ConsoleWrite(shown);
        ConsoleWrite("\n");
        if (!sfxSettings.extractOnly) {
            for (const ReviewLine& line : kReviewed) {
                ReviewWriter writer = {line.what, false, 0};
                ForEachScriptValue(sfxSettings.scriptText, line.command, WriteReviewed, &writer);
            }
        }
    }
    if (ask) {
        char answer[kNameBufferSize];
        if (!ConsoleAsk(ConsoleText(ConsoleDestinationChoice), answer, sizeof(answer)) ||
            ((answer[0] == 'q' || answer[0] == 'Q') && answer[1] == 0)) {
            uiState.cancelState = kCancelByUser;
            return false;
        }
        if (answer[0] != 0) TakeTypedFolder(answer, chosen, sizeof(chosen));
    }
    SlashesToBackslashes(chosen, destination, size);
    return true;
}

void LogLeftOut() {
    LogText(ConsoleText(ConsoleNoexecLeftOut));
    int32_t count = 0;
    for (const ReviewLine& line : kReviewed) {
        ReviewWriter writer = {line.what, true, 0};
        ForEachScriptValue(sfxSettings.scriptText, line.command, WriteReviewed, &writer);
        count += writer.count;
    }
    if (count == 0) LogText(ConsoleText(ConsoleNoneLeftOut));
}
