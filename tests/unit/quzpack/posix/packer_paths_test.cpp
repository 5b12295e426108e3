// The POSIX half's path rules: "/" is the only separator; a backslash is part of a name.
#include <gtest/gtest.h>

#include "quzpack/packer_platform.hpp"

namespace {

using namespace packer_platform;

TEST(PackerPosixPaths, RootsSeparatorsAndLastComponents) {
    const struct {
        const char* path;
        const char* trimmed;
        const char* last;
        bool root;
    } cases[] = {
        {"/work/tree/", "/work/tree", "tree", false},
        {"/work/tree//", "/work/tree", "tree", false},
        {"/", "/", "", true},
        {"//", "/", "", true},
        {"tree/.", "tree/.", ".", false},
        {"back\\slash", "back\\slash", "back\\slash", false},
        {"name", "name", "name", false},
    };
    for (const auto& c : cases) {
        // Trailing separators go, but a path made only of "/" keeps one, so the root stays the
        // root.
        const std::string trimmed = TrimSeparators(c.path);
        EXPECT_EQ(trimmed, c.trimmed) << c.path;
        // A backslash is an ordinary name character here, so "back\\slash" is one component.
        EXPECT_EQ(LastComponent(trimmed), c.last) << c.path;
        EXPECT_EQ(IsRoot(trimmed), c.root) << c.path;
    }
    EXPECT_EQ(Join("/work", "a"), "/work/a");
    // Joining onto the root adds no second "/".
    EXPECT_EQ(Join("/", "a"), "/a");
    // The folder part keeps its trailing separator.
    EXPECT_EQ(FolderPart("/usr/bin/quzpack"), "/usr/bin/");
    EXPECT_STREQ(ModuleFileName(), "sfx");
}

}  // namespace
