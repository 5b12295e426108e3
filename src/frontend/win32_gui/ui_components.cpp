// The process-wide pieces of the Windows module's user interface and the libraries it
// loads for the whole run.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include "resources/resource_ids.h"
#include "foundation/ui_operations.hpp"
#include "frontend/win32_gui/module_state.hpp"

ModuleResources moduleResources;
// Both viewers stay null until they are set outside this file; callers check for null before using
// them.
TextViewer* startTextViewer = nullptr;
TextViewer* licenseTextViewer = nullptr;
StartDialogState startDialogState;

namespace {

// The rich edit libraries stay loaded for the whole run, so their window classes stay registered
// until UnloadUiComponents.
HMODULE richEdit1 = nullptr;
HMODULE richEdit2 = nullptr;
// Obtained in LoadUiComponents and released in UnloadUiComponents.
IMalloc* shellMalloc = nullptr;

// Found through GetProcAddress, so a library without InitCommonControlsEx is simply skipped.
typedef BOOL(WINAPI* InitControlsFunction)(const INITCOMMONCONTROLSEX*);
const DWORD kAllControlClasses = 0x7FF;

}  // namespace

// Null until OnInitDialog has set mainWindow, and null when the text area is missing.
HWND StartTextArea() {
    HWND main = static_cast<HWND>(uiState.mainWindow);
    return main != nullptr ? GetDlgItem(main, IDC_TEXT_AREA) : nullptr;
}

void ShowPanelBitmap(HWND control) {
    if (control != nullptr && moduleResources.bitmap != nullptr)
        SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP,
                     reinterpret_cast<LPARAM>(moduleResources.bitmap));
}

// The brush goes only to the bitmap control; returning 0 leaves every other static with its
// default colouring.
INT_PTR PanelBackground(HWND dialog, int bitmapId, LPARAM control) {
    if (moduleResources.panelBrush == nullptr ||
        reinterpret_cast<HWND>(control) != GetDlgItem(dialog, bitmapId))
        return 0;
    return reinterpret_cast<INT_PTR>(moduleResources.panelBrush);
}

void LoadUiComponents() {
    richEdit1 = LoadLibraryA("riched32.dll");
    richEdit2 = LoadLibraryA("riched20.dll");
    InitCommonControls();
    HMODULE controls = LoadLibraryA("COMCTL32.DLL");
    if (controls != nullptr) {
        InitControlsFunction initControls = reinterpret_cast<InitControlsFunction>(
            reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx")));
        if (initControls != nullptr) {
            INITCOMMONCONTROLSEX classes = {sizeof(INITCOMMONCONTROLSEX), kAllControlClasses};
            initControls(&classes);
        }
        // Drops only the reference taken by LoadLibraryA; the direct InitCommonControls call
        // already binds the library through the import.
        FreeLibrary(controls);
    }
    // A failed call leaves the pointer null, so unloading skips it.
    if (FAILED(SHGetMalloc(&shellMalloc))) shellMalloc = nullptr;
}

void UnloadUiComponents() {
    if (richEdit1 != nullptr) FreeLibrary(richEdit1);
    if (richEdit2 != nullptr) FreeLibrary(richEdit2);
    // Resetting the handles makes a second unload harmless.
    richEdit1 = richEdit2 = nullptr;
    if (shellMalloc != nullptr) shellMalloc->Release();
    shellMalloc = nullptr;
}
