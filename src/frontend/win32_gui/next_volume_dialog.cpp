// The prompt for a missing volume, with the file chooser (file_chooser.cpp) to find it
// elsewhere.
#include <windows.h>

#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "resources/resource_ids.h"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"
#include "frontend/win32_gui/dialog_base.hpp"
#include "frontend/win32_gui/prompts.hpp"

namespace {

class NextVolumeDialog : public DialogBase {
public:
    explicit NextVolumeDialog(char* volumeName) : volumeName_(volumeName) {}

protected:
    INT_PTR OnInitDialog() override {
        SetDlgItemTextA(window_, IDC_VOLUME_NAME, volumeName_);
        return TRUE;
    }
    void OnCommand(int id, int) override {
        switch (id) {
        case IDC_VOLUME_BROWSE: {
            char pattern[kNameBufferSize];
            StrCopyBounded(pattern, NameOfPath(volumeName_), sizeof(pattern));
            if (ChooseFile(window_, MessageText(MsgNextVolume), volumeName_, pattern))
                SetDlgItemTextA(window_, IDC_VOLUME_NAME, volumeName_);
            break;
        }
        case IDOK:
            GetDlgItemTextA(window_, IDC_VOLUME_NAME, volumeName_, kNameBufferSize);
            End(1);
            break;
        case IDCANCEL:
            End(0);
            break;
        }
    }

private:
    char* volumeName_;
};

}  // namespace

int32_t AskNextVolume(char* name) {
    NextVolumeDialog dialog(name);
    // A prompt that cannot be shown gives up rather than retrying for ever.
    return dialog.RunModal("ASKNEXTVOL", static_cast<HWND>(uiState.mainWindow)) == 1 ? 1 : 0;
}
