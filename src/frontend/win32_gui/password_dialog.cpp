// The password prompt. The first password entered serves the whole run; the typed text
// is wiped from the dialog's buffer as soon as it has been kept.
#include <windows.h>

#include "integrity/secure_wipe.hpp"
#include "resources/resource_ids.h"
#include "foundation/strings.hpp"
#include "foundation/ui_operations.hpp"
#include "frontend/ui_state.hpp"
#include "frontend/win32_gui/dialog_base.hpp"

namespace {

class PasswordDialog : public DialogBase {
public:
    explicit PasswordDialog(const char* name) : fileName_(name) { entered[0] = 0; }
    ~PasswordDialog() { WipeSecret(entered, sizeof(entered)); }

    char entered[kPasswordBufferSize];

protected:
    INT_PTR OnInitDialog() override {
        SetDlgItemTextA(window_, IDC_PASSWORD_NAME, fileName_ != nullptr ? fileName_ : "");
        SendDlgItemMessageA(window_, IDC_PASSWORD, EM_LIMITTEXT, kPasswordBufferSize - 1, 0);
        return TRUE;
    }
    void OnCommand(int id, int) override {
        if (id == IDOK) {
            GetDlgItemTextA(window_, IDC_PASSWORD, entered, sizeof(entered));
            // The edit control's own copy goes with the dialog; clear it first.
            SetDlgItemTextA(window_, IDC_PASSWORD, "");
            End(1);
        } else if (id == IDCANCEL) {
            End(0);
        }
    }

private:
    const char* fileName_;
};

}  // namespace

bool AskPassword(int32_t, const char* name, char* out, int32_t size) {
    if (TakeKeptPassword(out, size)) return true;
    PasswordDialog dialog(name);
    if (dialog.RunModal("GETPASSWORD1", static_cast<HWND>(uiState.mainWindow)) != 1) {
        CancelPassword(out, size);
        return false;
    }
    return AcceptPassword(dialog.entered, out, size);
}
