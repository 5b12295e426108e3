// Text rules of the text viewer: telling HTML from plain text, rendering plain text as a
// page, and the plain rendering of a page for the dialog's own text box.
#include "frontend/html_text.hpp"

#include "foundation/memory.hpp"
#include "foundation/strings.hpp"

namespace {

const char kStyleBlock[] = "<style>body{font-family:\"Arial\";font-size:12;}</style>";
const char kCharsetHead[] = "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=";
const char kCharsetTail[] = "utf-8\"></head>";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when text begins with tag (lower case), compared without regard to case. Stops at
// the text's terminator, so it never reads past it.
bool StartsWithTag(const char* text, const char* tag) {
    for (; *tag != 0; ++text, ++tag)
        if (*text == 0 || LowerAscii(*text) != *tag) return false;
    return true;
}

// Appends into a bounded buffer; the writer stops at the last byte and keeps the text
// terminated, so a page that does not fit is cut rather than overrun.
class BoundedWriter {
public:
    BoundedWriter(char* out, size_t size) : out_(out), size_(size), length_(0) {
        if (size_ > 0) out_[0] = 0;
    }
    void Put(char c) {
        if (length_ + 1 >= size_) return;
        out_[length_++] = c;
        out_[length_] = 0;
    }
    void Put(const char* text) {
        while (*text != 0) Put(*text++);
    }
    size_t Length() const { return length_; }
    bool EndsWithBlank() const { return length_ > 0 && out_[length_ - 1] == ' '; }

private:
    char* out_;
    size_t size_;
    size_t length_;
};

// The number of CR LF pairs in a row at p.
size_t LineBreakRun(const char* p) {
    size_t pairs = 0;
    while (p[0] == '\r' && p[1] == '\n') {
        ++pairs;
        p += 2;
    }
    return pairs;
}

// Position after the tag that starts at p ('<'), following the rules of the plain
// rendering; what it adds to the output goes into writer.
const char* SkipTag(const char* p, BoundedWriter& writer) {
    if (StartsWithTag(p, "</p>")) {
        writer.Put("\r\n\r\n");
        return p + 4;
    }
    if (StartsWithTag(p, "<br>")) {
        writer.Put("\r\n");
        return p + 4;
    }
    if (StartsWithTag(p, "<style>")) {
        for (p += 7; *p != 0; ++p)
            if (StartsWithTag(p, "</style>")) return p + 8;
        return p;
    }
    while (*p != 0 && *p != '>') ++p;
    return *p == '>' ? p + 1 : p;
}

// The position after an entity at p ('&'): a ';' within the 20 characters from the '&'
// ends it. Null when there is none, so the '&' is an ordinary character.
const char* EntityEnd(const char* p) {
    for (size_t i = 1; i < 20 && p[i] != 0; ++i)
        if (p[i] == ';') return p + i + 1;
    return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool IsHtml(const char* text) {
    for (const char* p = text; *p != 0; ++p) {
        if (p[0] != '<' || p[1] != '/') continue;
        for (size_t i = 2; i < 20 && p[i] != 0; ++i)
            if (p[i] == '>') return true;
    }
    return false;
}

void PlainToHtml(char* buffer, size_t bufferSize) {
    if (bufferSize == 0) return;
    char* temp = static_cast<char*>(MemAlloc(bufferSize));
    if (temp == nullptr) return;
    BoundedWriter writer(temp, bufferSize);
    writer.Put(kStyleBlock);
    const char* p = buffer;
    while (*p != 0) {
        size_t pairs = LineBreakRun(p);
        if (pairs >= 2) {
            for (size_t i = 1; i < pairs; ++i) writer.Put("<br>");
            p += pairs * 2;
            continue;
        }
        if (*p == ' ' && p > buffer && p[-1] == ' ')
            writer.Put("&nbsp;");
        else
            writer.Put(*p);
        ++p;
    }
    MemCopy(buffer, temp, writer.Length() + 1);
    MemFree(temp);
}

size_t HtmlToPlain(const char* text, char* out, size_t outSize) {
    BoundedWriter writer(out, outSize);
    bool html = IsHtml(text);
    const char* p = text;
    while (*p != 0) {
        if (*p == '<') {
            p = SkipTag(p, writer);
            continue;
        }
        if (html && (*p == '\r' || *p == '\n')) {
            if (writer.Length() > 0 && !writer.EndsWithBlank()) writer.Put(' ');
            ++p;
            continue;
        }
        if (html && *p == '&') {
            const char* end = EntityEnd(p);
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        if (*p == ' ' && writer.EndsWithBlank()) {
            ++p;
            continue;
        }
        writer.Put(*p++);
    }
    return writer.Length();
}

size_t BuildPageText(const char* text, bool declareUtf8, char* out, size_t outSize,
                     long* charsetAt) {
    BoundedWriter writer(out, outSize);
    if (charsetAt != nullptr) *charsetAt = -1;
    writer.Put("<html>");
    if (declareUtf8) {
        writer.Put(kCharsetHead);
        if (charsetAt != nullptr && writer.Length() + sizeof(kCharsetTail) <= outSize)
            *charsetAt = static_cast<long>(writer.Length());
        writer.Put(kCharsetTail);
    }
    const char* start = text;
    while (IsBlank(*start)) ++start;
    if (StartsWithTag(start, "<html>")) {
        writer.Put(start + 6);
    } else {
        writer.Put(text);
        writer.Put("</html>");
    }
    if (!IsHtml(text)) {
        PlainToHtml(out, outSize);
        // The style block now comes first: the declaration moved with the text.
        if (charsetAt != nullptr && *charsetAt >= 0)
            *charsetAt += static_cast<long>(sizeof(kStyleBlock) - 1);
    }
    return StrLen(out);
}
