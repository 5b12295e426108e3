// Translation tables in the packer: the template covers every text of the module (the
// message table and the dialog templates of the resource script), a checked table reports
// its author's mistakes, and a self-extractor finds the table the packer put in it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "foundation/console_texts.hpp"
#include "foundation/message_table.hpp"
#include "foundation/message_table_loader.hpp"
#include "foundation/message_text.hpp"
#include "quzpack/pack_error.hpp"
#include "quzpack/sfx_builder.hpp"
#include "quzpack/shipped_translations.hpp"
#include "quzpack/translation_table.hpp"
#include "packer_test_support.hpp"

namespace {

std::string Key(const std::string& text, const char* context, char category) {
    char key[9];
    TranslationKey(text.c_str(), context, category, key);
    return key;
}

// Every caption and control text of the resource script, with its dialog's name.
std::vector<std::pair<std::string, std::string>> ResourceDialogTexts() {
    std::string here = __FILE__;
    std::ifstream rc(here.substr(0, here.rfind("tests/unit/")) + "src/resources/dialogs.rc");
    EXPECT_TRUE(rc.good());
    std::vector<std::pair<std::string, std::string>> texts;
    std::string line, dialog;
    while (std::getline(rc, line)) {
        if (line.find(" DIALOGEX ") != std::string::npos) dialog = line.substr(0, line.find(' '));
        size_t open = line.find('"');
        if (dialog.empty() || open == std::string::npos || line.compare(0, 4, "FONT") == 0)
            continue;
        std::string text;
        size_t i = open + 1;
        for (; i < line.size(); ++i) {
            if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"')
                text += line[i++];
            else if (line[i] == '"')
                break;
            else
                text += line[i];
        }
        if (!text.empty()) texts.emplace_back(dialog, text);
    }
    return texts;
}

// The string literals of a source file that hold a word (three letters in a row), with
// their line numbers; #include lines are skipped.
std::vector<std::pair<int, std::string>> WordyLiterals(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::pair<int, std::string>> found;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.compare(0, 8, "#include") == 0) continue;
        for (size_t open = line.find('"'); open != std::string::npos;
             open = line.find('"', open + 1)) {
            if (open > 0 && line[open - 1] == '\\') continue;  // an escaped quote in a comment
            std::string text;
            size_t i = open + 1;
            for (; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) text += line[i++];
                text += line[i];
            }
            if (i >= line.size()) break;
            int run = 0;
            bool wordy = false;
            for (char c : text) {
                run = ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? run + 1 : 0;
                wordy = wordy || run >= 3;
            }
            if (wordy) found.emplace_back(number, text);
            open = i;
        }
    }
    return found;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

}  // namespace

TEST(TranslationTemplate, HasAKeyForEveryTextWithItsSourceAbove) {
    const std::string table = TranslationTemplate();
    auto expectEntry = [&](const std::string& text, const char* context, char category) {
        const std::string key = Key(text, context, category);
        size_t at = table.find("\n" + key + "=\"");
        ASSERT_NE(at, std::string::npos) << (context ? context : "") << " " << text;
        size_t lineStart = table.rfind('\n', at - 1);
        const std::string comment = table.substr(lineStart + 1, at - lineStart - 1);
        EXPECT_EQ(comment[0], '#') << key;
        if (!text.empty())
            EXPECT_NE(comment.find("\"" + EscapeTableText(text) + "\""), std::string::npos)
                << comment;
    };
    for (uint32_t i = 0; i < builtInMessageCount; ++i)
        expectEntry(builtInMessages[i].text, nullptr, 's');
    for (uint32_t i = 0; i < consoleMessageCount; ++i)
        expectEntry(consoleMessages[i].text, nullptr, 's');
    for (uint32_t i = 0; i < ConsoleTextCount; ++i) expectEntry(consoleTexts[i], nullptr, 'c');
    expectEntry("", nullptr, 's');
    const auto dialogTexts = ResourceDialogTexts();
    EXPECT_GE(dialogTexts.size(), 34u);
    std::set<std::string> dialogs;
    for (const auto& entry : dialogTexts) {
        expectEntry(entry.second, entry.first.c_str(), '$');
        dialogs.insert(entry.first);
    }
    EXPECT_EQ(dialogs.size(), 6u);
    for (const std::string& dialog : dialogs) expectEntry("", dialog.c_str(), '$');
    expectEntry("LTR", "LTR", '$');
    for (const char* key : {"077e53df", "3478d231", "50a17ae8", "28968711"})
        EXPECT_NE(table.find(std::string("\n") + key + "=\""), std::string::npos) << key;
}

