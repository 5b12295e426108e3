// Message texts: the compiled-in table against the resource script, the rotating
// slots, and translation keys and lookups on decoded tables given in memory.
#include "foundation/message_table.hpp"
#include "foundation/message_text.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Installs a decoded table (lines separated by form feeds) for one test.
class TableScope {
public:
    // The copy gets a NUL appended while size stays the decoded length, so lookups see exactly the
    // given lines; the destructor clears the global table so later tests see none.
    explicit TableScope(const std::string& decoded) : bytes_(decoded) {
        bytes_.push_back('\0');
        messageTable.text = &bytes_[0];
        messageTable.size = static_cast<int32_t>(decoded.size());
    }
    ~TableScope() {
        messageTable.text = nullptr;
        messageTable.size = 0;
    }

private:
    std::string bytes_;
};

// The key is eight characters plus the terminating NUL.
std::string Key(const char* text, const char* context, char category) {
    char key[9];
    TranslationKey(text, context, category, key);
    return key;
}

// Every table built in these tests starts with this marker line, followed by a form feed and the
// entries.
const std::string marker =
    "**"
    "*messages***";

}  // namespace

TEST(MessageText, BuiltInTextsWithoutTable) {
    // With no table installed, MessageText returns the compiled-in English text.
    EXPECT_STREQ(MessageText(MsgClose), "Close");
    EXPECT_STREQ(MessageText(MsgExtracting), "Extracting %s");
    EXPECT_STREQ(MessageText(MsgFileHeaderCorrupt), "The file \"%s\" header is corrupt");
    // The second line differs between the window and the console front ends.
    EXPECT_EQ(std::string(MessageText(MsgErrorsEncountered))
                  .rfind("Errors encountered while performing the operation\n", 0),
              0u);
    EXPECT_STREQ(MessageText(MsgDefaultTextLast),
                 "created automatically before extraction.</lI></ul>");
}

TEST(MessageText, ConsoleTextsReplaceOnlyWindowMindedOnes) {
    // Each console replacement must differ from its window text, contain no "indow", and fit in
    // 255 characters.
    for (uint32_t i = 0; i < consoleMessageCount; i++) {
        const char* window = BuiltInMessage(consoleMessages[i].id);
        ASSERT_NE(window, nullptr) << consoleMessages[i].id;
        EXPECT_STRNE(window, consoleMessages[i].text);
        EXPECT_EQ(std::string(consoleMessages[i].text).find("indow"), std::string::npos)
            << consoleMessages[i].text;
        EXPECT_LE(std::string(consoleMessages[i].text).size(), 255u);
    }
    // Every built-in id from 100 to 159 is copied in its console form; ids with no text and the
    // start dialog's default text are skipped.
    for (uint32_t id = 100; id < 160; id++) {
        const char* text = BuiltInMessage(id);
        if (text == nullptr || (id >= MsgDefaultTextFirst && id <= MsgDefaultTextLast))
            continue;  // the default text belongs to the start dialog only
        char console[MessageSlotSize];
        CopyBuiltInMessage(id, console, sizeof(console), true);
        EXPECT_EQ(std::string(console).find("indow"), std::string::npos) << id << ": " << console;
    }
}

TEST(MessageText, MissingIdsAreEmpty) {
    // These ids, 0 and the largest value have no built-in text and yield an empty string, not a
    // null pointer.
    for (uint32_t id : {122u, 516u, 835u, 996u, 1030u, 1110u, 1135u, 1136u, 1137u, 0u, 0xFFFFFFFFu})
        EXPECT_STREQ(MessageText(id), "") << id;
}

TEST(MessageText, NinthCallReusesTheFirstSlot) {
    // The first pointer survives seven more calls, and the ninth call returns that same slot with
    // its own text written over it.
    const char* first = MessageText(MsgClose);
    EXPECT_STREQ(first, "Close");
    for (int i = 0; i < 7; i++) MessageText(MsgError);
    EXPECT_STREQ(first, "Close");  // still valid after seven more calls
    const char* ninth = MessageText(MsgBytes);
    EXPECT_EQ(ninth, first);
    EXPECT_STREQ(first, "bytes");
}

