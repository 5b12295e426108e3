// File-system operations: folders, attributes, deletion, renaming, folder times, full
// names and the directory scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/file_system.hpp"
#include "foundation/platform.hpp"
#include "support/temp_dir.hpp"

namespace {

// Reinterprets the UTF-16 buffer in place; the pointer is valid only while the string lives, so
// callers keep the u16string in a named variable.
const wchar16* W(const std::u16string& s) { return reinterpret_cast<const wchar16*>(s.c_str()); }

// Keeps ASCII code units and turns every other unit into '?', so a Cyrillic folder name narrows to
// question marks only and cannot name the folder by itself.
std::string NarrowOf(const wchar16* wide) {
    std::string result;
    for (; *wide != 0; ++wide) result += static_cast<char>(*wide < 0x80 ? *wide : '?');
    return result;
}

// Fields not set here keep DateTime's defaults; a test that needs a remainder sets it itself.
DateTime Noon(int year, int month, int day) {
    DateTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = 12;
    time.minute = 1;
    time.second = 2;
    return time;
}

class FileSystemTest : public ::testing::Test {
protected:
    // Both hooks call OverrideNtMajorVersion(-1), so every test starts and ends with the same
    // setting whatever a test changes in between.
    void SetUp() override { OverrideNtMajorVersion(-1); }
    void TearDown() override { OverrideNtMajorVersion(-1); }

    // Joins the temp folder path with a relative name, which callers write with backslashes.
    std::string At(const std::string& relative) { return dir.Join(relative); }

