// What the script asks for outside the archive: programs run before and after extraction,
// shortcuts, the remembered destination and the removal of the temporary folder. The
// decisions live in portable code; the system calls behind them in ui/shell_calls.hpp.
#pragma once

#include <cstdint>

// Size of the command-line buffer RunProgram works in.
constexpr uint32_t CommandLineSize = 4096;

// Special folders a shortcut can go to (CSIDL values).
constexpr int32_t CsidlPrograms = 2;
constexpr int32_t CsidlStartup = 7;
constexpr int32_t CsidlStartMenu = 11;
constexpr int32_t CsidlDesktopDirectory = 16;

// Prefix of the temporary folders of this module.
extern const char TempFolderPrefix[];  // "QuzSFX"

// Starts the program or opens the document that commandLine (CommandLineSize bytes,
// changed) names, with the module's own command tail appended. waitAlways is true for
// Presetup: then a missing program is skipped and the run waits until it ends; Setup
// waits only in temporary mode. A program that cannot be started is explained by the
// system (its own message box, or a logged reason) and gives the warning exit code.
void RunProgram(char* commandLine, bool waitAlways);

// Creates one shortcut from the six parameters of a Shortcut line.
void MakeShortcut(const char* where, const char* target, const char* subfolder,
                  const char* description, const char* fileName, const char* icon);

// Writes one shortcut: target (full path), description, arguments and icon may be null.
// The working folder is the target's folder. true when the shortcut was saved.
bool SaveShellLink(const char* target, const char* description, const char* fileName,
                   const char* arguments, const char* icon);

// The path of a special folder (CSIDL value) into out (1024 bytes); empty when unknown.
void GetSpecialFolder(int32_t csidl, char* out);

// With SavePath on: replaces path (1024 bytes) by the destination remembered for it.
void LoadSavedPath(char* path);
// With SavePath on and a proposed destination: remembers chosen for it.
void SaveChosenPath(const char* chosen);

// Removes the temporary folder of this run (the current folder) after the run.
void RemoveTempFolder();

// ---- pieces of the above, exposed for the script and for tests ----

// How RunProgram splits a command line into the program and its parameters.
struct ProgramCommand {
    char program[CommandLineSize];     // the program name, without surrounding quotes
    char rawProgram[CommandLineSize];  // the same from the line's first character (quote included)
    const char* parameters;            // inside the command line; null when there are none
};
// slashStartsParameters: a "/" right after a character ends the program name, as on
// Windows ("setup.exe/s"); where "/" separates folders it never does.
void SplitProgramCommand(const char* commandLine, ProgramCommand* command,
                         bool slashStartsParameters);

// Appends the module's command tail to commandLine (CommandLineSize bytes), with a blank
// in front unless the tail begins with one.
void AppendCommandTail(char* commandLine, const char* tail);

// Splits a shortcut's target (parameter 2) into target and arguments (each
// CommandLineSize bytes); for an unquoted target the longest existing name wins.
void SplitShortcutTarget(const char* text, char* target, char* arguments);

// The special folder of a shortcut by the first character of parameter 1.
int32_t ShortcutFolderOf(const char* where);

// The value name under which a destination is remembered: ":", "\" and "/" become "%".
void SavedPathValueName(const char* destination, char* name, uint32_t size);

// Makes the first free temporary folder ("QuzSFX" and a number in the system's temporary
// folder), puts its name into out (1024 bytes) and remembers it as this run's; a folder
// proposed before in this run goes while empty. false when no folder can be made.
bool ProposeTempFolder(char* out);
// This run's temporary folder, or the empty text when none was proposed.
const char* ProposedTempFolder();
