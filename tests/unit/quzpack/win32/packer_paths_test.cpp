// The Windows half's path rules: both separators, drive letters and UNC roots.
#include <gtest/gtest.h>

#include "quzpack/packer_platform.hpp"

namespace {

using namespace packer_platform;

TEST(PackerWindowsPaths, RootsSeparatorsAndLastComponents) {
    const struct {
        const char* path;
        const char* trimmed;
        const char* last;
        bool root;
    } cases[] = {
        {"C:\\work\\tree\\", "C:\\work\\tree", "tree", false},
        {"C:/work/tree//", "C:/work/tree", "tree", false},
        {"C:\\", "C:\\", "", true},
        {"C:", "C:", "", true},
        {"C:tree", "C:tree", "tree", false},
        {"\\", "\\", "", true},
        {"\\\\server\\share\\", "\\\\server\\share\\", "", true},
        {"\\\\server\\share\\dir\\", "\\\\server\\share\\dir", "dir", false},
        {"\\\\?\\C:\\long\\x", "\\\\?\\C:\\long\\x", "x", false},
        {"tree\\.", "tree\\.", ".", false},
        {"name", "name", "name", false},
    };
    for (const auto& c : cases) {
        const std::string trimmed = TrimSeparators(c.path);
        EXPECT_EQ(trimmed, c.trimmed) << c.path;
        EXPECT_EQ(LastComponent(trimmed), c.last) << c.path;
        EXPECT_EQ(IsRoot(trimmed), c.root) << c.path;
    }
}

// Join adds a backslash only when the folder ends in neither separator nor a bare drive, so C: and
// a.txt give C:a.txt. FolderPart keeps the trailing separator or drive colon, and is empty for a
// bare name.
TEST(PackerWindowsPaths, JoinAndFolderPart) {
    EXPECT_EQ(Join("C:\\work", "a.txt"), "C:\\work\\a.txt");
    EXPECT_EQ(Join("C:\\", "a.txt"), "C:\\a.txt");
    EXPECT_EQ(Join("C:", "a.txt"), "C:a.txt");
    EXPECT_EQ(Join("C:/work/", "a.txt"), "C:/work/a.txt");
    EXPECT_EQ(FolderPart("C:\\Tools\\quzpack.exe"), "C:\\Tools\\");
    EXPECT_EQ(FolderPart("C:/Tools/quzpack.exe"), "C:/Tools/");
    EXPECT_EQ(FolderPart("quzpack.exe"), "");
    EXPECT_EQ(FolderPart("C:quzpack.exe"), "C:");
}

// The folder has to end in a separator of either kind so that a file name can be appended to it
// directly.
TEST(PackerWindowsPaths, ThePackerFindsSfxExeBesideItself) {
    EXPECT_STREQ(ModuleFileName(), "sfx.exe");
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.back() == '\\' || folder.back() == '/') << folder;
}

}  // namespace