TEST(TranslationTemplate, PassesTheCheckAndChangesNothing) {
    const std::string table = TranslationTemplate();
    const TableCheck check = CheckTranslationTable(table);
    EXPECT_TRUE(check.warnings.empty()) << Joined(check.warnings);
    EXPECT_TRUE(check.errors.empty()) << Joined(check.errors);

    std::string decoded = TableBytes(table);
    decoded.push_back('\0');
    messageTable.size = DecodeMessageTable(&decoded[0], static_cast<int32_t>(decoded.size() - 1));
    messageTable.text = &decoded[0];
    for (const TranslationSlot& slot : ModuleTranslationSlots()) {
        char out[1024];
        Translate(slot.source.c_str(), out, sizeof out,
                  slot.context.empty() ? nullptr : slot.context.c_str(), slot.category);
        const std::string expected =
            slot.source.empty() && slot.category == '$' ? "100*100" : slot.source;
        EXPECT_EQ(std::string(out), expected) << slot.key;
    }
    messageTable.text = nullptr;
    messageTable.size = 0;
}

// The Linux console shows no word of its own that a table cannot reach: its texts go
// through ConsoleText, and this fails for a new literal that does not. Left out: the
// complaint about a command line, whose reason comes from the option parser in English.
TEST(TranslationTemplate, ConsoleFrontEndShowsNoLiteralWords) {
    const std::string here = __FILE__;
    const std::string root = here.substr(0, here.rfind("tests/unit/"));
    const std::set<std::string> technical = {
        "HOME",
        "TERM",
        "NO_COLOR",
        "dumb",  // environment
        "sfx",
        "sfxname",  // the program's name, its variable
        "DRHSA",
        "stored",  // attribute letters, the method's name
        "%s: %s (--help lists the options; -- before arguments meant for the setup)",
    };
    for (const char* file :
         {"src/frontend/posix_console/console_ui.cpp", "src/frontend/posix_console/console_run.cpp",
          "src/frontend/posix_console/main.cpp", "src/frontend/posix_console/module_usage.cpp",
          "src/extraction/entry_listing.cpp"}) {
        for (const auto& literal : WordyLiterals(root + file))
            EXPECT_TRUE(technical.count(literal.second) == 1)
                << file << ":" << literal.first << ": \"" << literal.second
                << "\" is shown without a key; put it in consoleTexts";
    }
}

// A table's console entries reach the console's texts; one that drops a conversion is
// not taken, so the module never reads an argument that was not passed.
TEST(ConsoleTexts, TranslatedThroughTheTable) {
    std::string table = TableMarkerLine() + "\n" +
                        Key(consoleTexts[ConsoleDestination], nullptr, 'c') + "=\"Ziel: \"\n" +
                        Key(consoleTexts[ConsoleTesting], nullptr, 'c') + "=\"Teste\"\n";
    table.push_back('\0');
    messageTable.size = DecodeMessageTable(&table[0], static_cast<int32_t>(table.size() - 1));
    messageTable.text = &table[0];
    EXPECT_STREQ(ConsoleText(ConsoleDestination), "Ziel: ");
    EXPECT_STREQ(ConsoleText(ConsoleTesting), "Testing %s");
    EXPECT_STREQ(ConsoleText(ConsoleNewName), "New name: ");
    messageTable.text = nullptr;
    messageTable.size = 0;
    EXPECT_STREQ(ConsoleText(ConsoleDestination), "Destination: ");
}

