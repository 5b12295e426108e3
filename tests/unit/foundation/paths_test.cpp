// Name parts, extensions, folders, roots, safe relative names and name repair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/paths.hpp"
#include "text_test_helpers.hpp"

using namespace text_test;

namespace {

// ToU16 widens each byte to one UTF-16 unit, so it keeps the characters unchanged only for ASCII
// text. Every case table passed through it here is ASCII, which lets one table check both the
// narrow and the wide functions.
std::u16string ToU16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

// Only backslash and slash split a path. The colon is tested separately as a drive colon, and the
// full-width backslash U+FF3C must stay an ordinary name character.
TEST(Paths, SeparatorsAndColons) {
    EXPECT_TRUE(IsPathSeparator('\\'));
    EXPECT_TRUE(IsPathSeparator('/'));
    EXPECT_FALSE(IsPathSeparator(':'));
    EXPECT_FALSE(IsPathSeparator(0xFF3C));  // full-width backslash is a name character
    EXPECT_TRUE(IsDriveColon(':'));
    EXPECT_FALSE(IsDriveColon(';'));
}

TEST(Paths, NameOfPath) {
    struct Case {
        const char* path;
        const char* name;
    };
    // A colon ends the folder part only as the second character, the drive form. So "a:b:c" keeps
    // "b:c" as its name, while "C:name" gives "name". A trailing separator leaves an empty name.
    const Case cases[] = {
        {"dir/sub\\file", "file"},
        {"C:", ""},
        {"", ""},
        {"C:name", "name"},
        {"file", "file"},
        {"dir\\", ""},
        {"\\\\server\\share", "share"},
        {"C:\\x.txt", "x.txt"},
        {"a:b:c", "b:c"},
    };
    for (const Case& c : cases) {
        const char* result = NameOfPath(c.path);
        EXPECT_STREQ(result, c.name) << c.path;
        // The result must point into the argument itself, possibly at its terminator. A caller can
        // then take the folder length as the result minus the path.
        EXPECT_TRUE(result >= c.path && result <= c.path + std::strlen(c.path));
        std::u16string wide = ToU16(c.path);
        EXPECT_EQ(FromWide(NameOfPathWide(W(wide))), ToU16(c.name)) << c.path;
    }
}

TEST(Paths, DoubleByteTrailBytesAreNotSeparators) {
    // FakeDoubleByteCodePage marks 0x81 as a lead byte for as long as the object lives. The byte
    // after a lead byte belongs to the same character, so a 0x5C trail byte is never a backslash.
    FakeDoubleByteCodePage dbcs({0x81});
    const char* path =
        "ab\x81\x5C"
        "name";
    // The only byte with the backslash value is a trail byte, so the whole string is one name.
    EXPECT_EQ(NameOfPath(path), path);
    // "ab", the pair 0x81 0x5C, then "name" make 8 bytes, so the last character, 'e', sits at
    // offset 7.
    EXPECT_EQ(LastCharOf(path), path + 7);
    const char* ends = "x\x81\x5C";
    EXPECT_EQ(LastCharOf(ends), ends + 1);  // the lead byte of the last character
    const char* dotted = "a\x81.\\b";       // 0x81 0x2E is one character; the dot is no extension
    // 0x81 pairs with the final '.', so the name has no dot of its own and no extension.
    EXPECT_EQ(ExtensionOf("dir\\b\x81."), nullptr);
    // The backslash after the pair 0x81 '.' is a real separator, so the name is "b".
    EXPECT_STREQ(NameOfPath(dotted), "b");

    char name[] = "a\x81?b?";
    // The first '?' is the trail byte of 0x81 and survives. The last '?' becomes '_' even with
    // strict off.
    ReplaceInvalidChars(name, false);
    EXPECT_STREQ(name, "a\x81?b_");

    char versioned[] = "file\x81;;2";
    // 0x81 swallows the first ';', so the suffix starts at the second ';' and the version is 2.
    // Cutting ";2" leaves "file" followed by the pair.
    EXPECT_EQ(TakeVersionSuffix(versioned, nullptr, true), 2);
    EXPECT_STREQ(versioned, "file\x81;");
}

TEST(Paths, LastCharAndExtension) {
    const char* abc = "abc";
    EXPECT_EQ(LastCharOf(abc), abc + 2);
    const char* empty = "";
    // For an empty string, LastCharOf returns the string itself, which points at its terminator.
    EXPECT_EQ(LastCharOf(empty), empty);

    struct Case {
        const char* path;
        int dot;  // offset of the expected dot, -1 for null
    };
    // The dot must lie in the name part, so "dir.d\\file" has none. The last dot wins ("a.b.c"
    // gives 3), a leading dot counts (".profile" gives 0) and a trailing dot is still returned.
    const Case cases[] = {
        {"dir.d\\file", -1}, {"file.", 4},      {".profile", 0}, {"a.b.c", 3}, {"", -1},
        {"C:x.y", 3},        {"dir\\a.txt", 5},
    };
    for (const Case& c : cases) {
        const char* dot = ExtensionOf(c.path);
        if (c.dot < 0)
            EXPECT_EQ(dot, nullptr) << c.path;
        else
            EXPECT_EQ(dot, c.path + c.dot) << c.path;
    }

    // The comparison ignores case and looks only at the text after the name's last dot.
    // "setup.exe.bak" therefore compares "bak", and "file." has an empty extension that equals "".
    EXPECT_TRUE(ExtEquals("setup.EXE", "exe"));
    EXPECT_TRUE(ExtEquals("dir.x\\readme.Txt", "txt"));
    EXPECT_FALSE(ExtEquals("setup", "exe"));
    EXPECT_FALSE(ExtEquals("setup.exe.bak", "exe"));
    EXPECT_FALSE(ExtEquals("dir.exe\\setup", "exe"));
    EXPECT_TRUE(ExtEquals("file.", ""));
}

TEST(Paths, HasWildcardsPrefersANonEmptyWideName) {
    // A non-empty wide name alone decides. An empty or null wide name falls back to the narrow
    // name, and with no narrow name the answer is false.
    EXPECT_TRUE(HasWildcards("a*", nullptr));
    EXPECT_TRUE(HasWildcards("a?", nullptr));
    EXPECT_FALSE(HasWildcards("abc", nullptr));
    EXPECT_TRUE(HasWildcards("abc", W(u"a?c")));
    EXPECT_FALSE(HasWildcards("a*", W(u"abc")));
    EXPECT_TRUE(HasWildcards("a*", W(u"")));
    EXPECT_FALSE(HasWildcards(nullptr, nullptr));
    EXPECT_FALSE(HasWildcards(nullptr, W(u"")));
}

TEST(Paths, GetFolderAndRemoveName) {
    struct FolderCase {
        const char* path;
        const char* folder;
    };
    // GetFolder copies everything up to and including the last separator or the drive colon. A
    // bare name gives "".
    const FolderCase folders[] = {
        {"dir\\sub/file", "dir\\sub/"},
        {"file", ""},
        {"C:file", "C:"},
        {"\\file", "\\"},
        {"", ""},
        {"dir\\", "dir\\"},
    };
    for (const FolderCase& c : folders) {
        char dest[kNameBufferSize];
        GetFolder(c.path, dest, sizeof(dest));
        EXPECT_STREQ(dest, c.folder) << c.path;
    }
    // The folder part is 1501 characters, so it is cut to kNameBufferSize - 1 characters plus a
    // terminator. The guard bytes of GuardedBuffer must stay untouched.
    std::string longPath = std::string(1500, 'd') + "\\file";
    GuardedBuffer<char> folder(kNameBufferSize);
    GetFolder(longPath.c_str(), folder.data(), folder.size());
    EXPECT_EQ(std::strlen(folder.data()), kNameBufferSize - 1);
    EXPECT_TRUE(folder.GuardsIntact());

    struct RemoveCase {
        const char* path;
        const char* folder;
    };
    // RemoveName truncates in place and drops the separator before the name. It keeps a root
    // separator ("C:\\file" gives "C:\\", "\\file" gives "\\") so the result still names the root.
    const RemoveCase removes[] = {
        {"C:\\dir\\file", "C:\\dir"},
        {"C:\\file", "C:\\"},
        {"dir\\file", "dir"},
        {"\\file", "\\"},
        {"file", ""},
        {"C:file", "C:"},
        {"", ""},
        {"a/b/c", "a/b"},
    };
    for (const RemoveCase& c : removes) {
        std::string path = c.path;
        // &path[0] is writable because std::string is contiguous. For "" it points at the
        // terminator.
        RemoveName(&path[0]);
        EXPECT_STREQ(path.c_str(), c.folder) << c.path;
    }
}

TEST(MakeSafeRelative, EveryTraversalFormComesOutRelative) {
    struct Case {
        const char* name;
        const char* safe;
    };
    // Drive prefixes, server and share, device prefixes, leading separators and climbing ".."
    // parts are stripped from the front. The cases also pin the edges: "..." and "dir\\.." are
    // kept whole, while "..\\" and "a\\b\\..\\..\\.." become empty.
    const Case cases[] = {
        {"C:\\dir\\file", "dir\\file"},
        {"\\\\server\\share\\dir\\file", "dir\\file"},
        {"..\\..\\file", "file"},
        {"..\\..\\x", "x"},
        {"a\\..\\..\\b", "b"},
        {"/etc/x", "etc/x"},
        {"./file", "file"},
        {"./x", "x"},
        {"..", ""},
        {"...", "..."},
        {"dir\\..", "dir\\.."},
        {"C:..\\file", "file"},
        {"C:\\x", "x"},
        {"\\\\server\\share\\x", "x"},
        {".profile", ".profile"},
        {"dir\\file", "dir\\file"},
        {"", ""},
        {"C:", ""},
        {"C:file", "file"},
        {"\\\\server", "server"},
        {"\\\\?\\C:\\x", "x"},
        {"\\\\.\\C:", ""},
        {"..\\", ""},
        {"..\\\\x", "x"},
        {"a/../../b", "b"},
        {"a\\b\\..\\..\\..", ""},
        {"x\\..\\/..\\y", "y"},
        {".\\..", ""},
        {"C:C:\\x", "x"},
        {"\\/\\x", "x"},
        {"dir/../x", "x"},
        {"...\\x", "x"},
    };
    for (const Case& c : cases) {
        // With a null destination, only the returned pointer is used.
        EXPECT_STREQ(MakeSafeRelative(c.name, nullptr), c.safe) << c.name;
        char dest[kNameBufferSize];
        const char* start = MakeSafeRelative(c.name, dest);
        EXPECT_STREQ(dest, c.safe) << c.name;
        // The result is always a suffix of the input. For example, "C:\\dir\\file" has 11
        // characters and "dir\\file" has 8, so the start is the input plus 3.
        EXPECT_EQ(start, c.name + std::strlen(c.name) - std::strlen(c.safe)) << c.name;

        // In the name's own buffer.
        char own[kNameBufferSize];
        // The source and destination buffers are the same here. The result is moved toward the
        // front of the buffer it overlaps, so the function must cope with overlapping copies.
        std::strcpy(own, c.name);
        MakeSafeRelative(own, own);
        EXPECT_STREQ(own, c.safe) << c.name;

        std::u16string wide = ToU16(c.name);
        // The wide form runs over the same table, both returning a pointer and filling a buffer.
        EXPECT_EQ(FromWide(MakeSafeRelativeWide(W(wide), nullptr)), ToU16(c.safe)) << c.name;
        wchar16 wideDest[kNameBufferSize];
        MakeSafeRelativeWide(W(wide), wideDest);
        EXPECT_EQ(FromWide(wideDest), ToU16(c.safe)) << c.name;
    }
}

TEST(MakeSafeRelative, WideNamesWithDrivePrefixes) {
    struct Case {
        std::u16string name;
        std::u16string safe;
    };
    const Case cases[] = {
        {u"C:\\\u00E9t\u00E9\\f", u"\u00E9t\u00E9\\f"},
        {u"d:..\\\u4E2D", u"\u4E2D"},
        {u"\u00C9:\\x", u"x"},
        {u"c:/x/../../y", u"y"},
        {u"\\\\srv\\\u0161are\\x", u"x"},
    };
    for (const Case& c : cases) {
        wchar16 buffer[kNameBufferSize];
        WideCopy(buffer, W(c.name));
        MakeSafeRelativeWide(buffer, buffer);
        EXPECT_EQ(FromWide(buffer), c.safe);
    }
}

TEST(MakeSafeRelative, LongNamesNeverOverflowTheDestination) {
    std::string longName = "..\\" + std::string(1500, 'a');
    GuardedBuffer<char> dest(kNameBufferSize);
    const char* start = MakeSafeRelative(longName.c_str(), dest.data());
    // The returned start skips the leading "..\\" (3 characters). The 1500-character remainder is
    // cut to kNameBufferSize - 1 without touching the guards.
    EXPECT_EQ(start, longName.c_str() + 3);
    EXPECT_EQ(std::strlen(dest.data()), kNameBufferSize - 1);
    EXPECT_TRUE(dest.GuardsIntact());

    // A 1023-character name converted in its own buffer.
    GuardedBuffer<char> own(kNameBufferSize);
    // "C:\\" plus 1020 'b' is 1023 characters. Converting it in place must leave exactly the 1020
    // 'b' characters.
    std::string name = "C:\\" + std::string(1020, 'b');
    std::strcpy(own.data(), name.c_str());
    MakeSafeRelative(own.data(), own.data());
    EXPECT_EQ(std::string(own.data()), std::string(1020, 'b'));
    EXPECT_TRUE(own.GuardsIntact());

    // With 2000 wide units after the drive, the wide copy must also stop at kNameBufferSize - 1
    // units.
    std::u16string longWide = u"C:\\" + std::u16string(2000, u'w');
    GuardedBuffer<wchar16> wideDest(kNameBufferSize);
    MakeSafeRelativeWide(W(longWide), wideDest.data());
    EXPECT_EQ(WideLen(wideDest.data()), kNameBufferSize - 1);
    EXPECT_TRUE(wideDest.GuardsIntact());
}

namespace {

// Walks the components of a relative path; false when it names a drive, a root or
// climbs above its starting folder.
bool StaysInside(const std::string& path) {
    // A leading separator means an absolute or UNC path.
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return false;
    // A colon as the second character means a drive prefix.
    if (path.size() >= 2 && path[1] == ':') return false;
    int depth = 0;
    std::string part;
    // i runs up to path.size() inclusive, so the last component is counted even without a trailing
    // separator.
    for (size_t i = 0; i <= path.size(); i++) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            // Only ".." lowers the depth. "." and the empty parts from doubled separators leave it
            // unchanged.
            if (part == "..")
                depth--;
            else if (!part.empty() && part != ".")
                depth++;
            // The depth is checked after every component. So "a\\..\\..\\b" fails at its second
            // ".." (depth 1, 0, then -1), even though "b" would follow.
            if (depth < 0) return false;
            part.clear();
        } else {
            part += path[i];
        }
    }
    return true;
}

}  // namespace

