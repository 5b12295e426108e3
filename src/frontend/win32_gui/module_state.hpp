#pragma once
// Process-wide state of the Windows module besides the shared user-interface state
// (ui/ui_operations.hpp): the resources loaded at start, the two text viewers while the
// start dialog runs, and the start dialog's own flags.
#include <windows.h>

class TextViewer;

struct ModuleResources {
    HINSTANCE instance;  // the module itself
    HICON icon;          // icon 100, the dialogs' big icon; null when missing
    HICON smallIcon;     // icon 100 at the small size, for the caption; null when missing
    HBITMAP bitmap;      // bitmap 101, beside the start and licence texts; null when missing
    HBRUSH panelBrush;   // the colour of the bitmap's top-left pixel, around the bitmap
};
extern ModuleResources moduleResources;

// The viewers of the start dialog's text area and of the licence text; null outside the
// start dialog's lifetime.
extern TextViewer* startTextViewer;
extern TextViewer* licenseTextViewer;

struct StartDialogState {
    bool extracting;  // the Install handler is running the extraction
    bool finished;    // Install has become "Close"; its next press ends the dialog
    bool fatalError;  // a fatal error has ended the extraction
    bool logInUse;    // the text area shows the log instead of the archive's text
};
extern StartDialogState startDialogState;

// The start dialog's text area (control 103 of the main window), or null.
HWND StartTextArea();

// Shows the module's bitmap in a static control, when there is one.
void ShowPanelBitmap(HWND control);
// The brush for WM_CTLCOLORSTATIC of a bitmap control: the bitmap is centred and the
// rest of the control takes the colour of its top-left pixel. Null for other controls.
INT_PTR PanelBackground(HWND dialog, int bitmapId, LPARAM control);

// Loads the rich-edit libraries, initialises the common controls and takes the shell's
// allocator; UnloadUiComponents gives all of it back at the end.
void LoadUiComponents();
void UnloadUiComponents();
