/*
 * Shows a text either as a web page in a hosted browser control or, failing that, as plain text in
 * the dialog's own control. ShowHtmlText hides the control and creates a child window over it,
 * passing this viewer as the create parameter. In that window's WM_CREATE, CreateBrowser builds
 * the browser and BuildPage loads the text, all inside the CreateWindowExA call, which is why the
 * borrowed text pointer only needs to live for that call. If pageShown is still false afterwards,
 * the window is destroyed and the control shows a plain rendering. The file-level browserUnusable
 * flag is shared by every viewer in the process, so one hard failure sends all later texts
 * straight to plain text.
 */
#include "frontend/win32_gui/text_viewer.hpp"

#include <commctrl.h>
#include <exdisp.h>
#include <ocidl.h>

#include "foundation/memory.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "frontend/html_text.hpp"
#include "frontend/win32_gui/browser_site.hpp"
#include "foundation/win32/handles.hpp"
#include "frontend/win32_gui/page_loader.hpp"

namespace {
// Registered in ShowInBrowser and used for each viewer window it creates.
const char kViewerClass[] = "QuzHtmlClassName";

// Set once the browser control cannot be made or has said that it cannot load a page
// (a system without its HTML engine): from then on every text of this run goes straight
// to plain text instead of paying for another browser that fails the same way.
bool browserUnusable = false;
}  // namespace

// OLE is started only on the first text, not here.
TextViewer::TextViewer()
    : instance(nullptr),
      window(nullptr),
      site(nullptr),
      browser(nullptr),
      text(nullptr),
      oleStarted(false),
      pageShown(false) {}

TextViewer::~TextViewer() {
    Hide();
    // Pairs with the single OleInitialize that ShowHtmlText makes for this viewer.
    if (oleStarted) OleUninitialize();
}

void TextViewer::Hide() {
    if (window != nullptr) DestroyWindow(window);  // WM_DESTROY releases the browser
    // Cleared even when WM_DESTROY has already done it, so a second Hide does nothing.
    window = nullptr;
}

void TextViewer::ShowHtmlText(HINSTANCE moduleInstance, HWND control, const char* shownText) {
    if (!oleStarted) {
        OleInitialize(nullptr);
        InitCommonControls();
        oleStarted = true;
    }
    // Only BuildPage sets this true, so a success with an earlier text never counts for this one.
    pageShown = false;
    instance = moduleInstance;
    text = shownText;
    // Once the browser is unusable, pageShown stays false and the text goes straight to the plain
    // path.
    if (!browserUnusable) ShowInBrowser(control);
    if (!pageShown) {
        Hide();
        // ShowInBrowser hid the control, so it is made visible again under the removed viewer.
        ShowWindow(control, SW_SHOW);
        ShowPlainText(control);
    }
    // The caller may free the text as soon as this returns.
    text = nullptr;
}

void TextViewer::ShowInBrowser(HWND control) {
    ShowWindow(control, SW_HIDE);
    WNDCLASSEXA windowClass;
    MemFill(&windowClass, 0, sizeof(windowClass));
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The system-colour convention: the colour index plus one stands in for a brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kViewerClass;
    RegisterClassExA(&windowClass);  // a repeated registration fails without harm

    HWND parent = GetParent(control);
    RECT area;
    GetWindowRect(control, &area);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);

    // Any earlier viewer window, with its browser, goes first, so each viewer has at most one
    // window.
    Hide();
    // The window is inset by one pixel on each side: a control from x 10 to 110 gives a window at
    // x 11 that is 98 wide. The browser is built and the page loaded during this call.
    HWND created = CreateWindowExA(0, kViewerClass, "", WS_CHILD, area.left + 1, area.top,
                                   area.right - area.left - 2, area.bottom - area.top, parent,
                                   nullptr, instance, this);
    // When creation fails, pageShown stays false and ShowHtmlText falls back to plain text.
    if (created != nullptr) {
        ShowWindow(created, SW_SHOW);
        UpdateWindow(created);
    }
}

void TextViewer::ShowPlainText(HWND control) {
    // Both buffers get the same size, worked out from the text's length, to cover the HTML form
    // and the rendering.
    size_t size = PageBufferSize(StrLen(text));
    char* page = static_cast<char*>(MemAlloc(size));
    char* plain = static_cast<char*>(MemAlloc(size));
    if (page != nullptr && plain != nullptr) {
        StrCopyBounded(page, text, size);
        // Plain input is first turned into HTML, so that a single HtmlToPlain pass renders either
        // kind.
        if (!IsHtml(page)) PlainToHtml(page, size);
        HtmlToPlain(page, plain, size);
        SetWindowTextA(control, plain);
    } else {
        SetWindowTextA(control, text);  // no memory for the rendering: the text as it is
    }
    MemFree(plain);
    MemFree(page);
}

