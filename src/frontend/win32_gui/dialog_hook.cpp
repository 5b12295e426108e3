// Until translation tables are supported, dialogs keep the texts, sizes and left-to-right
// layout of their templates.
#include "frontend/win32_gui/dialog_hook.hpp"

void DialogHook(HWND, UINT, const char*) {}
void LoadMessageTable(const char*) {}
void DetectLayout() {}
