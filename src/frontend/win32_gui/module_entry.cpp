// The process entry of the Windows module and its main routine: the command line, the
// module's own path, the resources and libraries of the user interface, the start dialog,
// and the end of the run after it. It never returns.
#include <windows.h>

#include "extraction/command_line.hpp"
#include "extraction/settings.hpp"
#include "foundation/memory.hpp"
#include "foundation/message_table_loader.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "resources/resource_ids.h"
#include "foundation/ui_operations.hpp"
#include "frontend/win32_gui/dialog_hook.hpp"
#include "frontend/win32_gui/module_state.hpp"
#include "frontend/win32_gui/start_dialog.hpp"
#include "setup/run_sequence.hpp"
#include "frontend/win32_gui/text_viewer.hpp"

void RunGlobalConstructors();

namespace {

void LoadModuleResources() {
    moduleResources.instance = GetModuleHandleA(nullptr);
    moduleResources.icon = LoadIconA(moduleResources.instance, MAKEINTRESOURCEA(IDI_MODULE_ICON));
    moduleResources.smallIcon = static_cast<HICON>(
        LoadImageA(moduleResources.instance, MAKEINTRESOURCEA(IDI_MODULE_ICON), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    moduleResources.bitmap =
        LoadBitmapA(moduleResources.instance, MAKEINTRESOURCEA(IDB_PANEL_BITMAP));
    moduleResources.panelBrush = nullptr;
    if (moduleResources.bitmap == nullptr) return;
    // Systems differ in how they fill a control around a centred bitmap; the dialogs
    // paint it in the bitmap's corner colour themselves.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    if (memory != nullptr) {
        HGDIOBJ previous = SelectObject(memory, moduleResources.bitmap);
        COLORREF corner = GetPixel(memory, 0, 0);
        SelectObject(memory, previous);
        DeleteDC(memory);
        if (corner != CLR_INVALID) moduleResources.panelBrush = CreateSolidBrush(corner);
    }
    ReleaseDC(nullptr, screen);
}

void FreeModuleResources() {
    if (moduleResources.icon != nullptr) DestroyIcon(moduleResources.icon);
    if (moduleResources.smallIcon != nullptr) DestroyIcon(moduleResources.smallIcon);
    if (moduleResources.bitmap != nullptr) DeleteObject(moduleResources.bitmap);
    if (moduleResources.panelBrush != nullptr) DeleteObject(moduleResources.panelBrush);
    moduleResources.icon = moduleResources.smallIcon = nullptr;
    moduleResources.bitmap = nullptr;
    moduleResources.panelBrush = nullptr;
}

// The start dialog with its two viewers, from opening to the end of the run (Setup runs
// while the viewers still hold OLE); the exit code.
int32_t RunStartDialog() {
    TextViewer startViewer;
    TextViewer licenseViewer;
    startTextViewer = &startViewer;
    licenseTextViewer = &licenseViewer;
    StartDialog dialog;
    INT_PTR result = dialog.Run();
    uiState.mainWindow = nullptr;
    startTextViewer = nullptr;
    licenseTextViewer = nullptr;
    const RunFrontEnd noDialog = {};
    return FinishRun(noDialog,
                     result != -1);  // the viewers go here, each ending OLE if it started it
}

[[noreturn]] void MainRoutine() {
    InitLeadByteTable();
    ParseCommandLine(GetCommandLineA());
    if (!ModuleFileName(sfxSettings.moduleName, sizeof(sfxSettings.moduleName)))
        sfxSettings.moduleName[0] = 0;
    SetEnvironmentText("sfxname", sfxSettings.moduleName);
    LoadModuleResources();
    LoadUiComponents();
    LoadMessageTable(sfxSettings.moduleName);
    DetectLayout();

    const int32_t exitCode = RunStartDialog();
    UnloadUiComponents();
    FreeModuleResources();
    EndProcess(exitCode);
}

}  // namespace

// The entry the linker is told about. The system calls it with a stack aligned to four
// bytes only.
extern "C" __attribute__((force_align_arg_pointer)) void ModuleEntry() {
    RunGlobalConstructors();
    MainRoutine();
}
