// The file chooser of the next-volume prompt.
#include <windows.h>
#include <commdlg.h>

#include "foundation/strings.hpp"
#include "foundation/message_text.hpp"
#include "frontend/win32_gui/prompts.hpp"

namespace {

const DWORD kChooserFlags =
    OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;

// Appends one zero-terminated string to a filter list; false when it does not fit.
bool AddFilterString(char* list, size_t size, size_t* used, const char* text) {
    size_t length = StrLen(text);
    if (*used + length + 2 > size) return false;  // room for this and the list's end
    MemCopy(list + *used, text, length + 1);
    *used += length + 1;
    return true;
}

}  // namespace

bool ChooseFile(HWND owner, const char* title, char* name, const char* pattern) {
    char filters[2 * kNameBufferSize + MessageSlotSize + 8];
    size_t used = 0;
    if (pattern != nullptr && pattern[0] != 0) {
        AddFilterString(filters, sizeof(filters), &used, pattern);
        AddFilterString(filters, sizeof(filters), &used, pattern);
    }
    AddFilterString(filters, sizeof(filters), &used, MessageText(MsgAllFiles));
    AddFilterString(filters, sizeof(filters), &used, "*");
    filters[used] = 0;

    char folder[kNameBufferSize];
    bool hasFolder = StrPBrk(name, "\\/:") != nullptr;
    if (hasFolder || GetCurrentDirectoryA(sizeof(folder), folder) == 0) folder[0] = 0;

    OPENFILENAMEA chooser;
    MemFill(&chooser, 0, sizeof(chooser));
    chooser.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // understood by every system
    chooser.hwndOwner = owner;
    chooser.hInstance = GetModuleHandleA(nullptr);
    chooser.lpstrFilter = filters;
    chooser.lpstrFile = name;
    chooser.nMaxFile = kNameBufferSize;
    chooser.lpstrTitle = title;
    chooser.Flags = kChooserFlags;
    chooser.lpstrInitialDir = folder[0] != 0 ? folder : nullptr;
    if (GetOpenFileNameA(&chooser)) return true;
    if (CommDlgExtendedError() != FNERR_INVALIDFILENAME) return false;
    name[0] = 0;  // the proposed name was refused: once more without it
    return GetOpenFileNameA(&chooser) != FALSE;
}
