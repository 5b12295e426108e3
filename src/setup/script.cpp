// RunScript: every line of the script is read in every pass, and each command acts only in
// its own pass (Silent and Overwrite in all of them).
#include "setup/script.hpp"

#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "setup/program_runner.hpp"
#include "setup/script_commands.hpp"
#include "setup/script_window.hpp"
#include "foundation/ui_operations.hpp"

namespace {

const char* const commandNames[] = {
    "Delete",   "Text",    "Title",    "Path",    "Silent",   "Overwrite", "Setup",
    "TempMode", "License", "Presetup", "ExtSign", "Shortcut", "SavePath",
};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Command names are plain ASCII, so a letter-case-free ASCII comparison of the whole
// name decides; no name with other bytes can match.
bool EqualsNoCaseAscii(const char* a, const char* b) {
    while (*a != 0 && LowerAscii(*a) == LowerAscii(*b)) {
        a++;
        b++;
    }
    return *a == 0 && *b == 0;
}

// One script line taken apart; kept off the stack because it is large.
struct LineWork {
    char name[ScriptTextSize];
    char value[ScriptTextSize];
    char parameters[ScriptParameterCount][ScriptTextSize];
};

void RunSilent(const char* value) {
    if (sfxSettings.silentMode == 1) return;
    sfxSettings.silentMode = IsDigit(static_cast<unsigned char>(value[0])) ? value[0] - '0' : 2;
}

void RunOverwrite(const char* value) {
    switch (value[0]) {
    case 0:
    case '1':
        sfxSettings.overwriteAll = true;
        sfxSettings.skipExisting = false;
        break;
    case '0':
        sfxSettings.overwriteAll = false;
        sfxSettings.skipExisting = false;
        break;
    case '2':
        sfxSettings.overwriteAll = false;
        sfxSettings.skipExisting = true;
        break;
    default:
        break;
    }
}

// Several Text commands accumulate, joined by "<br>". The text grows by doubling and its
// length is kept, so that many lines cost time in proportion to their size. When memory
// is short the text shown so far stays as it was.
struct DisplayTextGrowth {
    const char* text;  // the text these figures belong to (the front end frees it)
    size_t length;
    size_t capacity;
};
DisplayTextGrowth displayGrowth = {nullptr, 0, 0};

size_t DisplayTextLength() {
    const char* current = sfxSettings.displayText;
    if (current == nullptr) return 0;
    return current == displayGrowth.text ? displayGrowth.length : StrLen(current);
}

void AppendDisplayText(const char* text) {
    static const char separator[] = "<br>";
    char* current = sfxSettings.displayText;
    if (current == nullptr || current != displayGrowth.text) {
        // New, or handed over and replaced since: learn its size once.
        displayGrowth.length = current != nullptr ? StrLen(current) : 0;
        displayGrowth.capacity = current != nullptr ? displayGrowth.length + 1 : 0;
    }
    size_t joinLength = current != nullptr ? sizeof(separator) - 1 : 0;
    size_t addLength = StrLen(text);
    if (displayGrowth.length + joinLength + addLength >= DisplayTextLimit) return;
    size_t needed = displayGrowth.length + joinLength + addLength + 1;
    if (needed > displayGrowth.capacity) {
        size_t capacity = displayGrowth.capacity < 256 ? 256 : displayGrowth.capacity;
        while (capacity < needed && capacity <= (static_cast<size_t>(-1) >> 2)) capacity *= 2;
        if (capacity < needed) capacity = needed;
        char* grown = static_cast<char*>(MemRealloc(current, capacity));
        if (grown == nullptr) return;
        if (current == nullptr) grown[0] = 0;
        current = grown;
        displayGrowth.capacity = capacity;
    }
    MemCopy(current + displayGrowth.length, separator, joinLength);
    MemCopy(current + displayGrowth.length + joinLength, text, addLength + 1);
    displayGrowth.length += joinLength + addLength;
    displayGrowth.text = current;
    sfxSettings.displayText = current;
}

void RunText(const char* value, bool hasValue, const char* nextLine) {
    if (hasValue) {
        AppendDisplayText(value);
        return;
    }
    if (DisplayTextLength() + 4 >= DisplayTextLimit)
        return;  // no room for a block: do not read one
    char* block = ReadBlock(nextLine);
    if (block == nullptr) return;
    AppendDisplayText(block);
    MemFree(block);
}

void RunLicense(void* window, const char* value, const char* nextLine) {
    if (value[0] != 0) SetWindowCaption(window, value);
    char* block = ReadBlock(nextLine);
    if (block == nullptr) return;
    MemFree(sfxSettings.licenseText);
    sfxSettings.licenseText = block;
}

void RunTempFolder(void* window, LineWork* line) {
    char folder[kNameBufferSize];
    // Without a temporary folder there is no destination at all: Install then finds the
    // folder not accessible, rather than extracting (and running Setup) wherever the
    // run happens to be.
    if (!ProposeTempFolder(folder)) folder[0] = 0;
    SetDestinationText(window, folder);

    const char* value = line->value;
    if (value[0] == 0 || sfxSettings.silentFromCommandLine) return;

    // "question@caption" unless the value has a comma; otherwise (or with an empty
    // caption) the first two parameters.
    char* question = line->name;  // the name is not needed any more
    const char* caption = nullptr;
    const char* at = StrChr(value, '@');
    if (StrChr(value, ',') == nullptr && at != nullptr && at[1] != 0) {
        size_t length = static_cast<size_t>(at - value);
        MemCopy(question, value, length);
        question[length] = 0;
        caption = at + 1;
    } else {
        StrCopyBounded(question, line->parameters[0], ScriptTextSize);
        caption = line->parameters[1];
    }
    UnescapeText(question);
    if (AskYesNo(window, question, caption)) return;
    sfxSettings.tempDeclined = true;
    uiState.cancelState = kCancelByUser;
    EndDialogWith(window, 1);
}

void RunCommand(ScriptCommand command, ScriptPass pass, void* window, LineWork* line, bool hasValue,
                const char* nextLine) {
    const char* value = line->value;
    switch (command) {
    case ScriptCommand::Delete:
        if (pass == ScriptPass::Delete) RunDeleteCommand(value);
        break;
    case ScriptCommand::Text:
        if (pass == ScriptPass::Display) RunText(value, hasValue, nextLine);
        break;
    case ScriptCommand::Title:
        if (pass == ScriptPass::Display) SetWindowCaption(window, value);
        break;
    case ScriptCommand::Path:
        if (pass == ScriptPass::Display) RunPathCommand(window, value);
        break;
    case ScriptCommand::Silent:
        RunSilent(value);
        break;
    case ScriptCommand::Overwrite:
        RunOverwrite(value);
        break;
    case ScriptCommand::Setup:
        if (pass == ScriptPass::Setup) RunProgram(line->value, false);
        break;
    case ScriptCommand::TempMode:
        if (pass == ScriptPass::Init) {
            if (sfxSettings.silentMode == 0) sfxSettings.silentMode = 2;
            sfxSettings.tempMode = true;
        } else if (pass == ScriptPass::TempFolder) {
            RunTempFolder(window, line);
        }
        break;
    case ScriptCommand::License:
        if (pass == ScriptPass::License) RunLicense(window, value, nextLine);
        break;
    case ScriptCommand::Presetup:
        if (pass == ScriptPass::Presetup) RunProgram(line->value, true);
        break;
    case ScriptCommand::Shortcut:
        if (pass == ScriptPass::Shortcuts)
            MakeShortcut(line->parameters[0], line->parameters[1], line->parameters[2],
                         line->parameters[3], line->parameters[4], line->parameters[5]);
        break;
    case ScriptCommand::SavePath:
        if (pass == ScriptPass::Init) sfxSettings.savePath = true;
        break;
    case ScriptCommand::ExtSign:
    case ScriptCommand::None:
        break;
    }
}

}  // namespace

ScriptCommand FindScriptCommand(const char* name) {
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof(commandNames) / sizeof(commandNames[0]));
         i++) {
        if (EqualsNoCaseAscii(name, commandNames[i])) return static_cast<ScriptCommand>(i);
    }
    return ScriptCommand::None;
}

void RunScript(void* window, const char* script, ScriptPass pass) {
    if (script == nullptr) return;
    LineWork* line = static_cast<LineWork*>(MemAlloc(sizeof(LineWork)));
    if (line == nullptr) errorReporter.OutOfMemory();

    const char* pos = script;
    bool hasValue = false;
    while ((pos = ReadScriptLine(pos, line->name, line->value, &hasValue)) != nullptr) {
        const char* parameter = line->value;
        for (uint32_t i = 0; i < ScriptParameterCount; i++)
            parameter = SplitParameter(parameter, line->parameters[i]);
        // RunProgram works in the value buffer (CommandLineSize bytes) and may change it.
        static_assert(ScriptTextSize >= CommandLineSize, "the value buffer holds a command line");
        RunCommand(FindScriptCommand(line->name), pass, window, line, hasValue, pos);
    }
    MemFree(line);
}
