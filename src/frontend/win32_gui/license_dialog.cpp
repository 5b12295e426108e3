// The licence to accept before anything is extracted. A script without a licence text
// never shows the dialog: it ends at once as accepted.
#include "extraction/settings.hpp"
#include "foundation/memory.hpp"
#include "resources/resource_ids.h"
#include "setup/script.hpp"
#include "frontend/win32_gui/module_state.hpp"
#include "frontend/win32_gui/start_dialog.hpp"
#include "frontend/win32_gui/text_viewer.hpp"

namespace {

class LicenseDialog : public DialogBase {
protected:
    INT_PTR OnInitDialog() override {
        if (moduleResources.icon != nullptr)
            SendMessageA(window_, WM_SETICON, ICON_BIG,
                         reinterpret_cast<LPARAM>(moduleResources.icon));
        if (moduleResources.smallIcon != nullptr)
            SendMessageA(window_, WM_SETICON, ICON_SMALL,
                         reinterpret_cast<LPARAM>(moduleResources.smallIcon));
        ShowPanelBitmap(Item(IDC_LICENSE_BITMAP));
        RunScript(window_, sfxSettings.scriptText, ScriptPass::License);
        if (sfxSettings.licenseText == nullptr) {
            End(1);
            return TRUE;
        }
        if (licenseTextViewer != nullptr)
            licenseTextViewer->ShowHtmlText(moduleResources.instance, Item(IDC_LICENSE_TEXT),
                                            sfxSettings.licenseText);
        else
            SetDlgItemTextA(window_, IDC_LICENSE_TEXT, sfxSettings.licenseText);
        MemFree(sfxSettings.licenseText);
        sfxSettings.licenseText = nullptr;
        // The reader starts at the top of the text, with nothing selected; when the
        // browser shows the text, Accept takes the keyboard.
        HWND text = Item(IDC_LICENSE_TEXT);
        // The dialog itself is not shown yet: ask the control's own style.
        if ((GetWindowLongA(text, GWL_STYLE) & WS_VISIBLE) != 0) {
            SetFocus(text);
            SendMessageA(text, EM_SETSEL, 0, 0);
        } else {
            SetFocus(Item(IDOK));
        }
        return FALSE;
    }
    void OnCommand(int id, int) override {
        if (id == IDOK) End(1);
        if (id == IDCANCEL) End(0);
    }
    INT_PTR OnMessage(UINT message, WPARAM, LPARAM lParam) override {
        if (message == WM_CTLCOLORSTATIC)
            return PanelBackground(window_, IDC_LICENSE_BITMAP, lParam);
        return FALSE;
    }
};

}  // namespace

int RunLicenseDialog(HWND owner) {
    LicenseDialog dialog;
    // A dialog that cannot be shown cannot be accepted.
    return dialog.RunModal("LICENSEDLG", owner) == 1 ? 1 : 0;
}
