#pragma once
// Pieces of the prompt dialogs that more than one of them uses.
#include <windows.h>

#include <cstdint>

// The file chooser (GetOpenFileNameA): name (1024 bytes) proposes a file and receives the
// chosen one; pattern (may be null) is offered as a filter besides "All files". true when
// a file was chosen.
bool ChooseFile(HWND owner, const char* title, char* name, const char* pattern);

// The rename prompt for name (1024 bytes): true when the user gave a new name, which is
// then in name (at most 79 characters).
bool RunRenameDialog(HWND owner, char* name);

// The user's thousands separator (the first character of it), looked up once.
char ThousandsSeparator();
