// The dialog operations of the script and the program runner on real windows.
#include <windows.h>

#include "setup/script_window.hpp"

namespace {

const int DestinationBoxId = 101;

// Every operation here casts the opaque pointer back to the HWND the caller passed.
HWND WindowOf(void* window) { return static_cast<HWND>(window); }

}  // namespace

void SetWindowCaption(void* window, const char* text) {
    if (window != nullptr) SetWindowTextA(WindowOf(window), text);
}

void SetDestinationText(void* dialog, const char* text) {
    if (dialog != nullptr) SetDlgItemTextA(WindowOf(dialog), DestinationBoxId, text);
}

// Each call adds one more entry to the combo box list; no check for an existing equal entry is
// made here.
void AddDestinationChoice(void* dialog, const char* text) {
    if (dialog != nullptr)
        SendDlgItemMessageA(WindowOf(dialog), DestinationBoxId, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(text));
}

// There is no null check here: a null owner gives a message box with no owner rather than nothing.
// Any answer other than Yes yields false, including zero from a box that could not be shown.
bool AskYesNo(void* owner, const char* question, const char* caption) {
    return MessageBoxA(WindowOf(owner), question, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void EndDialogWith(void* dialog, int32_t result) {
    if (dialog != nullptr) EndDialog(WindowOf(dialog), result);
}

bool HideIfVisible(void* window) {
    if (window == nullptr || !IsWindowVisible(WindowOf(window))) return false;
    ShowWindow(WindowOf(window), SW_HIDE);
    return true;
}

void ShowNormal(void* window) {
    if (window != nullptr) ShowWindow(WindowOf(window), SW_SHOWNORMAL);
}

// With a null window filter, a message for any window of this thread, or a thread message, is
// removed and dropped. An empty queue leaves nothing to do.
void DiscardOneMessage() {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
}
