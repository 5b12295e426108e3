/*
 * Runs the module's main dialog and links it to the run sequence. OnInitDialog records the window
 * in uiState, swaps the text box for a rich edit, fills in the destination and calls OpenRun with
 * a RunFrontEnd. That RunFrontEnd holds static callbacks whose context pointer is this dialog.
 * Install calls InstallRun synchronously on the dialog's thread with its controls disabled, so
 * those callbacks fire while OnInstall is still on the stack. The state the handlers share lives
 * in the globals startDialogState and uiState: finished, extracting, fatalError, errorCount and
 * cancelState decide what Install and Cancel do next.
 */
#include "frontend/win32_gui/start_dialog.hpp"

#include <richedit.h>

#include "extraction/settings.hpp"
#include "foundation/file_system.hpp"
#include "foundation/memory.hpp"
#include "foundation/strings.hpp"
#include "resources/resource_ids.h"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"
#include "frontend/win32_gui/module_state.hpp"
#include "frontend/win32_gui/text_viewer.hpp"

namespace {

// A read-only, multi-line box with a vertical scroll bar, which can take the focus by Tab.
const DWORD kRichEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP |
                             ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY;
// Passed through EM_EXLIMITTEXT once the rich edit exists, to replace the control's default text
// limit.
const LPARAM kLogTextLimit = 0x400000;

}  // namespace

