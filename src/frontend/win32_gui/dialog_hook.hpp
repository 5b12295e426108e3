#pragma once
// Translation of the dialogs: every dialog procedure calls DialogHook with its resource
// name before it handles a message (mirroring on WM_SETFONT, localising on WM_INITDIALOG).
// Start-up loads the translation table from the module file, then detects the layout.
#include <windows.h>

// The dialogs are laid out right to left.
extern bool rightToLeft;

void DialogHook(HWND window, UINT message, const char* name);
// Sets rightToLeft: a dialog resource named "RTL", or the table's "LTR" entry saying "RTL".
void DetectLayout();
// Scales the dialog and its controls by the table's size entry and translates their texts.
void LocalizeDialog(HWND window, const char* name);
// Adds the right-to-left layout to the window when rightToLeft is set.
void MirrorWindow(HWND window);