TEST(MakeSafeRelative, NoCombinationOfTraversalPiecesLeavesTheFolder) {
    // Eight pieces in five positions give 8^5 = 32768 names, which is every sequence of them.
    const char* pieces[] = {"..", ".", "\\", "/", "C:", "a", "\\\\s\\h\\", ":"};
    const int pieceCount = sizeof(pieces) / sizeof(pieces[0]);
    std::vector<int> index(5, 0);
    int checked = 0;
    for (;;) {
        std::string name;
        for (int i : index) name += pieces[i];
        std::string safe = MakeSafeRelative(name.c_str(), nullptr);
        // ASSERT_TRUE stops the test at the first name whose result escapes, printing both the
        // input and the output.
        ASSERT_TRUE(StaysInside(safe)) << "[" << name << "] -> [" << safe << "]";
        checked++;
        size_t k = 0;
        while (k < index.size() && ++index[k] == pieceCount) index[k++] = 0;
        if (k == index.size()) break;
    }
    EXPECT_EQ(checked, 32768);
}

TEST(Paths, ValidNames) {
    struct Case {
        const char* name;
        bool valid;
    };
    // A colon is allowed only as the second character ("a:b" is valid, "ab:c" is not). ":" and
    // "::" pass but ":::" fails. Empty names, control characters and ?*<>|" are all invalid.
    const Case cases[] = {
        {"C:\\dir", true}, {"a:b", true},    {"ab:c", false},    {"", false},   {"a\tb", false},
        {"a", true},       {"a?", false},    {"a*", false},      {"a<", false}, {"a>", false},
        {"a|", false},     {"a\"", false},   {"name.txt", true}, {":", true},   {"::", true},
        {":::", false},    {"a\x1F", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidName(c.name), c.valid) << c.name;
}

TEST(Paths, ReplaceInvalidChars) {
    struct Case {
        const char* name;
        bool strict;
        const char* repaired;
    };
    // Non-strict mode replaces only '?', '*' and colons other than the drive colon. Strict mode
    // also replaces <>|" and control characters such as tab. Each bad byte becomes one '_', so the
    // length never changes.
    const Case cases[] = {
        {"a?b*c<d", false, "a_b_c<d"},
        {"a?b*c<d", true, "a_b_c_d"},
        {"C:x:y", false, "C:x_y"},
        {"C:x:y", true, "C:x_y"},
        {"a\tb|\"c>", true, "a_b__c_"},
        {"a\tb|\"c>", false, "a\tb|\"c>"},
        {"", true, ""},
        {":a", false, ":a"},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        ReplaceInvalidChars(&name[0], c.strict);
        EXPECT_STREQ(name.c_str(), c.repaired) << c.name << " strict=" << c.strict;
    }
}

TEST(Paths, SlashesToBackslashes) {
    char source[] = "a/b/c";
    char dest[16];
    // The result is returned in dest, and the source stays as it was.
    EXPECT_EQ(SlashesToBackslashes(source, dest, sizeof(dest)), dest);
    EXPECT_STREQ(dest, "a\\b\\c");
    EXPECT_STREQ(source, "a/b/c");

    // A destination size equal to the source length gives an empty destination.
    std::memset(dest, 'x', sizeof(dest));
    // A size of 5 equals strlen("a/b/c"), which leaves no room for the terminator. The destination
    // then ends up empty rather than holding a partial copy.
    EXPECT_EQ(SlashesToBackslashes(source, dest, 5), dest);
    EXPECT_STREQ(dest, "");

    // With a null destination, the source itself is converted and returned.
    EXPECT_EQ(SlashesToBackslashes(source, nullptr, 0), source);
    EXPECT_STREQ(source, "a\\b\\c");
    char same[] = "x/y";
    // In place, the size of 2, smaller than the length of 3, does not cut the conversion.
    EXPECT_EQ(SlashesToBackslashes(same, same, 2), same);  // same buffer: converted in place
    EXPECT_STREQ(same, "x\\y");
}

TEST(Paths, DriveLettersAndRoots) {
    // The first character must be an ASCII letter followed by a colon, so "1:" is rejected.
    EXPECT_TRUE(IsDriveLetter("c:\\x"));
    EXPECT_TRUE(IsDriveLetter("Z:"));
    EXPECT_FALSE(IsDriveLetter("1:\\x"));
    EXPECT_FALSE(IsDriveLetter("c\\x"));
    EXPECT_FALSE(IsDriveLetter(""));
    EXPECT_FALSE(IsDriveLetter("c"));

    struct Case {
        const char* path;
        const char* root;
    };
    // A UNC root keeps its trailing separator when the path has one. A server without a share
    // gives "". A bare "C:" gets a backslash added. Relative paths and "\\x" have no root.
    const Case cases[] = {
        {"\\\\server\\share\\dir", "\\\\server\\share\\"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\\\server", ""},
        {"c:\\x", "c:\\"},
        {"C:", "C:\\"},
        {"dir\\x", ""},
        {"\\x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        char dest[kNameBufferSize];
        // "junk" is written first, so an empty result proves the function wrote a terminator
        // itself.
        std::strcpy(dest, "junk");
        RootOfPath(c.path, dest, sizeof(dest));
        EXPECT_STREQ(dest, c.root) << c.path;
    }
    GuardedBuffer<char> small(5);
    // A 5-byte buffer holds four characters of the UNC root plus the terminator.
    RootOfPath("\\\\server\\share\\dir", small.data(), small.size());
    EXPECT_STREQ(small.data(), "\\\\se");
    EXPECT_TRUE(small.GuardsIntact());
}

TEST(Paths, TakeVersionSuffix) {
    char name[] = "file.txt;3";
    // The number after ';' is returned. With stripping on, ";3" is cut from the name, and a name
    // without a suffix returns 0.
    EXPECT_EQ(TakeVersionSuffix(name, nullptr, true), 3);
    EXPECT_STREQ(name, "file.txt");

    char plain[] = "file.txt";
    EXPECT_EQ(TakeVersionSuffix(plain, nullptr, true), 0);
    EXPECT_STREQ(plain, "file.txt");

    char keep[] = "a;12";
    // With stripping off, the version is read but the name keeps its ";12".
    EXPECT_EQ(TakeVersionSuffix(keep, nullptr, false), 12);
    EXPECT_STREQ(keep, "a;12");

    // The wide name supplies the version when the narrow one has none.
    char narrow[] = "name";
    std::u16string wideText = u"n\u00E4me;7";
    std::vector<wchar16> wide(wideText.begin(), wideText.end());
    wide.push_back(0);
    // The narrow name has no suffix, so the wide name supplies 7 and loses its ";7".
    EXPECT_EQ(TakeVersionSuffix(narrow, wide.data(), true), 7);
    EXPECT_EQ(FromWide(wide.data()), u"n\u00E4me");

    char both[] = "x;2";
    std::u16string otherText = u"x;9";
    std::vector<wchar16> other(otherText.begin(), otherText.end());
    other.push_back(0);
    // The narrow suffix supplies 2, and with stripping off the wide name keeps its ";9".
    EXPECT_EQ(TakeVersionSuffix(both, other.data(), false), 2);
    EXPECT_EQ(FromWide(other.data()), u"x;9");
}
