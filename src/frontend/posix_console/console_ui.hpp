#pragma once

#include <cstddef>
#include <cstdint>
// The console front end of the user-interface operations (ui/ui_operations.hpp) for the
// Linux module: log lines on standard output, errors on standard error (red on a
// terminal), a progress bar on a terminal, and questions answered from the terminal or,
// when standard input is not a terminal, from its lines (the end of input answers as
// Cancel), so scripts and tests can drive the module.

// Installs the Ctrl+C handler (the first Ctrl+C acts as the Cancel button, a second one
// ends the process at once) and looks at which streams are terminals. The operations
// call it themselves on first use; start-up may call it earlier.
void StartConsoleUi();

// The run's options: quietRun drops the progress line, the per-file lines and the
// summary (errors still show); checkOnly names the entries as tested.
void SetConsoleModes(bool quietRun, bool checkOnly);

// Both standard input and standard output are terminals: questions may be asked that a
// run fed from a file or a pipe would not expect.
bool ConsoleIsInteractive();

// Text as it is (control characters made harmless), on standard output.
void ConsoleWrite(const char* text);
// One line in bold on a terminal; nothing when empty or in silent mode.
void ConsoleHeading(const char* text);
// Shows the question on standard error and reads one line; false at the end of input or
// after Ctrl+C.
bool ConsoleAsk(const char* question, char* out, size_t size);
// The terminal's height in lines (24 when it cannot be told).
int32_t ConsoleRows();

// The one-line summary after an extraction or a test: entries, bytes, time, the
// destination, and the errors with problem (the summary message) when some were counted.
// An error-style line when something failed.
void ShowConsoleSummary(const char* destination, const char* problem);
