#pragma once
// Listens to the hosted browser's navigation events while a page is being loaded, so that
// the wait for the browser's document can end as soon as the browser has said that no
// document will come: where the control exists but its HTML engine does not (Wine
// without one, for example), the navigation fails at once and nothing later changes that.
#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>

class NavigationWatch : public IDispatch {
public:
    // Reference count 1; the last Release deletes the watch.
    NavigationWatch();
    ~NavigationWatch() {}

    // Connects to the browser's event source; false when the browser offers none (the
    // wait then relies on the ready state and the time limit alone).
    bool Attach(IWebBrowser2* browser);
    // Disconnects; safe to call when not attached.
    void Detach();

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                               DISPID* ids) override;
    // Records navigation errors (and cancels the browser's own error page) and completed
    // documents; every other event is ignored.
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    ULONG refCount;
    IConnectionPoint* source;  // held while attached
    DWORD cookie;
    bool navigationFailed;   // the browser reported that a navigation failed
    bool documentCompleted;  // the browser reported a finished document
};
