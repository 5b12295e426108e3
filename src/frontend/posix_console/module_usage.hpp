#pragma once
// The Linux module's own texts: its usage (--help) and version (--version).

// Exit code of a command line the module does not understand (nothing was done).
const int kExitBadOption = 7;

// The usage, the options and the exit codes; program is the name the module was run by.
void PrintModuleUsage(const char* program);
void PrintModuleVersion();
