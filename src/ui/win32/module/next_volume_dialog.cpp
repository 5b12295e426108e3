// The prompt for a missing volume, with the file chooser to find it elsewhere.
#include <windows.h>
#include <commdlg.h>

#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "resources/resource_ids.h"
#include "ui/message_text.hpp"
#include "ui/ui_operations.hpp"
#include "ui/win32/module/dialog_base.hpp"
#include "ui/win32/module/prompts.hpp"

namespace {

const DWORD kChooserFlags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;

// Appends one zero-terminated string to a filter list; false when it does not fit.
bool AddFilterString(char* list, size_t size, size_t* used, const char* text) {
    size_t length = StrLen(text);
    if (*used + length + 2 > size) return false;  // room for this and the list's end
    MemCopy(list + *used, text, length + 1);
    *used += length + 1;
    return true;
}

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
            char pattern[NameBufferSize];
            StrCopyBounded(pattern, NameOfPath(volumeName_), sizeof(pattern));
            if (ChooseFile(window_, MessageText(MsgNextVolume), volumeName_, pattern))
                SetDlgItemTextA(window_, IDC_VOLUME_NAME, volumeName_);
            break;
        }
        case IDOK:
            GetDlgItemTextA(window_, IDC_VOLUME_NAME, volumeName_, NameBufferSize);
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

bool ChooseFile(HWND owner, const char* title, char* name, const char* pattern) {
    char filters[2 * NameBufferSize + MessageSlotSize + 8];
    size_t used = 0;
    if (pattern != nullptr && pattern[0] != 0) {
        AddFilterString(filters, sizeof(filters), &used, pattern);
        AddFilterString(filters, sizeof(filters), &used, pattern);
    }
    AddFilterString(filters, sizeof(filters), &used, MessageText(MsgAllFiles));
    AddFilterString(filters, sizeof(filters), &used, "*");
    filters[used] = 0;

    char folder[NameBufferSize];
    bool hasFolder = StrPBrk(name, "\\/:") != nullptr;
    if (hasFolder || GetCurrentDirectoryA(sizeof(folder), folder) == 0) folder[0] = 0;

    OPENFILENAMEA chooser;
    MemFill(&chooser, 0, sizeof(chooser));
    chooser.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // understood by every system
    chooser.hwndOwner = owner;
    chooser.hInstance = GetModuleHandleA(nullptr);
    chooser.lpstrFilter = filters;
    chooser.lpstrFile = name;
    chooser.nMaxFile = NameBufferSize;
    chooser.lpstrTitle = title;
    chooser.Flags = kChooserFlags;
    chooser.lpstrInitialDir = folder[0] != 0 ? folder : nullptr;
    if (GetOpenFileNameA(&chooser)) return true;
    if (CommDlgExtendedError() != FNERR_INVALIDFILENAME) return false;
    name[0] = 0;  // the proposed name was refused: once more without it
    return GetOpenFileNameA(&chooser) != FALSE;
}

int32_t AskNextVolume(char* name) {
    NextVolumeDialog dialog(name);
    // A prompt that cannot be shown gives up rather than retrying for ever.
    return dialog.RunModal("ASKNEXTVOL", static_cast<HWND>(uiState.mainWindow)) == 1 ? 1 : 0;
}
