/*
 * Hosts an embedded browser control through one reference-counted object that serves four COM
 * interfaces. QueryInterface hands out the matching base pointer with a new reference. The last
 * Release releases the held control and then frees the site. The in-place calls give the viewer
 * window's client area as the control's place. Invoke answers only the download-control ambient
 * property, so pages load images but no scripts, applets, ActiveX controls or frames.
 */
#include "frontend/win32_gui/browser_site.hpp"

#include <mshtmdid.h>

#include "foundation/memory.hpp"

// The creator owns the first reference; control stays null and bounds empty until the browser is
// attached.
BrowserSite::BrowserSite(HWND viewerWindow) : refCount(1), window(viewerWindow), control(nullptr) {
    bounds.left = bounds.top = bounds.right = bounds.bottom = 0;
}

STDMETHODIMP BrowserSite::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    // IUnknown maps to the IOleClientSite base, so every query for IUnknown yields the same
    // pointer, as COM identity requires.
    if (IsEqualIID(iid, IID_IOleClientSite) || IsEqualIID(iid, IID_IUnknown))
        *out = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(iid, IID_IOleInPlaceSite))
        *out = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(iid, IID_IOleInPlaceFrame))
        *out = static_cast<IOleInPlaceFrame*>(this);
    else if (IsEqualIID(iid, IID_IDispatch))
        *out = static_cast<IDispatch*>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Each successful query adds a reference that the caller must release.
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) BrowserSite::AddRef() { return ++refCount; }

STDMETHODIMP_(ULONG) BrowserSite::Release() {
    // The control is cleared before it is released, so it cannot be released twice even if its
    // release calls back into the site.
    if (--refCount != 0) return refCount;
    if (control != nullptr) {
        IUnknown* held = control;
        control = nullptr;
        held->Release();
    }
    MemDelete(this);
    return 0;
}

STDMETHODIMP BrowserSite::SaveObject() { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::GetMoniker(DWORD, DWORD, IMoniker**) { return E_NOTIMPL; }
// There is no container; the out pointer is still set to null, so the caller never reads a stale
// value.
STDMETHODIMP BrowserSite::GetContainer(IOleContainer** container) {
    if (container != nullptr) *container = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP BrowserSite::ShowObject() { return S_OK; }
STDMETHODIMP BrowserSite::OnShowWindow(BOOL) { return S_OK; }
STDMETHODIMP BrowserSite::RequestNewObjectLayout() { return E_NOTIMPL; }

STDMETHODIMP BrowserSite::GetWindow(HWND* out) {
    if (out == nullptr) return E_POINTER;
    // A viewer window that no longer exists gives a null handle and S_FALSE, not a failure code.
    if (!IsWindow(window)) {
        *out = nullptr;
        return S_FALSE;
    }
    *out = window;
    return S_OK;
}
STDMETHODIMP BrowserSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP BrowserSite::CanInPlaceActivate() { return S_OK; }
STDMETHODIMP BrowserSite::OnInPlaceActivate() { return S_OK; }
STDMETHODIMP BrowserSite::OnUIActivate() { return S_OK; }

STDMETHODIMP BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                           LPRECT position, LPRECT clip,
                                           LPOLEINPLACEFRAMEINFO frameInfo) {
    // The frame is this same object, so it takes its own reference for the caller to release.
    if (frame != nullptr) {
        *frame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
    }
    if (document != nullptr) *document = nullptr;
    RECT client;
    // Position and clip both cover the viewer's whole client area, so the control fills the
    // window.
    GetClientRect(window, &client);
    if (position != nullptr) *position = client;
    if (clip != nullptr) *clip = client;
    if (frameInfo != nullptr) {
        frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = window;
        frameInfo->haccel = nullptr;
        frameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

STDMETHODIMP BrowserSite::Scroll(SIZE) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::OnUIDeactivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::OnInPlaceDeactivate() { return S_OK; }
STDMETHODIMP BrowserSite::DiscardUndoState() { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::DeactivateAndUndo() { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::OnPosRectChange(LPCRECT) { return S_OK; }

STDMETHODIMP BrowserSite::GetBorder(LPRECT) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::RequestBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::SetBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return E_NOTIMPL; }

STDMETHODIMP BrowserSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::SetMenu(HMENU, HOLEMENU, HWND) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::RemoveMenus(HMENU) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP BrowserSite::EnableModeless(BOOL) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::TranslateAccelerator(LPMSG, WORD) { return S_OK; }

STDMETHODIMP BrowserSite::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP BrowserSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
    // Every requested name gets DISPID_UNKNOWN, so callers find no named members on the site.
    if (ids != nullptr)
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}
STDMETHODIMP BrowserSite::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                 EXCEPINFO*, UINT*) {
    // The page is the archive's text: shown, never run. The control asks its host what it
    // may do with a page; anything that would execute or fetch from elsewhere stays off.
    if (member == DISPID_AMBIENT_DLCONTROL && result != nullptr) {
        // The flags go back as one 32-bit integer variant. DLCTL_DLIMAGES still allows pictures,
        // and DLCTL_SILENT keeps the control from showing its own message boxes.
        result->vt = VT_I4;
        result->lVal = DLCTL_DLIMAGES | DLCTL_NO_SCRIPTS | DLCTL_NO_JAVA | DLCTL_NO_RUNACTIVEXCTLS |
                       DLCTL_NO_DLACTIVEXCTLS | DLCTL_NO_FRAMEDOWNLOAD | DLCTL_NO_BEHAVIORS |
                       DLCTL_NO_CLIENTPULL | DLCTL_SILENT;
        return S_OK;
    }
    // Any other ambient property is reported as absent, which leaves the control on its defaults.
    return DISP_E_MEMBERNOTFOUND;
}
