// Choosing the destination folder: the shell's folder browser, and file-system completion
// in the destination box.
#include <windows.h>
#include <shlobj.h>

#include "foundation/platform.hpp"
#include "frontend/win32_gui/start_dialog.hpp"

namespace {

typedef HRESULT(WINAPI* AutoCompleteFunction)(HWND, DWORD);
const DWORD kFileSystemOnly = 0x10;  // SHACF_FILESYS_ONLY

bool autoCompleteLooked = false;
AutoCompleteFunction autoComplete = nullptr;

}  // namespace

bool BrowseForFolder(HWND owner, const char* title, char* out) {
    IMalloc* shellMalloc = nullptr;
    if (FAILED(SHGetMalloc(&shellMalloc)) || shellMalloc == nullptr) return false;
    // The new dialog style needs OLE on this thread, also when no viewer has started it.
    bool oleStarted = SUCCEEDED(OleInitialize(nullptr));
    char displayName[MAX_PATH];
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    bool found = false;
    if (chosen != nullptr) {
        // SHGetPathFromIDListA writes at most MAX_PATH characters.
        found = SHGetPathFromIDListA(chosen, out) != FALSE && out[0] != 0;
        shellMalloc->Free(chosen);
    }
    if (oleStarted) OleUninitialize();
    shellMalloc->Release();
    return found;
}

void EnableAutoComplete(HWND window) {
    if (window == nullptr || NtMajorVersion() < 5) return;
    if (!autoCompleteLooked) {
        autoCompleteLooked = true;
        // Only when the library is already loaded: it is not loaded for this.
        HMODULE shlwapi = GetModuleHandleA("shlwapi.dll");
        if (shlwapi != nullptr)
            autoComplete = reinterpret_cast<AutoCompleteFunction>(
                reinterpret_cast<void*>(GetProcAddress(shlwapi, "SHAutoComplete")));
    }
    if (autoComplete == nullptr) return;
    char className[80];
    if (GetClassNameA(window, className, sizeof(className)) == 0 ||
        lstrcmpiA(className, "EDIT") != 0)
        window = FindWindowExA(window, nullptr, "EDIT", nullptr);
    if (window != nullptr) autoComplete(window, kFileSystemOnly);
}
