#pragma once
// The viewer of the start dialog's text and of the licence: a child window laid over the
// dialog's text control that hosts the system's web-browser control and loads a page
// built from the text. When the browser cannot be used, the window goes away and the
// control shows a plain rendering of the text instead.
#include <windows.h>

class BrowserSite;
struct IWebBrowser2;

class TextViewer {
public:
    TextViewer();
    // Destroys the window; OleUninitialize when this viewer initialised OLE.
    ~TextViewer();
    TextViewer(const TextViewer&) = delete;
    TextViewer& operator=(const TextViewer&) = delete;

    // Shows text over control (or in it, when the browser fails; once the browser has
    // failed for good, every later text of the run goes straight into the control). The
    // text stays the caller's and may be freed when this returns.
    void ShowHtmlText(HINSTANCE moduleInstance, HWND control, const char* shownText);
    // Destroys the viewer window, so that the control under it is visible again.
    void Hide();

    HINSTANCE instance;
    HWND window;
    BrowserSite* site;
    IWebBrowser2* browser;
    const char* text;  // not owned; valid while ShowHtmlText runs
    bool oleStarted;
    bool pageShown;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    // Lays a new viewer window with its browser over control and loads the page;
    // pageShown tells whether that worked.
    void ShowInBrowser(HWND control);
    void CreateBrowser(HWND viewerWindow);
    void ReleaseBrowser();
    void Resize(int width, int height);
    void BuildPage();
    void ShowPlainText(HWND control);
};
