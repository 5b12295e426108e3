// The text viewer's text rules: which texts are HTML, plain text as a page, the plain
// rendering of a page, and the page the browser loads.
#include "frontend/html_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/memory.hpp"
#include "foundation/message_table.hpp"

namespace {

const std::string kStyle = "<style>body{font-family:\"Arial\";font-size:12;}</style>";

std::string ToHtml(const std::string& text) {
    std::vector<char> buffer(PageBufferSize(text.size()), '\0');
    std::copy(text.begin(), text.end(), buffer.begin());
    PlainToHtml(buffer.data(), buffer.size());
    return buffer.data();
}

std::string ToPlain(const std::string& text) {
    std::vector<char> out(text.size() + 1, 'x');
    size_t length = HtmlToPlain(text.c_str(), out.data(), out.size());
    EXPECT_EQ(length, std::string(out.data()).size());
    return out.data();
}

std::string Page(const std::string& text, bool utf8, long* charsetAt = nullptr) {
    std::vector<char> out(PageBufferSize(text.size()), '\0');
    size_t length = BuildPageText(text.c_str(), utf8, out.data(), out.size(), charsetAt);
    EXPECT_EQ(length, std::string(out.data()).size());
    return out.data();
}

// The start dialog's default text: the pieces 150 to 155, each after a blank.
std::string DefaultText() {
    std::string text;
    for (uint32_t id = 150; id <= 155; ++id) text += std::string(" ") + BuiltInMessage(id);
    return text;
}

struct HtmlCase {
    const char* text;
    bool html;
};

TEST(IsHtml, ClosingTagWithItsEndWithinTwentyCharacters) {
    const HtmlCase cases[] = {
        {"plain text", false},
        {"<b>bold</b>", true},
        {"</>", true},
        {"a </", false},   // ends before any '>'
        {"< /b>", false},  // '/' must follow '<' at once
        {"<b>open tags only<br>", false},
        {"</abcdefghijklmnopq>", true},    // '>' is the twentieth character
        {"</abcdefghijklmnopqr>", false},  // '>' is the twenty-first
        {"x </p", false},
        {"", false},
    };
    for (const HtmlCase& c : cases) EXPECT_EQ(IsHtml(c.text), c.html) << c.text;
}

TEST(IsHtml, TheDefaultTextCountsAsHtml) { EXPECT_TRUE(IsHtml(DefaultText().c_str())); }

struct ConversionCase {
    const char* input;
    const char* expected;
};

TEST(PlainToHtml, LineBreakRunsAndBlankRuns) {
    const ConversionCase cases[] = {
        {"one\r\ntwo", "one\r\ntwo"},      // a single break is kept
        {"one\r\n\r\ntwo", "one<br>two"},  // n pairs give n - 1 "<br>"
        {"one\r\n\r\n\r\n\r\ntwo", "one<br><br><br>two"},
        {"a  b", "a &nbsp;b"},  // the first blank of a run stays
        {"a    b", "a &nbsp;&nbsp;&nbsp;b"},
        {"a < b & c", "a < b & c"},  // nothing is escaped
        {"", ""},
    };
    for (const ConversionCase& c : cases)
        EXPECT_EQ(ToHtml(c.input), kStyle + c.expected) << c.input;
}

TEST(PlainToHtml, CutsInsteadOfOverrunningASmallBuffer) {
    std::vector<char> buffer(40, '\0');
    std::string text = "a          b";
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer.push_back('#');  // guard byte past the given size
    PlainToHtml(buffer.data(), 40);
    EXPECT_EQ(std::string(buffer.data()).size(), 39u);
    EXPECT_EQ(buffer[40], '#');
}

TEST(PlainToHtml, LeavesTheTextUnchangedWithoutMemory) {
    std::vector<char> buffer(PageBufferSize(4), '\0');
    std::string text = "a  b";
    std::copy(text.begin(), text.end(), buffer.begin());
    MemFailNthAllocation(1);
    PlainToHtml(buffer.data(), buffer.size());
    MemFailNthAllocation(0);
    EXPECT_EQ(std::string(buffer.data()), text);
}

TEST(HtmlToPlain, HtmlMode) {
    const ConversionCase cases[] = {
        {"<p>One</p><p>Two</p>", "One\r\n\r\nTwo\r\n\r\n"},
        {"a<br>b</b>", "a\r\nb"},
        {"a<BR>b</B>", "a\r\nb"},
        {"line\r\nnext</b>", "line next"},  // line breaks become one blank
        {"\r\nstart</b>", "start"},         // none at the start of the output
        {"a \r\n b</b>", "a b"},            // blanks collapse
        {"x&nbsp;y&amp;z</b>", "xyz"},      // entities are dropped
        {"fish & chips; </b>", "fish "},    // ';' within 20 characters
        {"a & no semicolon here at all</b>", "a & no semicolon here at all"},
        {"<style>body{x}</style>text</b>", "text"},
        {"<STYLE>never closed</b>", ""},
        {"<b>unclosed tag", "unclosed tag"},
        {"tail <i", "tail "},
    };
    for (const ConversionCase& c : cases) EXPECT_EQ(ToPlain(c.input), c.expected) << c.input;
}

TEST(HtmlToPlain, PlainModeKeepsLineBreaksAndEntities) {
    EXPECT_EQ(ToPlain("a\r\nb &amp; c"), "a\r\nb &amp; c");
    EXPECT_EQ(ToPlain("a   b"), "a b");
}

TEST(HtmlToPlain, FallbackOfAPlainTextThroughPlainToHtml) {
    // A plain text reaches the text box through PlainToHtml and then HtmlToPlain: single
    // breaks become blanks, runs of breaks line breaks, runs of blanks one blank.
    std::string plain = ToPlain(ToHtml("First line\r\nsame paragraph\r\n\r\nNext   paragraph"));
    EXPECT_EQ(plain, "First line same paragraph\r\nNext paragraph");
}

TEST(HtmlToPlain, TheDefaultText) {
    std::string plain = ToPlain(DefaultText());
    EXPECT_EQ(plain,
              " Press Install button to start extraction.\r\n\r\n Use Browse button to select the "
              "destination "
              "folder from the folders tree. It can be also entered manually.\r\n\r\n If the "
              "destination folder "
              "does not exist, it will be created automatically before extraction.");
}

TEST(HtmlToPlain, NeverWritesPastTheOutput) {
    char out[8];
    std::fill(out, out + 8, '#');
    HtmlToPlain("a long plain text", out, 6);
    EXPECT_STREQ(out, "a lon");
    EXPECT_EQ(out[6], '#');
}

TEST(BuildPageText, PlainTextUnderTheStyleBlock) {
    EXPECT_EQ(Page("a  b\r\n\r\nc", false), kStyle + "<html>a &nbsp;b<br>c</html>");
}

TEST(BuildPageText, DeclaresUtf8AndReportsWhereTheNameStands) {
    long at = 0;
    std::string page = Page("<b>x</b>", true, &at);
    EXPECT_EQ(
        page,
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>"
        "<b>x</b></html>");
    ASSERT_GE(at, 0);
    EXPECT_EQ(page.substr(static_cast<size_t>(at), 5), "utf-8");

    page = Page("plain", true, &at);
    ASSERT_GE(at, 0);
    EXPECT_EQ(page.substr(0, kStyle.size()), kStyle);
    EXPECT_EQ(page.substr(static_cast<size_t>(at), 5), "utf-8");

    Page("<b>x</b>", false, &at);
    EXPECT_EQ(at, -1);
}

TEST(BuildPageText, OwnHtmlTagAfterBlanksIsTakenAsItIs) {
    EXPECT_EQ(Page("  \r\n<HTML><body>x</body></HTML>", false), "<html><body>x</body></HTML>");
}

TEST(BuildPageText, DefaultTextKeepsItsLeadingBlank) {
    std::string text = DefaultText();
    EXPECT_EQ(Page(text, false), "<html>" + text + "</html>");
}

TEST(BuildPageText, WorstCaseFitsThePageBuffer) {
    std::string text(1000, ' ');
    std::string page = Page(text, true);
    EXPECT_EQ(page.substr(page.size() - 7), "</html>");
}

}  // namespace
