// What the script and the program runner do to the dialogs. On Win32 a window is an HWND
// (the start dialog or the licence dialog); on POSIX it is the DialogRecord of the front
// end (setup/posix/dialog_record.hpp). A null window is allowed everywhere and changes nothing.
#pragma once

#include <cstdint>

// The window's caption.
void SetWindowCaption(void* window, const char* text);

// The start dialog's destination box (control 101): its text, and one more entry in its list.
void SetDestinationText(void* dialog, const char* text);
void AddDestinationChoice(void* dialog, const char* text);

// A Yes/No question with the question icon (MessageBoxA, MB_YESNO | MB_ICONQUESTION),
// owned by owner. true only for Yes; false also when it cannot be shown.
bool AskYesNo(void* owner, const char* question, const char* caption);

// Ends a modal dialog with the result (EndDialog).
void EndDialogWith(void* dialog, int32_t result);

// Hides the window when it is visible; true when it was hidden here.
bool HideIfVisible(void* window);
// Shows the window again in its normal state.
void ShowNormal(void* window);

// Takes one waiting window message, if any, without dispatching it (PeekMessageA with
// PM_REMOVE), so a dialog does not react while a program runs.
void DiscardOneMessage();
