#pragma once
// The texts of the start dialog and the licence dialog are HTML or plain text. The text
// viewer shows them as a page in the system's browser control; where that is not possible
// it shows a plain rendering in the dialog's own text box. These are the text rules of
// both ways, free of any system call.

#include <cstddef>

// Room a page or a plain-text conversion of a text of `length` bytes is given: every
// character may grow into "&nbsp;", plus the fixed pieces around it.
inline size_t PageBufferSize(size_t length) { return length * 6 + 256; }

// True when the text holds a closing tag: "<" then "/" with a ">" among the next 18
// characters (the third to the twentieth counted from the "<").
bool IsHtml(const char* text);

// Rewrites plain text as HTML in place, under a style block with the font Arial at size
// 12: a run of n >= 2 line breaks (CR LF) becomes n - 1 "<br>", a blank after a blank
// becomes "&nbsp;". Nothing is escaped. buffer holds bufferSize bytes; a result that
// does not fit is cut. The buffer stays unchanged when no memory can be had.
void PlainToHtml(char* buffer, size_t bufferSize);

// The plain rendering of text into out (outSize bytes, always terminated; a result never
// needs more than StrLen(text) + 1 bytes). Tags are dropped ("</p>" gives an empty line,
// "<br>" a line break, a style element disappears), in HTML mode line breaks become
// blanks and entities are dropped, and runs of blanks become one. Returns the length.
size_t HtmlToPlain(const char* text, char* out, size_t outSize);

// The page the browser loads, as ANSI text into out (outSize bytes; PageBufferSize of the
// text's length is always enough): "<html>", the character-set declaration when
// declareUtf8, the text (after its own leading "<html>" tag, or followed by "</html>"),
// and the whole page rewritten by PlainToHtml when the text is not HTML. charsetAt (may
// be null) receives the offset of "utf-8" inside the declaration, or -1 without one.
// Returns the length.
size_t BuildPageText(const char* text, bool declareUtf8, char* out, size_t outSize,
                     long* charsetAt);