TEST(MessageText, KnownKeys) {
    struct Case {
        const char* text;
        const char* context;
        char category;
        const char* key;
    } cases[] = {
        {"Close", nullptr, 's', "28968711"}, {"Install", "STARTDLG", '$', "077e53df"},
        {"LTR", "LTR", '$', "50a17ae8"},     {"", "STARTDLG", '$', "3478d231"},
        {"", nullptr, 's', "1b0ecf0b"},
    };
    // Keys depend on text, context and category together: the empty text gets one key with
    // STARTDLG and '$' and another with no context and 's'.
    for (const Case& c : cases) EXPECT_EQ(Key(c.text, c.context, c.category), c.key) << c.text;
}

TEST(MessageText, TranslatedFromTable) {
    // Only Close has an entry, so Error falls back to its built-in text.
    TableScope table(marker + "\f28968711=\"Schliessen\"\f");
    EXPECT_STREQ(MessageText(MsgClose), "Schliessen");
    EXPECT_STREQ(MessageText(MsgError), "Error");
}

TEST(MessageText, TranslateLookups) {
    struct Case {
        const char* name;
        std::string table;
        const char* source;
        const char* context;
        char category;
        const char* expected;
    } cases[] = {
        {"upper-case key never matches", marker + "\f077E53DF=\"x\"", "Install", "STARTDLG", '$',
         "Install"},
        {"dialog text with context", marker + "\f\f\f077e53df=\"Installieren\"\f", "Install",
         "STARTDLG", '$', "Installieren"},
        {"last line without separator", marker + "\f28968711=\"Zu\"", "Close", nullptr, 's', "Zu"},
        {"cut at the last quote", marker + "\f28968711=\"say \"hi\" now\" trailing", "Close",
         nullptr, 's', "say \"hi\" now"},
        {"no closing quote runs to the line end", marker + "\f28968711=\"open\fnext", "Close",
         nullptr, 's', "open"},
        {"key not at line start", marker + "\f x28968711=\"no\"", "Close", nullptr, 's', "Close"},
        {"missing equals sign", marker + "\f28968711:\"no\"", "Close", nullptr, 's', "Close"},
        {"missing quote", marker + "\f28968711=no", "Close", nullptr, 's', "Close"},
        {"first entry wins", marker + "\f28968711=\"one\"\f28968711=\"two\"", "Close", nullptr, 's',
         "one"},
        {"truncated key at the end", marker + "\f2896871", "Close", nullptr, 's', "Close"},
        {"empty translation", marker + "\f28968711=\"\"", "Close", nullptr, 's', ""},
    };
    // A new TableScope per case installs that case's table and removes it at the end of the
    // iteration; a key must start its line and be followed by '=' and a quote, the value ends at
    // the last quote on the line or at the line end, the first match wins, and an empty value is a
    // valid translation.
    for (const Case& c : cases) {
        TableScope table(c.table);
        char out[256];
        Translate(c.source, out, sizeof(out), c.context, c.category);
        EXPECT_STREQ(out, c.expected) << c.name;
    }
}

TEST(MessageText, TranslationsMustKeepTheFormat) {
    struct Case {
        const char* translation;
        const char* expected;
    } cases[] = {
        {"Entpacke %s", "Entpacke %s"},   {"%s wird entpackt (100%%)", "%s wird entpackt (100%%)"},
        {"Entpacke", "Extracting %s"},    {"Entpacke %s %s", "Extracting %s"},
        {"Entpacke %n", "Extracting %s"}, {"Entpacke %d", "Extracting %s"},
        {"Entpacke %", "Extracting %s"},
    };
    // A translation is used only if its conversions match the original's single %s, with %%
    // allowed as text; a missing or extra %s, %n, %d or a lone % brings back the built-in text.
    for (const Case& c : cases) {
        TableScope table(marker + "\f" + Key("Extracting %s", nullptr, 's') + "=\"" +
                         c.translation + "\"");
        EXPECT_STREQ(MessageText(MsgExtracting), c.expected) << c.translation;
    }
}

