#pragma once
// The module's command line: everything after the program name is kept as the command
// tail (handed to the programs that Setup and Presetup run), and one switch, "-s" or
// "/s" outside double quotes, selects silent mode.

// Parses a whole command line as the system gives it (program name first, possibly in
// double quotes) into commandTail, silentMode and silentFromCommandLine of sfxSettings.
// A tail longer than the buffer is cut.
void ParseCommandLine(const char* commandLine);
