// The process entry of the Windows module and its main routine: the command line, the
// module's own path, the resources and libraries of the user interface, the start dialog,
// the Setup pass after it, the clean-up and the exit code. It never returns.
#include <windows.h>

#include "extraction/command_line.hpp"
#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "resources/resource_ids.h"
#include "setup/program_runner.hpp"
#include "setup/script.hpp"
#include "foundation/ui_operations.hpp"
#include "frontend/win32_gui/dialog_hook.hpp"
#include "frontend/win32_gui/module_state.hpp"
#include "frontend/win32_gui/start_dialog.hpp"
#include "frontend/win32_gui/text_viewer.hpp"

void RunGlobalConstructors();

namespace {

void LoadModuleResources() {
    moduleResources.instance = GetModuleHandleA(nullptr);
    moduleResources.icon = LoadIconA(moduleResources.instance, MAKEINTRESOURCEA(IDI_MODULE_ICON));
    moduleResources.smallIcon = static_cast<HICON>(
        LoadImageA(moduleResources.instance, MAKEINTRESOURCEA(IDI_MODULE_ICON), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    moduleResources.bitmap = LoadBitmapA(moduleResources.instance, MAKEINTRESOURCEA(IDB_PANEL_BITMAP));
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

// The start dialog with its two viewers, from opening to the end; true when it could be
// shown at all.
bool RunStartDialog() {
    TextViewer startViewer;
    TextViewer licenseViewer;
    startTextViewer = &startViewer;
    licenseTextViewer = &licenseViewer;
    StartDialog dialog;
    INT_PTR result = dialog.Run();
    uiState.mainWindow = nullptr;
    startTextViewer = nullptr;
    licenseTextViewer = nullptr;
    if (result == -1) return false;
    if (uiState.cancelState == 0 && uiState.errorCount == 0)
        RunScript(nullptr, g_settings.scriptText, ScriptPass::Setup);
    return true;  // the viewers go here, each ending OLE if it started it
}

[[noreturn]] void MainRoutine() {
    InitLeadByteTable();
    ParseCommandLine(GetCommandLineA());
    if (!ModuleFileName(g_settings.moduleName, sizeof(g_settings.moduleName))) g_settings.moduleName[0] = 0;
    SetEnvironmentText("sfxname", g_settings.moduleName);
    LoadModuleResources();
    LoadUiComponents();
    LoadMessageTable(g_settings.moduleName);
    DetectLayout();

    // A start dialog that cannot even be shown extracted nothing: no Setup after it.
    if (!RunStartDialog()) errorReporter.SetExitCode(ExitCode::FatalError);
    UnloadUiComponents();

    if (g_settings.tempMode) RemoveTempFolder();
    WipeRunSecrets();
    if (g_settings.scriptLength > 0) MemFree(g_settings.scriptText);
    g_settings.scriptText = nullptr;
    FreeModuleResources();
    if (errorReporter.exitCode == 0 && uiState.cancelState != 0) errorReporter.SetExitCode(ExitCode::UserBreak);
    uiState.cancelState = kCancelDialogEnded;
    EndProcess(errorReporter.exitCode);
}

}  // namespace

// The entry the linker is told about. The system calls it with a stack aligned to four
// bytes only.
extern "C" __attribute__((force_align_arg_pointer)) void ModuleEntry() {
    RunGlobalConstructors();
    MainRoutine();
}
