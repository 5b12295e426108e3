// Finding the translation table in a module file and decoding it: files are built here
// byte by byte, with the table at chosen offsets before or after an archive signature.
#include "foundation/message_table_loader.hpp"
#include "foundation/message_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.hpp"

namespace {

const std::string kMarkerLine = std::string("**") + "*messages***\r\n";
// Built with an explicit length of 7 because the bytes contain a NUL, where a plain C-string
// constructor would stop early.
const std::string kSignature("Quz!\x1a\x07\x00", 7);

// A table with the Close message translated, behind filler bytes.
std::string TableAt(size_t offset, const std::string& entries = "28968711=\"Schliessen\"\r\n") {
    // The filler is offset bytes of 'm', so the marker line starts exactly at the given offset.
    return std::string(offset, 'm') + kMarkerLine + entries;
}

// Loads the table from a file with these bytes; the translation of "Close" afterwards.
std::string LoadAndTranslateClose(const std::string& bytes) {
    TempDir dir;
    EXPECT_TRUE(dir.WriteFile("module.exe", bytes));
    LoadMessageTable(dir.Join("module.exe").c_str());
    std::string result = MessageText(MsgClose);
    // Frees the table so the next case starts with none loaded.
    FreeMessageTable();
    return result;
}

// Each later step adds kStepNew new bytes; the last two cases put the table 100 bytes into step 63
// (found) and into step 64 (not found).
const size_t kStepNew = kTableSearchStep - kTableSearchOverlap;  // 8176 new bytes a step

}  // namespace

TEST(MessageTableLoader, WhereTheTableIsFound) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"at the start", TableAt(0), "Schliessen"},
        {"ahead of the archive", TableAt(1000) + kSignature + std::string(100, 'a'), "Schliessen"},
        {"across the first step's border", TableAt(kTableSearchStep - 6), "Schliessen"},
        {"in the overlap", TableAt(kTableSearchStep - kTableSearchOverlap + 1), "Schliessen"},
        {"in the last step", TableAt(63 * kStepNew + 100), "Schliessen"},
        {"beyond the searched range", TableAt(64 * kStepNew + 100), "Close"},
        {"after the archive signature", std::string(500, 'm') + kSignature + TableAt(10), "Close"},
        {"signature piece only", std::string("Quz!\x1a") + TableAt(10), "Schliessen"},
        {"no marker", std::string(20000, 'm'), "Close"},
        {"file shorter than one overlap", kMarkerLine.substr(0, 15), "Close"},
        {"upper-case key never matches", TableAt(0, "2896871A=\"x\"\r\n"), "Close"},
    };
    // Each case uses a fresh temp file; at kTableSearchStep - 6 the marker straddles the end of
    // the first read and is found through the overlap, a table after the full signature is
    // ignored, and the signature's first five bytes alone do not stop the search.
    for (const Case& c : cases) EXPECT_EQ(LoadAndTranslateClose(c.bytes), c.expected) << c.name;
}

TEST(MessageTableLoader, MissingFileLeavesTableEmpty) {
    TempDir dir;
    LoadMessageTable(dir.Join("absent.exe").c_str());
    // A missing file leaves no table at all, and texts come from the built-in set.
    EXPECT_EQ(messageTable.text, nullptr);
    EXPECT_STREQ(MessageText(MsgClose), "Close");
}

TEST(MessageTableLoader, OnlyTheFirst64KiBAreTaken) {
    // kTableMaxSize newlines after the marker push the entry past the bytes taken, so Close stays
    // untranslated.
    std::string entries = std::string(kTableMaxSize, '\n') + "28968711=\"late\"\n";
    EXPECT_EQ(LoadAndTranslateClose(TableAt(0, entries)), "Close");
}

TEST(MessageTableLoader, DecodesEscapesAndLineBreaks) {
    struct Case {
        std::string stored;
        std::string decoded;
    } cases[] = {
        {"a\\nb", "a\nb"},
        {"a\\rb", "a\rb"},
        {"a\\tb", "a\tb"},
        {"a\\\"b", "a\"b"},
        {"a\\\\b", "a\\b"},
        {"a\\\\nb", "a\\nb"},    // an escaped backslash does not start a second escape
        {"a\\xb\\", "a\\xb\\"},  // other and trailing backslashes stay
        {"a\r\nb\nc\rd", "a\f\fb\fc\fd"},
        {std::string("ab\0cd", 5), "ab"},
    };
    // CR and LF each become one form feed, so "a\r\nb" decodes with two of them, and decoding
    // stops at a NUL.
    for (const Case& c : cases) {
        // Decoding works in place on a NUL-terminated buffer and returns the decoded length, which
        // must match the string read back.
        std::string buffer = c.stored + '\0';
        int32_t length = DecodeMessageTable(&buffer[0], static_cast<int32_t>(c.stored.size()));
        EXPECT_EQ(std::string(buffer.c_str()), c.decoded) << c.stored;
        EXPECT_EQ(length, static_cast<int32_t>(c.decoded.size())) << c.stored;
    }
}

TEST(MessageTableLoader, KnownKeysFromAStoredTable) {
    TempDir dir;
    const std::string entries =
        "077e53df=\"Installieren\"\n3478d231=\"120*100\"\n50a17ae8=\"RTL\"\n"
        "28968711=\"Schlie\\\"ssen\\\"\"\n";
    ASSERT_TRUE(dir.WriteFile("module.exe", TableAt(300, entries) + kSignature));
    LoadMessageTable(dir.Join("module.exe").c_str());
    char out[64];
    // Dialog texts are looked up with their context and the '$' category; an empty source text in
    // the STARTDLG context has an entry of its own.
    Translate("Install", out, sizeof(out), "STARTDLG", '$');
    EXPECT_STREQ(out, "Installieren");
    Translate("", out, sizeof(out), "STARTDLG", '$');
    EXPECT_STREQ(out, "120*100");
    Translate("LTR", out, sizeof(out), "LTR", '$');
    EXPECT_STREQ(out, "RTL");
    // Escaped quotes inside the stored value are decoded, and the lookup keeps them as part of the
    // text.
    EXPECT_STREQ(MessageText(MsgClose), "Schlie\"ssen\"");
    FreeMessageTable();
}
