// The rename prompt of the replace question: a new name for the file to be extracted.
#include <windows.h>

#include "resources/resource_ids.h"
#include "frontend/win32_gui/dialog_base.hpp"
#include "frontend/win32_gui/prompts.hpp"

namespace {

// A new name holds at most 79 characters.
const int kNewNameLimit = 80;

class RenameDialog : public DialogBase {
public:
    explicit RenameDialog(char* name) : fileName_(name) {}

protected:
    INT_PTR OnInitDialog() override {
        SetDlgItemTextA(window_, IDC_RENAME_OLD, fileName_);
        SetDlgItemTextA(window_, IDC_RENAME_NEW, fileName_);
        // The user came to type the new name: start there, with the old one selected.
        HWND newName = Item(IDC_RENAME_NEW);
        SetFocus(newName);
        SendMessageA(newName, EM_SETSEL, 0, -1);
        return FALSE;
    }
    void OnCommand(int id, int) override {
        if (id == IDOK) {
            SendDlgItemMessageA(window_, IDC_RENAME_NEW, WM_GETTEXT, kNewNameLimit,
                                reinterpret_cast<LPARAM>(fileName_));
            End(1);
        } else if (id == IDCANCEL) {
            End(0);
        }
    }

private:
    char* fileName_;
};

}  // namespace

bool RunRenameDialog(HWND owner, char* name) {
    RenameDialog dialog(name);
    return dialog.RunModal("RENAMEDLG", owner) > 0;
}
