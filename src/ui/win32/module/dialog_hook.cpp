// Until translation tables are supported, dialogs keep the texts, sizes and left-to-right
// layout of their templates.
#include "ui/win32/module/dialog_hook.hpp"

void DialogHook(HWND, UINT, const char*) {}
void LoadMessageTable(const char*) {}
void DetectLayout() {}