    // Names a scan returns, name parts only, sorted.
    std::vector<std::string> Scan(const std::string& mask) {
        DirScanner scanner;
        scanner.SetPattern(mask.c_str());
        std::vector<std::string> names;
        FoundEntry entry;
        while (scanner.Next(&entry)) {
            std::string full = entry.name;
            // find_last_of gives npos for a name without a backslash, and npos + 1 wraps to 0, so
            // the whole name is kept.
            names.push_back(full.substr(full.find_last_of('\\') + 1));
        }
        // Sorted so the comparison does not depend on the order the scanner returns entries.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
};

TEST_F(FileSystemTest, MakeFolderResults) {
    // MakeFolder reports 0 when it made the folder, 1 when it was already there and 2 when the
    // parent is missing, and in that last case it creates no parents.
    EXPECT_EQ(MakeFolder(At("new").c_str(), nullptr, 0), 0);
    EXPECT_TRUE(dir.IsFolder("new"));
    EXPECT_EQ(MakeFolder(At("new").c_str(), nullptr, 0), 1);             // exists already
    EXPECT_EQ(MakeFolder(At("missing\\child").c_str(), nullptr, 0), 2);  // parent missing
    EXPECT_FALSE(dir.Exists("missing"));
}

TEST_F(FileSystemTest, MakeFolderChainCases) {
    struct Case {
        const char* path;
        bool skipLast;
        std::vector<std::string> made;
        std::vector<std::string> notMade;
    } cases[] = {
        {"a\\b\\c", true, {"a", "a\\b"}, {"a\\b\\c"}},
        {"d\\e\\f", false, {"d", "d\\e", "d\\e\\f"}, {}},
        {"g\\h\\", false, {"g", "g\\h"}, {}},
    };
    // With skipLast the final component is left out, so "a\\b\\c" makes only a and a\\b; a
    // trailing backslash ends the path without an empty last component, so "g\\h\\" makes g and
    // g\\h.
    for (const Case& c : cases) {
        MakeFolderChain(At(c.path).c_str(), nullptr, c.skipLast);
        for (const std::string& folder : c.made)
            EXPECT_TRUE(dir.IsFolder(folder)) << c.path << ": " << folder;
        for (const std::string& folder : c.notMade)
            EXPECT_FALSE(dir.Exists(folder)) << c.path << ": " << folder;
    }
    // Existing folders along the way are passed over.
    MakeFolderChain(At("a\\b\\c").c_str(), nullptr, false);
    EXPECT_TRUE(dir.IsFolder("a\\b\\c"));
}

TEST_F(FileSystemTest, MakeFolderChainWithWideNames) {
    std::string utf8 = "\xd0\x9f\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0";  // Папка
    std::u16string wide = Utf16(At(utf8 + "\\\xe5\xad\x90"));       // Папка\子
    // The narrow form holds only question marks for the non-ASCII parts, so the folders can only
    // come from the wide name passed along with it.
    std::string narrow = NarrowOf(W(wide));
    MakeFolderChain(narrow.c_str(), W(wide), false);
    EXPECT_TRUE(dir.IsFolder(utf8));
    EXPECT_TRUE(dir.IsFolder(utf8 + "\\\xe5\xad\x90"));
}

TEST_F(FileSystemTest, AttributesExistenceAndReadOnly) {
    ASSERT_TRUE(dir.WriteFile("file", "x"));
    ASSERT_TRUE(dir.MakeFolder("folder"));
    // A missing path gives kNoAttributes, which IsFolderAttr also rejects, so a missing path never
    // passes as a folder.
    EXPECT_EQ(AttributesOf(At("none").c_str(), nullptr), kNoAttributes);
    EXPECT_FALSE(FileExists(At("none").c_str(), nullptr));
    EXPECT_TRUE(FileExists(At("file").c_str(), nullptr));
    EXPECT_FALSE(IsFolderAttr(AttributesOf(At("file").c_str(), nullptr)));
    EXPECT_TRUE(IsFolderAttr(AttributesOf(At("folder").c_str(), nullptr)));
    EXPECT_FALSE(IsFolderAttr(kNoAttributes));

    EXPECT_TRUE(SetAttributesOf(At("file").c_str(), nullptr, kAttrReadOnly));
    EXPECT_NE(AttributesOf(At("file").c_str(), nullptr) & kAttrReadOnly, 0u);
    // ClearAttributesOf takes no mask, and the read-only flag is gone afterwards.
    EXPECT_TRUE(ClearAttributesOf(At("file").c_str(), nullptr));
    EXPECT_EQ(AttributesOf(At("file").c_str(), nullptr) & kAttrReadOnly, 0u);
    // Setting attributes on a missing path fails rather than creating anything.
    EXPECT_FALSE(SetAttributesOf(At("none").c_str(), nullptr, 0));
}

TEST_F(FileSystemTest, RemoveFileFolderAndTree) {
    ASSERT_TRUE(dir.WriteFile("file", "x"));
    EXPECT_TRUE(RemoveFile(At("file").c_str(), nullptr));
    EXPECT_FALSE(dir.Exists("file"));
    // A second removal of the same file fails because it is already gone.
    EXPECT_FALSE(RemoveFile(At("file").c_str(), nullptr));

    ASSERT_TRUE(dir.MakeFolder("empty"));
    EXPECT_FALSE(RemoveFile(At("empty").c_str(), nullptr));  // a folder is not a file
    EXPECT_TRUE(RemoveFolder(At("empty").c_str(), nullptr));
    EXPECT_FALSE(dir.Exists("empty"));

    ASSERT_TRUE(dir.MakeFolder("tree/sub/deeper"));
    ASSERT_TRUE(dir.WriteFile("tree/a", "a"));
    ASSERT_TRUE(dir.WriteFile("tree/sub/deeper/b", "b"));
    // A read-only file deep in the tree checks that RemoveFolderTree deletes it too, while
    // RemoveFolder refuses any folder that still has contents.
    ASSERT_TRUE(SetAttributesOf(At("tree\\sub\\deeper\\b").c_str(), nullptr, kAttrReadOnly));
    EXPECT_FALSE(RemoveFolder(At("tree").c_str(), nullptr));  // not empty
    EXPECT_TRUE(RemoveFolderTree(At("tree").c_str()));
    EXPECT_FALSE(dir.Exists("tree"));
}

TEST_F(FileSystemTest, RenameNeverReplaces) {
    ASSERT_TRUE(dir.WriteFile("from", "1"));
    ASSERT_TRUE(dir.WriteFile("taken", "2"));
    EXPECT_TRUE(RenameFile(At("from").c_str(), nullptr, At("to").c_str(), nullptr));
    EXPECT_EQ(dir.ReadFile("to"), "1");
    EXPECT_FALSE(dir.Exists("from"));
    // Renaming onto an existing file fails and leaves both the source and the target's contents as
    // they were.
    EXPECT_FALSE(RenameFile(At("to").c_str(), nullptr, At("taken").c_str(), nullptr));
    EXPECT_EQ(dir.ReadFile("taken"), "2");
}

TEST_F(FileSystemTest, FolderTimes) {
    ASSERT_TRUE(dir.MakeFolder("timed"));
    DateTime modification = Noon(2001, 9, 9);
    // A nonzero remainder below the second is set so that DateTimeEqual below compares a time that
    // has one.
    modification.remainder = 5000000;
    SetFolderTimes(At("timed").c_str(), &modification, nullptr, nullptr);
    FoundEntry entry;
    ASSERT_TRUE(FindOne(At("timed").c_str(), nullptr, &entry));
    EXPECT_TRUE(entry.isDir);
    EXPECT_TRUE(DateTimeEqual(entry.mtime, modification));

    // A folder flagged read-only (where the file system keeps that flag for folders)
    // gets its times too and keeps its attributes.
    ASSERT_TRUE(SetAttributesOf(At("timed").c_str(), nullptr, kAttrReadOnly | kAttrDirectory));
    uint32_t before = AttributesOf(At("timed").c_str(), nullptr);
    DateTime later = Noon(2010, 1, 2);
    DateTime empty;
    // A default DateTime goes in the second time slot; the checks afterwards cover only the
    // modification time and the attributes.
    SetFolderTimes(At("timed").c_str(), &later, &empty, nullptr);
    ASSERT_TRUE(FindOne(At("timed").c_str(), nullptr, &entry));
    EXPECT_TRUE(DateTimeEqual(entry.mtime, later));
    EXPECT_EQ(entry.attributes, before);
    // Drops the read-only flag again, leaving only the directory flag.
    SetAttributesOf(At("timed").c_str(), nullptr, kAttrDirectory);
}

TEST_F(FileSystemTest, ScannerMatchesAndNeverReturnsDotEntries) {
    ASSERT_TRUE(dir.WriteFile("a.txt", "12345"));
    ASSERT_TRUE(dir.WriteFile("b.dat", ""));
    ASSERT_TRUE(dir.WriteFile("c.txt", ""));
    ASSERT_TRUE(dir.MakeFolder("sub"));
    // "sub" appears but "." and ".." never do; '?' matches exactly one character, and a missing
    // folder or an empty pattern gives an empty result rather than a failure.
    EXPECT_EQ(Scan(At("*")), (std::vector<std::string>{"a.txt", "b.dat", "c.txt", "sub"}));
    EXPECT_EQ(Scan(At("*.txt")), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(Scan(At("?.dat")), (std::vector<std::string>{"b.dat"}));
    EXPECT_EQ(Scan(At("*.none")), (std::vector<std::string>{}));
    EXPECT_EQ(Scan(At("missing\\*")), (std::vector<std::string>{}));
    EXPECT_EQ(Scan(""), (std::vector<std::string>{}));
}

TEST_F(FileSystemTest, ScannerFillsTheRecord) {
    ASSERT_TRUE(dir.WriteFile("plain.txt", "12345"));
    std::string utf8 = "caf\xc3\xa9.txt";  // café.txt
    ASSERT_TRUE(dir.WriteFile(utf8, "1"));
    ASSERT_TRUE(dir.MakeFolder("sub"));
    DirScanner scanner;
    scanner.SetPattern(At("*").c_str());
    FoundEntry entry;
    int seen = 0;
    while (scanner.Next(&entry)) {
        ++seen;
        std::string name = entry.name;
        ASSERT_EQ(name.rfind(dir.Path() + "\\", 0), 0u) << name;  // the mask's folder part
        // Strips the folder and its backslash to get the entry's own name.
        std::string part = name.substr(dir.Path().size() + 1);
        if (part == "plain.txt") {
            EXPECT_EQ(entry.size, 5u);
            EXPECT_FALSE(entry.isDir);
            EXPECT_EQ(entry.wideName[0], 0);  // plain ASCII: no wide form
            EXPECT_NE(entry.mtime.year, 0);
        } else if (part == "sub") {
            EXPECT_TRUE(entry.isDir);
            EXPECT_TRUE(IsFolderAttr(entry.attributes));
        } else {
            // The non-ASCII name keeps its exact wide form.
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(entry.wideName)),
                      Utf16(dir.Join(utf8)));
        }
    }
    // Exactly three entries: the two files and the folder, with no dot entries.
    EXPECT_EQ(seen, 3);
    // A scanner is reusable: a new pattern starts a new search.
    scanner.SetPattern(At("sub").c_str());
    // A pattern without wildcards finds just that one entry, then Next reports the end.
    ASSERT_TRUE(scanner.Next(&entry));
    EXPECT_TRUE(entry.isDir);
    EXPECT_FALSE(scanner.Next(&entry));
}

TEST_F(FileSystemTest, FindOne) {
    ASSERT_TRUE(dir.WriteFile("one.bin", "abc"));
    FoundEntry entry;
    EXPECT_TRUE(FindOne(At("one.bin").c_str(), nullptr, &entry));
    EXPECT_EQ(entry.size, 3u);
    EXPECT_EQ(std::string(entry.name), At("one.bin"));
    EXPECT_FALSE(FindOne(At("one.*").c_str(), nullptr, &entry));  // wildcards refused
    EXPECT_FALSE(FindOne(At("two.bin").c_str(), nullptr, &entry));
    std::u16string wide = Utf16(At("one.bin"));
    // With a null narrow name the wide name alone is used for the lookup.
    EXPECT_TRUE(FindOne(nullptr, W(wide), &entry));
    EXPECT_EQ(entry.size, 3u);
}

TEST_F(FileSystemTest, CurrentFolderAndFullNames) {
    char saved[1024];
    // The current folder is saved first and restored before the test ends, since later tests run
    // in the same process.
    ASSERT_TRUE(GetCurrentFolder(saved, sizeof(saved)));
    ASSERT_TRUE(SetCurrentFolder(dir.Path().c_str()));
    char current[1024];
    ASSERT_TRUE(GetCurrentFolder(current, sizeof(current)));
    EXPECT_TRUE(FileExists(current, nullptr));

    char full[1024];
    // GetFullName joins a relative name to the current folder and resolves dot parts: "." is
    // dropped and ".." cancels "b", so "a\\.\\b\\..\\c" becomes current + "\\a\\c".
    GetFullName("x.txt", full);
    EXPECT_EQ(std::string(full), std::string(current) + "\\x.txt");
    GetFullName("a\\.\\b\\..\\c", full);
    EXPECT_EQ(std::string(full), std::string(current) + "\\a\\c");
    char tiny[4];
    // A four-byte buffer cannot hold the folder path, so GetCurrentFolder reports failure.
    EXPECT_FALSE(GetCurrentFolder(tiny, sizeof(tiny)));
    EXPECT_TRUE(SetCurrentFolder(saved));
    // Changing to a missing folder fails; the saved folder was restored just before.
    EXPECT_FALSE(SetCurrentFolder(dir.Join("missing").c_str()));
}

TEST_F(FileSystemTest, TempFolderEndsWithABackslashAndExists) {
    char temp[1024];
    ASSERT_TRUE(GetTempFolder(temp, sizeof(temp)));
    std::string folder = temp;
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    // The trailing backslash is cut off before asking for the attributes of the folder itself.
    EXPECT_TRUE(IsFolderAttr(AttributesOf(folder.substr(0, folder.size() - 1).c_str(), nullptr)));
}

}  // namespace
