#include "frontend/win32_gui/page_loader.hpp"

#include <ocidl.h>

#include "foundation/memory.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"
#include "frontend/html_text.hpp"
#include "foundation/win32/handles.hpp"
#include "frontend/win32_gui/navigation_watch.hpp"

namespace {

const DWORD kDocumentWaitMs = 10000;
const uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

// Windows 95 before OSR2 cannot convert to UTF-8; its pages stay ANSI.
bool SystemConvertsToUtf8() {
    if (NtMajorVersion() != 0) return true;
    OSVERSIONINFOA version;
    MemFill(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version)) return true;
    return LOWORD(version.dwBuildNumber) >= 1998;
}

// The page as the browser reads it, in movable global memory of exactly its size; null
// when memory is short. A failed conversion leaves the ANSI page with its declared
// character set spoilt ("_tf-8"), so the browser reads it in its default code page.
HGLOBAL MakePageMemory(char* page, size_t length, long charsetAt, bool utf8, SIZE_T* size) {
    if (utf8) {
        int units = MultiByteToWideChar(CP_ACP, 0, page, static_cast<int>(length), nullptr, 0);
        WCHAR* wide =
            units > 0 ? static_cast<WCHAR*>(MemAlloc(static_cast<size_t>(units) * sizeof(WCHAR)))
                      : nullptr;
        if (wide != nullptr &&
            MultiByteToWideChar(CP_ACP, 0, page, static_cast<int>(length), wide, units) == units) {
            int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, units, nullptr, 0, nullptr, nullptr);
            HGLOBAL memory =
                bytes > 0 ? GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes) + 3) : nullptr;
            char* target = memory != nullptr ? static_cast<char*>(GlobalLock(memory)) : nullptr;
            if (target != nullptr) {
                int written = WideCharToMultiByte(CP_UTF8, 0, wide, units, target + 3, bytes,
                                                  nullptr, nullptr);
                MemCopy(target, kByteOrderMark, 3);
                GlobalUnlock(memory);
                if (written == bytes) {
                    MemFree(wide);
                    *size = static_cast<SIZE_T>(bytes) + 3;
                    return memory;
                }
            }
            if (memory != nullptr) GlobalFree(memory);
        }
        MemFree(wide);
        if (charsetAt >= 0) page[charsetAt] = '_';
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, length > 0 ? length : 1);
    char* target = memory != nullptr ? static_cast<char*>(GlobalLock(memory)) : nullptr;
    if (target == nullptr) {
        if (memory != nullptr) GlobalFree(memory);
        return nullptr;
    }
    MemCopy(target, page, length);
    GlobalUnlock(memory);
    *size = length;
    return memory;
}

// true when no document can come any more: the navigation failed, or it finished (by
// event or by a complete ready state) and left no document behind.
bool NavigationFinished(IWebBrowser2* browser, const NavigationWatch* watch) {
    if (watch != nullptr && (watch->navigationFailed || watch->documentCompleted)) return true;
    READYSTATE state = READYSTATE_UNINITIALIZED;
    return SUCCEEDED(browser->get_ReadyState(&state)) && state == READYSTATE_COMPLETE;
}

PageLoad NavigateAndLoad(IWebBrowser2* browser, const char* text, const NavigationWatch* watch) {
    BSTR blank = SysAllocString(L"about:blank");
    if (blank != nullptr) {
        VARIANT empty;
        VariantInit(&empty);
        browser->Navigate(blank, &empty, &empty, &empty, &empty);
        SysFreeString(blank);
    }

    size_t capacity = PageBufferSize(StrLen(text));
    char* page = static_cast<char*>(MemAlloc(capacity));
    if (page == nullptr) return PageLoad::Failed;
    bool utf8 = SystemConvertsToUtf8();
    long charsetAt = -1;
    size_t length = BuildPageText(text, utf8, page, capacity, &charsetAt);
    SIZE_T size = 0;
    HGLOBAL memory = MakePageMemory(page, length, charsetAt, utf8, &size);
    MemFree(page);
    if (memory == nullptr) return PageLoad::Failed;

    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.Receive())) || !stream) {
        GlobalFree(memory);
        return PageLoad::Failed;
    }
    ULARGE_INTEGER streamSize;
    streamSize.QuadPart = size;
    stream->SetSize(streamSize);
    return LoadPage(browser, stream.Get(), watch);
}

}  // namespace

PageLoad LoadPageText(IWebBrowser2* browser, const char* text) {
    // Attached before the navigation: a browser without its engine reports the failure
    // from inside Navigate.
    NavigationWatch* watch = MemNew<NavigationWatch>();
    if (watch != nullptr && !watch->Attach(browser)) {
        watch->Release();
        watch = nullptr;
    }
    PageLoad result = NavigateAndLoad(browser, text, watch);
    if (watch != nullptr) {
        watch->Detach();
        watch->Release();
    }
    return result;
}

PageLoad LoadPage(IWebBrowser2* browser, IStream* stream, const NavigationWatch* watch) {
    DWORD start = GetTickCount();
    ComPtr<IDispatch> document;
    for (;;) {
        // Asked before the document, so that a document that came with the event is taken.
        bool browserFinished = NavigationFinished(browser, watch);
        if (SUCCEEDED(browser->get_Document(document.Receive())) && document) break;
        if (browserFinished) return PageLoad::CannotLoad;
        if (GetTickCount() - start >= kDocumentWaitMs) return PageLoad::Failed;
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            if (GetMessageA(&message, nullptr, 0, 0) > 0) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        } else {
            // Nothing waiting: sleep until a message comes or a little time has passed.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    ComPtr<IPersistStreamInit> persist;
    if (FAILED(document->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid())) || !persist)
        return PageLoad::Failed;
    if (FAILED(persist->InitNew())) return PageLoad::Failed;
    return SUCCEEDED(persist->Load(stream)) ? PageLoad::Shown : PageLoad::Failed;
}
