// Wildcard masks and the path mask test of the extraction driver.
#include <gtest/gtest.h>

#include <string>

#include "foundation/wildcard.hpp"

namespace {

struct MatchCase {
    const char* mask;
    const char* name;
    bool match;
};

}  // namespace

// The rows fix case-insensitive matching and the dot rules. A mask ending in "." accepts a name
// with no extension, "*.*" accepts even an empty name, and "abc.*" accepts "abc". As the rows for
// "a*" and "a*?" show, a star matches nothing only when it is the last character of the mask.
TEST(WildcardMatch, MasksAgainstNames) {
    const MatchCase cases[] = {
        {"*.txt", "a.txt", true},
        {"*.txt", "A.TXT", true},
        {"*.txt", "a.b.txt", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "a.txtx", false},
        {"*.txt", ".txt", true},
        {"*.", "readme", true},
        {"*.", "readme.", true},
        {"*.", "readme.txt", false},
        {"*.*", "readme", true},
        {"*.*", "a.b", true},
        {"*.*", "", true},
        {"abc.", "abc", true},
        {"abc.txt", "abc", false},
        {"abc.*", "abc", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"?", "", false},
        {"*", "anything at all", true},
        {"*", "", true},
        {"a**", "ab", true},
        {"a**", "a", false},
        {"a*", "a", true},    // a star that ends the mask matches at once
        {"a*?", "a", false},  // otherwise the star is never tried against the empty end
        {"*b", "ab", true},
        {"*b", "b", true},
        {"a*c", "abbbc", true},
        {"a*c", "abbbd", false},
        {"README", "readme", true},
        {"readme", "readme2", false},
        {"", "", true},
        {"", "a", false},
        {"*.t?t", "a.txt", true},
        {"*.t?t", "a.b.tat", true},
        {"s*.exe", "Setup.EXE", true},
        {"s*.exe", "install.exe", false},
        {"dir\\*.txt", "dir\\a.txt", true},
        {"*\\*.txt", "docs\\a.txt", true},
    };
    // Each failure prints both the mask and the name, so a broken row can be found without
    // counting rows.
    for (const MatchCase& c : cases)
        EXPECT_EQ(WildcardMatch(c.mask, c.name), c.match)
            << "mask [" << c.mask << "] name [" << c.name << "]";
}

// A star must still scan a 3000-character name: "a*a" succeeds and "*b" fails on all 'a's. The
// 2000-'?' mask fails against "short" because each '?' needs one character of its own.
TEST(WildcardMatch, LongNamesAndMasks) {
    std::string longName(3000, 'a');
    EXPECT_TRUE(WildcardMatch("*", longName.c_str()));
    EXPECT_TRUE(WildcardMatch("a*a", longName.c_str()));
    EXPECT_FALSE(WildcardMatch("*b", longName.c_str()));
    std::string longMask(2000, '?');
    EXPECT_FALSE(WildcardMatch(longMask.c_str(), "short"));
}

// A mask with no wildcard names a folder and matches everything under it, with either separator,
// but not a longer folder name such as "docsx". Names beginning "__QUZ" or "__quz" are rejected by
// "*" and "*.dat". They are still accepted by an exact name, by their folder's name, or by "*\\*".
TEST(MatchPath, FoldersFilesAndReservedNames) {
    const MatchCase cases[] = {
        {"docs", "docs", true},
        {"docs", "docs\\readme.txt", true},
        {"docs", "docs/readme.txt", true},
        {"DOCS", "docs\\readme.txt", true},
        {"docs", "docsx\\readme.txt", false},
        {"docs\\", "docs\\readme.txt", true},
        {"docs\\*.txt", "docs\\a.txt", true},
        {"docs\\*.txt", "docs\\sub\\b.txt", true},
        {"docs\\*.txt", "other\\a.txt", false},
        {"docs\\*.txt", "a.txt", false},
        {"docs\\a.txt", "docs\\a.txt", true},
        {"docs\\a.txt", "docs\\sub\\a.txt", false},
        {"*.txt", "a.txt", true},
        {"*.txt", "x\\y\\a.txt", true},
        {"*.txt", "x\\y\\a.doc", false},
        {"*\\*.txt", "docs\\a.txt", true},
        {"*", "anything\\at\\all", true},
        {"*", "__QUZ_tmp.dat", false},
        {"*.dat", "__QUZ_tmp.dat", false},
        {"*", "dir\\__quz_x", false},
        {"__QUZ_tmp.dat", "__QUZ_tmp.dat", true},
        {"dir", "dir\\__quz_x", true},
        {"*\\*", "dir\\__quz_x", true},  // a wildcard in the folder part compares whole paths
        {"a.txt", "A.TXT", true},
        {"a.txt", "b.txt", false},
        {"", "", true},
        {"", "a", true},  // an empty mask equals the empty folder part of a top-level name
        {"", "d\\a", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(MatchPath(c.mask, c.name), c.match)
            << "mask [" << c.mask << "] name [" << c.name << "]";
}

// The folder and file parts are each 1500 characters long, so folder comparison is exercised on
// long paths. "x\\*" must fail because the folder part differs.
TEST(MatchPath, LongPathsStayInsideTheFolderBuffers) {
    std::string longName = std::string(1500, 'd') + "\\" + std::string(1500, 'f');
    EXPECT_TRUE(MatchPath("*", longName.c_str()));
    std::string longMask = std::string(1500, 'd') + "\\*";
    EXPECT_TRUE(MatchPath(longMask.c_str(), longName.c_str()));
    EXPECT_FALSE(MatchPath("x\\*", longName.c_str()));
}
