// The Delete command: what it removes inside the destination, and that no value reaches
// anything outside it.
#include "script_fixture.hpp"

#include "support/temp_dir.hpp"
#include "setup/script_commands.hpp"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// A parent folder holding the destination "dest" and a sibling the script must not touch.
class DeleteFixture : public ScriptTest {
protected:
    // Builds parent\other\inside.txt and parent\outside.txt, which must survive every test, and
    // inside dest the files a.txt, b.dat and sub\deep\c.txt, so deletions can be checked at the
    // top and two folders down.
    void SetUp() override {
        ScriptTest::SetUp();
        ASSERT_TRUE(parent.MakeFolder("other"));
        ASSERT_TRUE(parent.MakeFolder("dest\\sub\\deep"));
        ASSERT_TRUE(parent.WriteFile("outside.txt", "keep"));
        ASSERT_TRUE(parent.WriteFile("other\\inside.txt", "keep"));
        ASSERT_TRUE(parent.WriteFile("dest\\a.txt", "a"));
        ASSERT_TRUE(parent.WriteFile("dest\\b.dat", "b"));
        ASSERT_TRUE(parent.WriteFile("dest\\sub\\deep\\c.txt", "c"));
    }
    std::string Dest() const { return parent.Join("dest"); }
    // Makes dest the current folder so relative values resolve inside it, and runs a one-line
    // script in the Delete pass only. The guard restores the previous folder when it leaves scope.
    void RunDelete(const std::string& value) {
        FolderGuard inside(ToSystemPath(Dest()));
        std::string script = "Delete=" + value + "\r\n";
        RunScript(nullptr, script.c_str(), ScriptPass::Delete);
    }
    // Also requires dest itself to exist, so a value that removed the destination folder counts as
    // reaching outside.
    bool OutsideIntact() const {
        return parent.ReadFile("outside.txt") == "keep" &&
               parent.ReadFile("other\\inside.txt") == "keep" && parent.IsFolder("dest");
    }

    TempDir parent;
};

}  // namespace

TEST_F(DeleteFixture, WildcardsRemoveFilesAndFolders) {
    RunDelete("*.*");
    EXPECT_TRUE(parent.List("dest").empty());
    EXPECT_TRUE(OutsideIntact());
}

// "*.txt" removes a.txt but leaves the folder sub. Naming "sub" then removes that folder, and a
// name that does not exist must disturb nothing.
TEST_F(DeleteFixture, NamedEntries) {
    RunDelete("*.txt");
    EXPECT_EQ(parent.List("dest"), (std::vector<std::string>{"b.dat", "sub"}));
    RunDelete("sub");
    EXPECT_EQ(parent.List("dest"), std::vector<std::string>{"b.dat"});
    RunDelete("sub\\missing");
    EXPECT_TRUE(OutsideIntact());
}

// The file is made read-only first, so this shows such files are removed; the folder that held it
// stays because the wildcard matches only its contents.
TEST_F(DeleteFixture, FilesInSubfoldersAndReadOnlyFiles) {
    std::string file = ToSystemPath(parent.Join("dest\\sub\\deep\\c.txt"));
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    RunDelete("sub\\deep\\*");
    EXPECT_TRUE(parent.List("dest\\sub\\deep").empty());
    EXPECT_TRUE(parent.IsFolder("dest\\sub\\deep"));
}

TEST_F(DeleteFixture, NothingOutsideTheDestination) {
    const char* values[] = {
        "..\\*",
        "..\\*.*",
        "..\\outside.txt",
        "../outside.txt",
        "..\\other\\*",
        "sub\\..\\..\\outside.txt",
        "sub\\..\\..\\*",
        ".\\..\\*",
        "...\\*",
        ". .\\*",
        "..",
        "\\*",
        "/*",
        "\\\\server\\share\\*",
        "C:\\*",
        "C:*",
        "a.txt:stream",
        "",
    };
    // After each refused value dest must still hold exactly its three original entries, so a value
    // that deleted inside dest instead of being refused also fails.
    for (const char* value : values) {
        std::string absolute = parent.Join("outside.txt");
        RunDelete(value);
        EXPECT_TRUE(OutsideIntact()) << value;
        EXPECT_EQ(parent.List("dest"), (std::vector<std::string>{"a.txt", "b.dat", "sub"}))
            << value;
    }
    // An absolute path written in full, with or without the system's own separators.
    RunDelete(parent.Join("outside.txt"));
    RunDelete(ToSystemPath(parent.Join("outside.txt")));
    EXPECT_TRUE(OutsideIntact());
}

// The link inside dest points at the sibling folder. Deleting through the link must leave the
// sibling's file, and deleting the link by name or by wildcard removes only the link.
TEST_F(DeleteFixture, LinksAreRemovedNotFollowed) {
    std::string link = ToSystemPath(parent.Join("dest\\link"));
    ASSERT_EQ(symlink(ToSystemPath(parent.Join("other")).c_str(), link.c_str()), 0);
    RunDelete("link\\*");
    EXPECT_TRUE(OutsideIntact());
    RunDelete("link");
    EXPECT_TRUE(OutsideIntact());
    EXPECT_FALSE(parent.Exists("dest\\link"));
    ASSERT_EQ(symlink(ToSystemPath(parent.Join("other")).c_str(), link.c_str()), 0);
    RunDelete("*");
    EXPECT_TRUE(OutsideIntact());
    EXPECT_TRUE(parent.List("dest").empty());
}

TEST_F(DeleteFixture, RootGuardStopsAtTheFirstFolder) {
    // Only folders match, so the guard leaves everything.
    DeleteMatching(Dest().c_str(), "s*", true);
    EXPECT_TRUE(parent.IsFolder("dest\\sub"));
    // Without wildcards the guard does not apply.
    DeleteMatching(Dest().c_str(), "sub", true);
    EXPECT_FALSE(parent.Exists("dest\\sub"));
    // Files are not guarded.
    DeleteMatching(Dest().c_str(), "*.txt", true);
    EXPECT_FALSE(parent.Exists("dest\\a.txt"));
}

// Accepted values stay relative: forward slashes, a leading dot and dots within a name pass. Empty
// values, "." or ".." parts, leading or doubled separators, any colon, a blank-and-dot part and a
// trailing separator are refused.
TEST(ScriptDelete, SafeValues) {
    struct Case {
        const char* value;
        bool safe;
    } cases[] = {
        {"*.*", true},      {"file.txt", true}, {"sub\\*.tmp", true}, {"sub/x", true},
        {".profile", true}, {"a..b", true},     {"..x", true},        {"", false},
        {"..", false},      {".", false},       {"..\\*", false},     {"a\\..\\b", false},
        {"\\x", false},     {"/x", false},      {"a\\\\b", false},    {"C:\\x", false},
        {"C:x", false},     {"x:y", false},     {"a\\ . \\b", false}, {"sub\\", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeDeleteValue(c.value), c.safe) << c.value;
}

// Drive roots, share roots with or without a final separator, and a lone separator count as roots;
// by the last case a bare relative name counts as one too.
TEST(ScriptDelete, RootFolders) {
    struct Case {
        const char* folder;
        bool root;
    } cases[] = {
        {"C:\\", true},
        {"C:", true},
        {"C:\\x", false},
        {"C:\\Program Files", false},
        {"\\\\server\\share", true},
        {"\\\\server\\share\\", true},
        {"\\\\server\\share\\dir", false},
        {"\\", true},
        {"\\home\\user", false},
        {"abc", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsRootFolder(c.folder), c.root) << c.folder;
}
