#pragma once
// The console front end of the user-interface operations (ui/ui_operations.hpp) for the
// Linux module: log lines on standard output, errors on standard error (red on a
// terminal), a progress bar on a terminal, and questions answered from the terminal or,
// when standard input is not a terminal, from its lines (the end of input answers as
// Cancel), so scripts and tests can drive the module.

// Installs the Ctrl+C handler (the first Ctrl+C acts as the Cancel button, a second one
// ends the process at once) and looks at which streams are terminals. The operations
// call it themselves on first use; start-up may call it earlier.
void StartConsoleUi();
