/*
 * Implements an event sink for the browser's DWebBrowserEvents2 events. Attach finds the browser's
 * connection point and advises this object as its IDispatch, keeping the point and cookie until
 * Detach unadvises and releases them. The browser then calls Invoke for each event, and only a
 * navigation error or a completed document sets one of the two flags that the page loader polls.
 * Lifetime follows COM reference counting from 1, and the last Release deletes the object through
 * MemDelete.
 */
#include "frontend/win32_gui/navigation_watch.hpp"

#include <exdispid.h>

#include "foundation/memory.hpp"
#include "foundation/win32/handles.hpp"

NavigationWatch::NavigationWatch()
    : refCount(1), source(nullptr), cookie(0), navigationFailed(false), documentCompleted(false) {}

bool NavigationWatch::Attach(IWebBrowser2* browser) {
    ComPtr<IConnectionPointContainer> container;
    if (FAILED(browser->QueryInterface(IID_IConnectionPointContainer, container.ReceiveVoid())) ||
        !container)
        return false;
    IConnectionPoint* point = nullptr;
    if (FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) || point == nullptr)
        return false;
    // On failure the point is released here, because nothing will later unadvise or release it.
    if (FAILED(point->Advise(static_cast<IDispatch*>(this), &cookie))) {
        point->Release();
        return false;
    }
    // source keeps the reference that FindConnectionPoint returned, and Detach gives it back.
    source = point;
    return true;
}

void NavigationWatch::Detach() {
    if (source == nullptr) return;
    // source is cleared before Unadvise, so a repeated Detach finds nothing to undo.
    IConnectionPoint* point = source;
    source = nullptr;
    point->Unadvise(cookie);
    point->Release();
}

STDMETHODIMP NavigationWatch::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    // DWebBrowserEvents2 is a dispinterface, so the same IDispatch pointer answers all three
    // identifiers.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) NavigationWatch::AddRef() { return ++refCount; }

STDMETHODIMP_(ULONG) NavigationWatch::Release() {
    // A count still above zero is returned; reaching zero deletes the object and returns 0.
    if (--refCount != 0) return refCount;
    MemDelete(this);
    return 0;
}

STDMETHODIMP NavigationWatch::GetTypeInfoCount(UINT* count) {
    if (count != nullptr) *count = 0;
    return S_OK;
}
STDMETHODIMP NavigationWatch::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
// No names are known, so every requested slot is set to DISPID_UNKNOWN.
STDMETHODIMP NavigationWatch::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
    if (ids != nullptr)
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP NavigationWatch::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                     VARIANT*, EXCEPINFO*, UINT*) {
    // Both flags only ever become true and are never reset, so they describe everything seen since
    // Attach.
    if (member == DISPID_NAVIGATEERROR) {
        navigationFailed = true;
        // The last argument, first in the array, is the Cancel flag: the browser's own
        // error page would only be one more page that cannot load, or a page in place of
        // the text.
        if (parameters != nullptr && parameters->cArgs >= 1 && parameters->rgvarg != nullptr) {
            VARIANT& cancel = parameters->rgvarg[0];
            if (cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal != nullptr)
                *cancel.pboolVal = VARIANT_TRUE;
        }
    } else if (member == DISPID_DOCUMENTCOMPLETE) {
        documentCompleted = true;
    }
    return S_OK;
}