TEST(TranslationTableCheck, ReportsMistakes) {
    struct Case {
        std::string line;
        const char* warning;  // part of the one warning expected, or null
        const char* error;    // part of the one error expected, or null
    } cases[] = {
        {"28968711=\"Schliessen\"", nullptr, nullptr},
        {"28968711=\"Schlie\\\"ssen\\\"\"", nullptr, nullptr},
        {"# a comment", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"2896871A=\"x\"", "upper-case", nullptr},
        {"12345678=\"x\"", "not one the module looks up", nullptr},
        {"28968711 = \"x\"", "followed by =\"", nullptr},
        {"Close=\"x\"", "neither an entry nor a comment", nullptr},
        {"28968711=\"open", "no closing quote", nullptr},
        {"28968711=\"a\\qb\"", "no escape", nullptr},
        {"28968711=\"x\" tail", "after the closing quote", nullptr},
        {"28968711=\"" + std::string(300, 'x') + "\"", "only the first 255", nullptr},
        {"3478d231=\"120x100\"", "WIDTH*HEIGHT", nullptr},
        {"3478d231=\"0*100\"", "0 percent", nullptr},
        {"3478d231=\"120*100\"", nullptr, nullptr},
        {"50a17ae8=\"rtl\"", "\"LTR\" or \"RTL\"", nullptr},
        {Key("Extracting %s", nullptr, 's') + "=\"Entpacke\"", nullptr, "% conversions"},
        {Key("Extracting %s", nullptr, 's') + "=\"%s %s\"", nullptr, "% conversions"},
        {Key("Extracting %s", nullptr, 's') + "=\"Entpacke %s (100%%)\"", nullptr, nullptr},
        {"28968711=\"a\"\n28968711=\"b\"", "appears again", nullptr},
        {Key("Testing %s", nullptr, 'c') + "=\"Teste %s\"", nullptr, nullptr},
        {Key("Testing %s", nullptr, 'c') + "=\"Teste\"", nullptr, "% conversions"},
        {Key("Testing %s", nullptr, 's') + "=\"Teste %s\"", "not one the module looks up", nullptr},
    };
    for (const Case& c : cases) {
        const TableCheck check = CheckTranslationTable(TableMarkerLine() + "\n" + c.line + "\n");
        EXPECT_EQ(check.warnings.size(), c.warning ? 1u : 0u) << c.line << "\n"
                                                              << Joined(check.warnings);
        EXPECT_EQ(check.errors.size(), c.error ? 1u : 0u) << c.line << "\n" << Joined(check.errors);
        if (c.warning && !check.warnings.empty())
            EXPECT_NE(check.warnings[0].find(c.warning), std::string::npos) << check.warnings[0];
        if (c.error && !check.errors.empty())
            EXPECT_NE(check.errors[0].find(c.error), std::string::npos) << check.errors[0];
    }
    EXPECT_EQ(CheckTranslationTable(std::string("28968711=\"a\0b\"", 15)).errors.size(), 1u);
    EXPECT_EQ(CheckTranslationTable(std::string("x=\"Quz!\x1a\x07\0\"", 12)).errors.size(), 2u);
    EXPECT_EQ(CheckTranslationTable(std::string(70000, '\n')).warnings.size(), 1u);
    // A byte-order mark is dropped: the first line's key still counts.
    EXPECT_TRUE(CheckTranslationTable("\xEF\xBB\xBF"
                                      "28968711=\"x\"\n")
                    .warnings.empty());
    EXPECT_EQ(TableBytes("\xEF\xBB\xBF"
                         "28968711=\"x\"\n"),
              TableMarkerLine() + "\n28968711=\"x\"\n");
}

