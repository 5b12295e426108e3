#pragma once
// Loading a page built from a text into the hosted browser control.
#include <windows.h>
#include <exdisp.h>

// Navigates the browser to an empty document, builds the page of text (UTF-8 with a
// byte-order mark where the system can convert, else ANSI with an unknown character set)
// and loads it. false when any step fails, so that the caller shows plain text.
bool LoadPageText(IWebBrowser2* browser, const char* text);

// Waits up to 10 seconds for the browser's document, dispatching waiting window messages,
// then loads the stream into it. true when the document took the page.
bool LoadPage(IWebBrowser2* browser, IStream* stream);