TEST(MessageText, EmptyTextEntryGivesEveryMissingIdThatText) {
    // The entry keyed by the empty text (no context, 's') is used for ids with no built-in text,
    // while Close keeps its own text.
    TableScope table(marker + "\f1b0ecf0b=\"(none)\"");
    EXPECT_STREQ(MessageText(MsgSeekError), "(none)");
    EXPECT_STREQ(MessageText(MsgServiceDataCrc), "(none)");
    EXPECT_STREQ(MessageText(MsgClose), "Close");
}

TEST(MessageText, TranslateInPlaceAndCut) {
    TableScope table(marker + "\f28968711=\"" + std::string(400, 'x') + "\"");
    // Source and output may be the same buffer; the 400-character translation is cut to fit,
    // leaving 255 characters and the NUL in 256 bytes.
    char buffer[256] = "Close";
    Translate(buffer, buffer, sizeof(buffer), nullptr, 's');
    EXPECT_EQ(std::string(buffer), std::string(255, 'x'));

    char small[4] = "abc";
    // With 4 bytes only three characters and the NUL fit.
    Translate("Close", small, sizeof(small), nullptr, 's');
    EXPECT_STREQ(small, "xxx");
}

TEST(MessageText, SizeBoundsTheWalkEvenWithoutTerminator) {
    // The recorded size ends the walk before the unterminated bytes after it.
    std::string bytes = marker + "\f28968711=\"A\"";
    std::string withTail = bytes + "\f28968711=\"B\"";
    messageTable.text = &withTail[0];
    // The size covers the marker and the form feed after it, so the entries that follow in the
    // string are never read and Close stays untranslated.
    messageTable.size = static_cast<int32_t>(marker.size() + 1);  // only the marker line
    char out[16];
    Translate("Close", out, sizeof(out), nullptr, 's');
    // No TableScope is used here, so the global table is cleared by hand.
    messageTable.text = nullptr;
    messageTable.size = 0;
    EXPECT_STREQ(out, "Close");
}

TEST(MessageText, ResourceScriptMatchesCompiledTable) {
    std::string here = __FILE__;
    // The repository root is the part of this file's path before tests/unit/, and the script is
    // read from src/resources under it.
    std::string root = here.substr(0, here.rfind("tests/unit/"));
    std::ifstream rc(root + "src/resources/strings.rc");
    ASSERT_TRUE(rc.good());
    std::map<uint32_t, std::string> fromScript;
    std::string line;
    while (std::getline(rc, line)) {
        size_t comma = line.find(", \"");
        // Only lines indented by four spaces that contain a comma followed by a quote are entries;
        // the id is the number between the indent and that comma, and the text runs to the last
        // quote on the line.
        if (comma == std::string::npos || line.compare(0, 4, "    ") != 0) continue;
        uint32_t id = static_cast<uint32_t>(std::stoul(line.substr(4, comma - 4)));
        std::string raw = line.substr(comma + 3, line.rfind('"') - comma - 3);
        std::string text;
        // Undoes the script's escaping: a doubled quote becomes one quote and backslash-n a
        // newline, while every other character is copied unchanged.
        for (size_t i = 0; i < raw.size(); i++) {
            if (raw[i] == '"' && i + 1 < raw.size() && raw[i + 1] == '"') {
                text += '"';
                i++;
            } else if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
                text += '\n';
                i++;
            } else {
                text += raw[i];
            }
        }
        fromScript[id] = text;
    }
    // Equal counts together with the per-id checks below mean the script and the compiled table
    // hold the same ids, each with the same text of at most 255 characters.
    ASSERT_EQ(fromScript.size(), builtInMessageCount);
    for (uint32_t i = 0; i < builtInMessageCount; i++) {
        ASSERT_EQ(fromScript.count(builtInMessages[i].id), 1u) << builtInMessages[i].id;
        EXPECT_EQ(fromScript[builtInMessages[i].id], builtInMessages[i].text);
        EXPECT_LE(fromScript[builtInMessages[i].id].size(), 255u);
    }
}