TEST(TranslationTableSfx, TableGoesWhereTheModuleFindsIt) {
    TempDir dir;
    const std::string root = ToSystemPath(dir.Path());
    packer_test::WriteBytes(root + "/a.txt", "hello");
    packer_test::Pack({root + "/a.txt"}, packer_test::OptionsFor(root + "/a.quz"));

    struct Case {
        const char* name;
        std::string module;
        const char* refusal;  // part of the error, or null when packed
    } cases[] = {
        {"small module", "MZ" + std::string(1000, 'm'), nullptr},
        {"module at the last place", "MZ" + std::string(LastTableStart() - 2, 'm'), nullptr},
        {"module one byte too long", "MZ" + std::string(LastTableStart() - 1, 'm'),
         "is found only when it starts within"},
        {"module holding a marker", "MZ" + TableMarkerLine() + "x", "marker"},
        {"module holding a signature start", std::string("MZQuz!\x1a\x07x"), "signature"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string module = root + "/module" + std::to_string(n);
        const std::string output = root + "/out" + std::to_string(n++);
        packer_test::WriteBytes(module, c.module);
        SfxRequest request;
        request.module = module;
        request.archive = root + "/a.quz";
        request.output = output;
        request.languageTable = "28968711=\"Schliessen\"\n";
        std::string refusal;
        try {
            BuildSelfExtractor(request);
        } catch (const PackError& error) {
            refusal = error.what();
        }
        if (c.refusal != nullptr) {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.name << ": " << refusal;
            continue;
        }
        ASSERT_EQ(refusal, "") << c.name;
        LoadMessageTable(ToModulePath(output).c_str());
        EXPECT_STREQ(MessageText(MsgClose), "Schliessen") << c.name;
        FreeMessageTable();
    }
}

// For the Windows module a UTF-8 table is converted to the code page it names. A
// double-byte character whose second byte is a backslash stays whole even before "n" or
// before the closing quote; comment lines stay behind.
TEST(TranslationTableForWindows, ConvertsToTheNamedCodePage) {
    const std::string close = Key("Close", nullptr, 's');
    const std::string error = Key("Error", nullptr, 's');
    const std::string bytes = Key("bytes", nullptr, 's');
    struct Case {
        const char* codePage;  // the code page line, or null for none
        std::string text;      // UTF-8, as the table holds it
        std::string shown;     // the bytes the module's Translate gives back
    } cases[] = {
        {"1251", "Закрыть", "\xc7\xe0\xea\xf0\xfb\xf2\xfc"},
        {"1252", "Schließen",
         "Schlie\xdf"
         "en"},
        {"932", "ソ", "\x83\x5c"},       // second byte a backslash, then the quote
        {"932", "表n", "\x95\x5cn"},     // ... then a letter of an escape
        {"932", "表\\n", "\x95\x5c\n"},  // ... then a real escape
        {"1256", "إغلاق", "\xc5\xdb\xe1\xc7\xde"},
    };
    for (const Case& c : cases) {
        const std::string table = TableMarkerLine() + "\n# codepage: " + c.codePage +
                                  "\n# a comment: Привет\n" + close + "=\"" + c.text + "\"\n" +
                                  error + "=\"plain\"\n";
        EXPECT_EQ(TableCodePage(table), static_cast<unsigned>(std::stoul(c.codePage)));
        std::vector<std::string> notes;
        std::string converted = TableBytesForWindows(table, notes);
        EXPECT_TRUE(notes.empty()) << c.text;
        EXPECT_EQ(converted.find('#'), std::string::npos) << "comments are left out";
        converted.push_back('\0');
        messageTable.size =
            DecodeMessageTable(&converted[0], static_cast<int32_t>(converted.size() - 1));
        messageTable.text = &converted[0];
        char out[256];
        Translate("Close", out, sizeof out, nullptr, 's');
        EXPECT_EQ(std::string(out), c.shown) << c.codePage << " " << c.text;
        Translate("Error", out, sizeof out, nullptr, 's');
        EXPECT_STREQ(out, "plain");
        messageTable.text = nullptr;
        messageTable.size = 0;
    }

    std::vector<std::string> notes;
    // A character the code page lacks is refused, with its line.
    EXPECT_THROW(TableBytesForWindows("# codepage: 1252\n" + close + "=\"Закрыть\"\n", notes),
                 PackError);
    // No code page line: packed as it is, with a note; an ASCII table needs none.
    const std::string utf8 = close + "=\"Schließen\"\n";
    EXPECT_EQ(TableBytesForWindows(utf8, notes), TableBytes(utf8));
    EXPECT_EQ(notes.size(), 1u);
    notes.clear();
    EXPECT_EQ(TableBytesForWindows(bytes + "=\"Bytes\"\n", notes),
              TableBytes(bytes + "=\"Bytes\"\n"));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(TableBytesForWindows("# codepage: 65001\n" + utf8, notes),
              TableBytes("# codepage: 65001\n" + utf8));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(TableCodePage("#codepage=932\n"), 932u);
    EXPECT_EQ(TableCodePage("# no code page here\n"), 0u);
}

// The shipped tables: complete (an entry for every key), clean for the check, each in a
// code page that holds all its texts, and only the right-to-left one mirrors.
TEST(ShippedTranslations, CompleteCleanAndConvertible) {
    std::set<std::string> names;
    for (size_t i = 0; i < kShippedTranslationCount; ++i) {
        const ShippedTranslation& shipped = kShippedTranslations[i];
        names.insert(shipped.name);
        const std::string table(shipped.bytes, shipped.size);
        const TableCheck check = CheckTranslationTable(table);
        EXPECT_TRUE(check.warnings.empty()) << shipped.name << ":\n" << Joined(check.warnings);
        EXPECT_TRUE(check.errors.empty()) << shipped.name << ":\n" << Joined(check.errors);
        for (const TranslationSlot& slot : ModuleTranslationSlots())
            EXPECT_NE(table.find("\n" + slot.key + "=\""), std::string::npos)
                << shipped.name << " has no entry for " << slot.key << " (" << slot.source << ")";
        EXPECT_NE(TableCodePage(table), 0u) << shipped.name;
        std::vector<std::string> notes;
        EXPECT_NO_THROW(TableBytesForWindows(table, notes)) << shipped.name;
        const bool rtl = table.find("\n50a17ae8=\"RTL\"") != std::string::npos;
        EXPECT_EQ(rtl, std::string(shipped.name) == "ar") << shipped.name;
    }
    for (const char* name : {"de", "fr", "ru", "ja", "ar"})
        EXPECT_EQ(names.count(name), 1u) << name;
}
