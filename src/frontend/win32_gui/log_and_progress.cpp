// The start dialog's side of the user-interface operations: log lines in its text area
// (error lines bold and dark red), the progress bar, the dispatching of waiting messages
// during extraction, and the last step before a fatal exit.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "extraction/settings.hpp"
#include "foundation/strings.hpp"
#include "resources/resource_ids.h"
#include "foundation/message_text.hpp"
#include "setup/program_runner.hpp"
#include "frontend/progress_percent.hpp"
#include "foundation/ui_operations.hpp"
#include "frontend/ui_state.hpp"
#include "frontend/win32_gui/module_state.hpp"
#include "frontend/win32_gui/text_viewer.hpp"

namespace {

const WPARAM kEndOfText = 100000000;
const COLORREF kErrorColour = RGB(160, 0, 0);

HWND MainWindow() { return static_cast<HWND>(uiState.mainWindow); }

void ApplyFormat(HWND area, CHARFORMATA& format) {
    SendMessageA(area, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

// Appends one line to the text area; the first line replaces the archive's text.
void AppendLogLine(const char* text, bool errorStyle) {
    HWND area = StartTextArea();
    if (area == nullptr) return;
    if (!startDialogState.logInUse) {
        if (startTextViewer != nullptr) startTextViewer->Hide();
        ShowWindow(area, SW_SHOW);
        SendMessageA(area, EM_SETSEL, 0, -1);
        SendMessageA(area, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
        startDialogState.logInUse = true;
    }
    SendMessageA(area, EM_SETSEL, kEndOfText, kEndOfText);
    CHARFORMATA format;
    MemFill(&format, 0, sizeof(format));
    format.cbSize = sizeof(format);
    SendMessageA(area, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    format.bPitchAndFamily = 0;
    format.dwMask = CFM_BOLD;
    if (errorStyle) {
        format.dwEffects &= ~CFE_AUTOCOLOR;
        format.dwEffects |= CFE_BOLD;
        format.crTextColor = kErrorColour;
        format.dwMask |= CFM_COLOR;
    }
    ApplyFormat(area, format);
    SendMessageA(area, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    if (errorStyle) {
        SendMessageA(area, EM_SETSEL, kEndOfText, kEndOfText);
        format.dwEffects |= CFE_AUTOCOLOR;
        format.dwEffects &= ~CFE_BOLD;
        ApplyFormat(area, format);
    }
    SendMessageA(area, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\r\n"));
}

}  // namespace

void LogText(const char* text) { AppendLogLine(text != nullptr ? text : "", false); }

void ShowErrorLine(const char* text) { AppendLogLine(text, true); }

void PumpMessages() {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) return;
    if (GetMessageA(&message, nullptr, 0, 0) <= 0) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

bool FileStatus(const char* name, bool skipped) {
    LogLine(MessageText(skipped ? MsgSkipping : MsgExtracting), name != nullptr ? name : "");
    PumpMessages();
    return uiState.cancelState == 0;
}

void ShowProgress(int64_t total, int64_t done) {
    HWND main = MainWindow();
    if (main != nullptr)
        SendDlgItemMessageA(main, IDC_PROGRESS, PBM_SETPOS,
                            static_cast<WPARAM>(ProgressPercent(total, done)), 0);
    PumpMessages();
}

void FinishAfterFatal() {
    HWND main = MainWindow();
    startDialogState.finished = true;
    if (main != nullptr) {
        SetDlgItemTextA(main, IDOK, MessageText(MsgClose));
        // The extraction had disabled Install; as "Close" it must be usable.
        EnableWindow(GetDlgItem(main, IDOK), TRUE);
    }
    startDialogState.extracting = false;
    startDialogState.fatalError = true;
    // A dialog the user has already closed is not shown again.
    if (main != nullptr && uiState.cancelState != kCancelDialogEnded) {
        ShowWindow(main, SW_SHOWNORMAL);
        if (sfxSettings.scriptLength == 0 && !startDialogState.logInUse)
            SendMessageA(main, WM_COMMAND, IDOK, 0);
        // Wait for Close or Cancel; the keyboard works as in the dialog's own loop.
        MSG message;
        while (uiState.cancelState != kCancelDialogEnded &&
               GetMessageA(&message, nullptr, 0, 0) > 0) {
            if (IsDialogMessageA(main, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    if (sfxSettings.tempMode) RemoveTempFolder();
}

bool AskRetryCancel(const char* text, const char* caption) {
    return MessageBoxA(static_cast<HWND>(uiState.ownerWindow), text, caption,
                       MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY;
}
