#pragma once
// Loading a page built from a text into the hosted browser control.
#include <windows.h>
#include <exdisp.h>

class NavigationWatch;

enum class PageLoad {
    Shown,       // the browser's document took the page
    Failed,      // this page was not shown (no memory, no document within the time limit, ...)
    CannotLoad,  // the browser has said that it cannot load a page at all
};

// Navigates the browser to an empty document, builds the page of text (UTF-8 with a
// byte-order mark where the system can convert, else ANSI with an unknown character set)
// and loads it. Anything but Shown means the caller shows plain text.
PageLoad LoadPageText(IWebBrowser2* browser, const char* text);

// Waits for the browser's document, dispatching waiting window messages, then loads the
// stream into it. The wait ends after 10 seconds, or at once when the browser has
// finished navigating without a document (reported through watch, which may be null, or
// by its ready state).
PageLoad LoadPage(IWebBrowser2* browser, IStream* stream, const NavigationWatch* watch);
