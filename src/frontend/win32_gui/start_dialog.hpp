#pragma once
// The module's main window: the archive's text, the destination folder, Install with its
// log and progress bar, and Cancel. The extraction runs inside the Install handler.
#include "frontend/win32_gui/dialog_base.hpp"
#include "setup/run_sequence.hpp"

class StartDialog : public DialogBase {
public:
    // Opens "STARTDLG" without owner and returns when it has ended; -1 when it could not
    // be shown.
    INT_PTR Run() { return RunModal("STARTDLG", nullptr); }

protected:
    INT_PTR OnInitDialog() override;
    void OnCommand(int id, int code) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReplaceTextAreaWithRichEdit();
    void ShowDefaultText();
    void OnInstall();
    void OnCancel();
    void OnBrowse();

    // What the run sequence shows and asks through this dialog.
    RunFrontEnd FrontEnd();
    static void ShowText(void* self, const char* text);
    static bool AcceptLicense(void* self);
    static void ReportFolderNotAccessible(void* self, const char* text);
    static void ShowSummary(void* self, const char* text);
};

// Runs the licence dialog owned by owner: 1 accepted (or no licence in the script),
// 0 declined.
int RunLicenseDialog(HWND owner);

// The folder browser (SHBrowseForFolderA); true when a folder was chosen into out (1024
// bytes).
bool BrowseForFolder(HWND owner, const char* title, char* out);

// File-system completion for an edit field, or for the edit field inside a combo box,
// where the system offers it (SHAutoComplete of an already loaded shlwapi.dll).
void EnableAutoComplete(HWND window);