LRESULT CALLBACK TextViewer::WindowProcedure(HWND hwnd, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    // The user data is unset before WM_NCCREATE, so any earlier message sees a null viewer; hence
    // each check below.
    TextViewer* viewer = reinterpret_cast<TextViewer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        // lpCreateParams carries the this pointer passed to CreateWindowExA in ShowInBrowser.
        viewer = static_cast<TextViewer*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(viewer));
        break;
    case WM_CREATE:
        if (viewer != nullptr) viewer->CreateBrowser(hwnd);
        break;
    case WM_SIZE:
        // WM_SIZE packs the new client width and height into the low and high words of lParam.
        if (viewer != nullptr) viewer->Resize(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_DESTROY:
        if (viewer != nullptr) {
            viewer->ReleaseBrowser();
            // Destroyed with its dialog: the viewer must not keep the handle.
            if (viewer->window == hwnd) viewer->window = nullptr;
        }
        break;
    }
    // Every message still reaches DefWindowProcA; for WM_NCCREATE its TRUE lets the creation go
    // on.
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void TextViewer::CreateBrowser(HWND viewerWindow) {
    // The browser control of old NT systems is not trusted with this; plain text follows.
    uint32_t nt = NtMajorVersion();
    if (nt >= 1 && nt <= 4) {
        browserUnusable = true;
        return;
    }
    window = viewerWindow;
    // From here the site belongs to the viewer, and ReleaseBrowser releases it.
    site = MemNew<BrowserSite>(viewerWindow);
    if (site == nullptr) return;

    CLSID browserClass;
    // The ProgID is looked up as a CLSID, and the object may be in-process or a local server.
    if (SUCCEEDED(CLSIDFromString(const_cast<LPOLESTR>(L"Shell.Explorer"), &browserClass)))
        CoCreateInstance(browserClass, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                         IID_IUnknown, reinterpret_cast<void**>(&site->control));
    if (site->control == nullptr) {
        browserUnusable = true;
        return;
    }

    ComPtr<IOleObject> object;
    if (SUCCEEDED(site->control->QueryInterface(IID_IOleObject, object.ReceiveVoid())) && object) {
        // The client site is set before the verbs, which activate in place, show and UI-activate
        // in that order, each within site->bounds.
        object->SetClientSite(static_cast<IOleClientSite*>(site));
        ComPtr<IPersistStreamInit> persist;
        if (SUCCEEDED(
                site->control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid())) &&
            persist)
            persist->InitNew();
        const LONG verbs[] = {OLEIVERB_INPLACEACTIVATE, OLEIVERB_SHOW, OLEIVERB_UIACTIVATE};
        for (LONG verb : verbs)
            object->DoVerb(verb, nullptr, static_cast<IOleClientSite*>(site), 0, viewerWindow,
                           &site->bounds);
    }
    // The IWebBrowser2 reference is kept in browser and released first in ReleaseBrowser.
    if (FAILED(
            site->control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) ||
        browser == nullptr) {
        browser = nullptr;
        browserUnusable = true;
        return;
    }
    // Offline, so the page is built without network access.
    browser->put_Offline(VARIANT_TRUE);
    // Runs inside WM_CREATE, while ShowHtmlText still holds the text.
    BuildPage();
}

void TextViewer::Resize(int width, int height) {
    // WM_SIZE can arrive before the browser exists, or after it failed.
    if (site == nullptr || site->control == nullptr) return;
    ComPtr<IOleInPlaceObject> inPlace;
    if (FAILED(site->control->QueryInterface(IID_IOleInPlaceObject, inPlace.ReceiveVoid())) ||
        !inPlace)
        return;
    RECT place = {0, 0, width, height};
    // Kept in the site as the rectangle DoVerb uses in CreateBrowser.
    site->bounds = place;
    inPlace->SetObjectRects(&place, &place);
}

void TextViewer::ReleaseBrowser() {
    if (browser != nullptr) {
        browser->Release();
        browser = nullptr;
    }
    if (site == nullptr) return;
    if (site->control != nullptr) {
        ComPtr<IOleObject> object;
        if (SUCCEEDED(site->control->QueryInterface(IID_IOleObject, object.ReceiveVoid())) &&
            object) {
            // Teardown runs in reverse order: close, detach the client site, leave UI and in-place
            // activation, release the control, then the site.
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
        }
        ComPtr<IOleInPlaceObject> inPlace;
        if (SUCCEEDED(
                site->control->QueryInterface(IID_IOleInPlaceObject, inPlace.ReceiveVoid())) &&
            inPlace) {
            inPlace->UIDeactivate();
            inPlace->InPlaceDeactivate();
        }
        site->control->Release();
        site->control = nullptr;
    }
    // The site is reference-counted, so it is released rather than deleted.
    site->Release();
    site = nullptr;
}

void TextViewer::BuildPage() {
    if (browser == nullptr || text == nullptr) return;
    PageLoad result = LoadPageText(browser, text);
    // Any result other than Shown falls back for this text alone; only CannotLoad gives up on the
    // browser for the rest of the run.
    pageShown = result == PageLoad::Shown;
    if (result == PageLoad::CannotLoad) browserUnusable = true;
}
