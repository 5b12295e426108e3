#pragma once
// Translation of the dialogs: every dialog procedure calls DialogHook with its resource
// name before it handles a message (mirroring on WM_SETFONT, localising on WM_INITDIALOG).
// Start-up loads the translation table from the module file and detects the layout.
#include <windows.h>

void DialogHook(HWND window, UINT message, const char* name);
void LoadMessageTable(const char* fileName);
void DetectLayout();
