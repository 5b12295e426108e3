// The script: the archive comment read as lines "name=value". RunScript is called once per
// pass at fixed points of the run and carries out, of every line, what belongs to that pass.
#pragma once

#include <cstdint>

// The passes, with the values callers and tables rely on.
enum class ScriptPass : int32_t {
    Display = 0,
    TempFolder = 1,
    Delete = 2,
    License = 3,
    Setup = 4,
    Presetup = 5,
    Shortcuts = 6,
    Init = 7,
};

// The commands; the value is the position in the command table.
enum class ScriptCommand : int32_t {
    Delete = 0,
    Text = 1,
    Title = 2,
    Path = 3,
    Silent = 4,
    Overwrite = 5,
    Setup = 6,
    TempMode = 7,
    License = 8,
    Presetup = 9,
    ExtSign = 10,
    Shortcut = 11,
    SavePath = 12,
    None = -1,
};

// Buffers of one script line: a name or value holds at most 4095 characters, and so does
// each of the six parameters. Longer text is cut.
constexpr uint32_t ScriptTextSize = 4096;
constexpr uint32_t ScriptParameterCount = 6;
// A block holds at most 65535 bytes; longer blocks are cut.
constexpr uint32_t ScriptBlockSize = 65536;
// Script bytes that all blocks of a run may read together (a 64 MiB script read four
// times over); further block commands get no text.
constexpr uint64_t BlockScanBudget = 256ull << 20;
// The Text commands' joined text stops growing at this size.
constexpr uint32_t DisplayTextLimit = 1u << 20;

// Carries out the script's commands for one pass. window is the dialog the commands
// refer to (the start dialog, the licence dialog for License, null for Setup); script
// may be null, and then nothing happens.
void RunScript(void* window, const char* script, ScriptPass pass);

// Reads one line from pos: name (ScriptTextSize bytes) gets the text before the first "="
// (the whole line when there is none, or always when value is null); value (may be null)
// gets the text after it with environment variables expanded. hasValue (may be null) tells
// whether the line had "=". Returns the position of the next line, or null when pos is
// null or at the end of the text. Nothing is trimmed.
const char* ReadScriptLine(const char* pos, char* name, char* value, bool* hasValue);

// Copies one comma-separated parameter (quotes group, a doubled quote is a literal one)
// into param (ScriptTextSize bytes). Returns the position of the next parameter, the end
// position after the last one, or null when pos is null or at the end.
const char* SplitParameter(const char* pos, char* param);

// Reads the block of lines that follows a command (pos is the line after it), enclosed in
// lines beginning with "{" and "}"; every line ends in CR LF, trailing blanks removed.
// Returns a new text owned by the caller (MemFree), or null when memory is short.
char* ReadBlock(const char* pos);

// In place: "\\" becomes "\" and "\n" a line feed.
void UnescapeText(char* text);

// The command named exactly (without regard to case) by name, or None.
ScriptCommand FindScriptCommand(const char* name);

// Calls visit with the value of every line of the script that names the command, in
// script order, without carrying anything out (a front end shows what a run would do).
void ForEachScriptValue(const char* script, ScriptCommand command,
                        void (*visit)(void* context, const char* value), void* context);