INT_PTR StartDialog::OnInitDialog() {
    // Must come before anything that writes text: StartTextArea looks up IDC_TEXT_AREA under
    // uiState.mainWindow, and it returns null until this is set.
    uiState.mainWindow = window_;
    uiState.ownerWindow = window_;
    if (moduleResources.icon != nullptr)
        SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(moduleResources.icon));
    if (moduleResources.smallIcon != nullptr)
        SendMessageA(window_, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(moduleResources.smallIcon));
    ShowPanelBitmap(Item(IDC_START_BITMAP));
    // Done before OpenRun, so that the first text of the run already lands in the rich edit.
    ReplaceTextAreaWithRichEdit();

    char folder[kNameBufferSize];
    // When the current folder cannot be read, the destination field starts empty.
    if (!GetCurrentFolder(folder, sizeof(folder))) folder[0] = 0;
    SetDlgItemTextA(window_, IDC_DESTINATION, folder);
    EnableAutoComplete(Item(IDC_DESTINATION));

    // Reset before OpenRun, because ShowText(nullptr) reads it to decide whether to put in the
    // default text.
    startDialogState.logInUse = false;
    // When the run cannot be opened, the dialog ends with 1 before it is ever shown.
    if (!OpenRun(FrontEnd())) {
        End(1);
        return TRUE;
    }

    // Silent mode 2 locks only the destination field; temp mode locks both the field and Browse.
    if (sfxSettings.silentMode == 2) EnableWindow(Item(IDC_DESTINATION), FALSE);
    if (sfxSettings.tempMode) {
        EnableWindow(Item(IDC_BROWSE), FALSE);
        EnableWindow(Item(IDC_DESTINATION), FALSE);
    }
    // The automatic start happens only while nothing has been cancelled.
    if (sfxSettings.silentMode != 0 && uiState.cancelState == 0) {
        // Mode 1 extracts before the dialog was ever shown; the others show it first.
        if (sfxSettings.silentMode == 1)
            SendMessageA(window_, WM_COMMAND, IDOK, 0);
        else
            PostMessageA(window_, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
}

void StartDialog::ReplaceTextAreaWithRichEdit() {
    HWND old = Item(IDC_TEXT_AREA);
    if (old == nullptr) return;
    RECT area;
    GetWindowRect(old, &area);
    // The rectangle is passed as two POINTs, its corners turned from screen into dialog-client
    // coordinates.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&area), 2);
    // Child windows keep their id where top-level windows keep a menu.
    SetWindowLongPtrA(old, GWLP_ID, 0);
    HWND rich =
        CreateWindowExA(0, "RichEdit", "", kRichEditStyle, area.left, area.top,
                        area.right - area.left + 1, area.bottom - area.top + 1, window_,
                        reinterpret_cast<HMENU>(IDC_TEXT_AREA), moduleResources.instance, nullptr);
    if (rich == nullptr) {
        SetWindowLongPtrA(old, GWLP_ID, IDC_TEXT_AREA);  // the plain box serves as text area
        return;
    }
    // Putting the rich edit right after the old box in the Z order keeps its tab position before
    // the box is destroyed.
    SetWindowPos(rich, old, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
    DestroyWindow(old);
    // A window made by CreateWindowExA starts with the system font, so the dialog's own font is
    // copied across.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window_, WM_GETFONT, 0, 0));
    if (font != nullptr) SendMessageA(rich, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    SendMessageA(rich, EM_EXLIMITTEXT, 0, kLogTextLimit);
}

void StartDialog::ShowDefaultText() {
    // Six pieces, each after a blank: about 6 x 256 bytes.
    char text[(MsgDefaultTextLast - MsgDefaultTextFirst + 1) * (MessageSlotSize + 1) + 1];
    text[0] = 0;
    for (uint32_t id = MsgDefaultTextFirst; id <= MsgDefaultTextLast; ++id) {
        // A space goes before every piece, so the text starts with a space and consecutive
        // messages never run together.
        StrCat(text, " ");
        StrCat(text, MessageText(id));
    }
    if (startTextViewer != nullptr)
        startTextViewer->ShowHtmlText(moduleResources.instance, StartTextArea(), text);
}

RunFrontEnd StartDialog::FrontEnd() {
    // Zero-initialised, so that any callback not set below stays null.
    RunFrontEnd frontEnd = {};
    frontEnd.window = window_;
    // Each static callback casts this context back to the dialog.
    frontEnd.context = this;
    frontEnd.showText = ShowText;
    frontEnd.acceptLicense = AcceptLicense;
    frontEnd.reportFolderNotAccessible = ReportFolderNotAccessible;
    frontEnd.showSummary = ShowSummary;
    return frontEnd;
}

void StartDialog::ShowText(void* self, const char* text) {
    StartDialog* dialog = static_cast<StartDialog*>(self);
    if (text == nullptr) {
        // The default text, unless Init has already put the script's lines there.
        if (!startDialogState.logInUse) dialog->ShowDefaultText();
        return;
    }
    if (startTextViewer != nullptr)
        startTextViewer->ShowHtmlText(moduleResources.instance, StartTextArea(), text);
}

bool StartDialog::AcceptLicense(void* self) {
    return RunLicenseDialog(static_cast<StartDialog*>(self)->window_) != 0;
}

void StartDialog::ReportFolderNotAccessible(void* self, const char* text) {
    StartDialog* dialog = static_cast<StartDialog*>(self);
    MessageBoxA(dialog->window_, text, MessageText(MsgError), MB_ICONEXCLAMATION);
    // A non-zero errorCount keeps OnInstall from clearing the text area, and keeps Cancel from
    // closing the dialog mid-run.
    ++uiState.errorCount;
}

void StartDialog::ShowSummary(void* self, const char* text) {
    StartDialog* dialog = static_cast<StartDialog*>(self);
    // After this, the next IDOK (now labelled Close) ends the dialog instead of starting another
    // run.
    startDialogState.finished = true;
    SetDlgItemTextA(dialog->window_, IDOK, MessageText(MsgClose));
    // The caption is fetched after the text was handed over: both stay valid in their slots.
    MessageBoxA(dialog->window_, text, MessageText(MsgError), MB_ICONEXCLAMATION);
}

void StartDialog::OnCommand(int id, int) {
    switch (id) {
    case IDOK:
        OnInstall();
        break;
    case IDCANCEL:
        OnCancel();
        break;
    case IDC_BROWSE:
        OnBrowse();
        break;
    }
}

INT_PTR StartDialog::OnMessage(UINT message, WPARAM, LPARAM lParam) {
    // For WM_CTLCOLORSTATIC, lParam is the control; only the bitmap panel gets the panel brush,
    // and FALSE leaves the default colouring.
    if (message == WM_CTLCOLORSTATIC) return PanelBackground(window_, IDC_START_BITMAP, lParam);
    return FALSE;
}

void StartDialog::OnInstall() {
    // Install is disabled while extracting; a stray command must not start a second run.
    if (startDialogState.extracting) return;
    char destination[kNameBufferSize];
    GetDlgItemTextA(window_, IDC_DESTINATION, destination, sizeof(destination));
    // After the summary, OK closes with 1; a fatal error also records the dialog as ended.
    if (startDialogState.finished) {
        if (startDialogState.fatalError) uiState.cancelState = kCancelDialogEnded;
        End(1);
        return;
    }
    HWND area = StartTextArea();
    // The log is emptied only while no error has been counted, so earlier messages stay visible
    // for a retry.
    if (uiState.errorCount == 0 && area != nullptr) {
        SendMessageA(area, EM_SETSEL, 0, -1);
        SendMessageA(area, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
    }
    if (area != nullptr) SetFocus(area);

    // These stay disabled for the whole synchronous run, and the flag makes OnInstall and OnCancel
    // aware of it.
    startDialogState.extracting = true;
    EnableWindow(Item(IDC_BROWSE), FALSE);
    EnableWindow(Item(IDC_DESTINATION), FALSE);
    EnableWindow(Item(IDOK), FALSE);
    const InstallOutcome outcome = InstallRun(FrontEnd(), destination);
    EnableWindow(Item(IDOK), TRUE);
    startDialogState.extracting = false;
    // Only these two outcomes end the dialog, with 0 and 1; any other outcome leaves it open with
    // OK enabled again.
    if (outcome == InstallOutcome::FolderNotAccessible) End(0);
    if (outcome == InstallOutcome::Done) End(1);
}

void StartDialog::OnCancel() {
    // During a run, Cancel only records the request; the dialog ends at once when idle, or when no
    // error has been counted yet.
    if (startDialogState.extracting) uiState.cancelState = kCancelByUser;
    if (!startDialogState.extracting || uiState.errorCount == 0) {
        uiState.cancelState = kCancelDialogEnded;
        End(0);
    }
}

void StartDialog::OnBrowse() {
    char folder[kNameBufferSize];
    // The field changes only when a folder was actually chosen.
    if (BrowseForFolder(window_, MessageText(MsgSelectDestination), folder))
        SetDlgItemTextA(window_, IDC_DESTINATION, folder);
}
