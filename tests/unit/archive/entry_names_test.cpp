// The compact Unicode form of entry names and the names used for extraction.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_file.hpp"
#include "archive/entry_names.hpp"

namespace {

// Decodes a field made of the narrow bytes, a zero and the compact encoding. The output starts
// filled with 0xFFFF, so text that lacks a written terminator shows up as extra units instead of
// passing.
std::u16string Decode(const std::vector<uint8_t>& field, size_t narrowLength,
                      int32_t destSize = 1024) {
    std::vector<wchar16> out(static_cast<size_t>(destSize), 0xFFFF);
    // The encoded part is what follows the narrow name and its zero byte. For "readme.txt" plus
    // three code bytes that is 14 - 10 - 1 = 3.
    int32_t encoded = static_cast<int32_t>(field.size() - narrowLength - 1);
    DecodeWideName(field.data(), static_cast<int32_t>(field.size()),
                   field.data() + narrowLength + 1, encoded, out.data(), destSize);
    std::u16string text;
    for (wchar16 unit : out) {
        if (unit == 0) break;
        text.push_back(static_cast<char16_t>(unit));
    }
    return text;
}

std::vector<uint8_t> Field(const std::string& narrow, std::vector<uint8_t> encoded) {
    std::vector<uint8_t> field(narrow.begin(), narrow.end());
    field.push_back(0);
    field.insert(field.end(), encoded.begin(), encoded.end());
    return field;
}

struct CompactCase {
    const char* what;
    std::string narrow;
    std::vector<uint8_t> encoded;
    std::u16string expected;
};

// SCOPED_TRACE labels each failure with its case's description. Several cases end on a truncated
// code and expect only the text decoded before it.
TEST(DecodeWideName, CodesOfTheCompactForm) {
    const CompactCase cases[] = {
        {"run copied from the narrow name", "readme.txt", {0x01, 0xC0, 0x08}, u"readme.txt"},
        {"run with a correction in one block", "AB", {0x04, 0xC0, 0x80, 0x10}, u"\u0451\u0452"},
        {"single bytes, low and high block", "xy", {0x04, 0x10, 'a', 0x30}, u"a\u0430"},
        {"a full unit", "z", {0x00, 0x80, 0xAC, 0x20}, u"\u20AC"},
        {"four codes share one flags byte",
         "",
         {0x00, 0x00, 'a', 'b', 'c', 'd', 0x00, 'e'},
         u"abcde"},
        {"a unit missing its high byte ends the text", "q", {0x00, 0x20, 'a', 0x80}, u"a"},
        {"a correction run without its byte ends the text", "q", {0x00, 0xC0, 0x80}, u""},
        {"only the high byte", "q", {0x05}, u""},
        {"a run longer than the field stops at its zero byte", "ab", {0x00, 0xC0, 0x7F}, u"ab"},
    };
    for (const CompactCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> field = Field(c.narrow, c.encoded);
        std::u16string decoded = Decode(field, c.narrow.size());
        EXPECT_EQ(c.expected, decoded);
    }
}

TEST(DecodeWideName, NeverReadsPastTheNameField) {
    // The field is the exact allocation: any read past it is caught by the sanitizers.
    std::vector<uint8_t> field = Field("abc", {0x00, 0xC0, 0x7F});
    std::vector<uint8_t> exact(field.begin(), field.end());
    std::vector<wchar16> out(1024);
    // The encoding starts at offset 4, after "abc" and its zero, and holds a run longer than the
    // field. The decoder may copy only the three narrow letters and must terminate there.
    DecodeWideName(exact.data(), static_cast<int32_t>(exact.size()), exact.data() + 4, 3,
                   out.data(), 1024);
    EXPECT_EQ('a', out[0]);
    EXPECT_EQ('c', out[2]);
    EXPECT_EQ(0, out[3]);
}

TEST(DecodeWideName, ALongEncodingIsCutTo1023Units) {
    // 12 runs of 129 units each would give 1548 units.
    std::vector<uint8_t> encoded{0x00};
    // Three groups, each of one flags byte and four two-byte run codes, give the 12 runs counted
    // above.
    for (int group = 0; group < 3; ++group) {
        encoded.push_back(0xFF);
        for (int i = 0; i < 4; ++i) {
            encoded.push_back(0x80 | 0x7F);
            encoded.push_back('a');
        }
    }
    std::vector<uint8_t> field = Field("", encoded);
    std::vector<wchar16> out(1024, 0xFFFF);
    DecodeWideName(field.data(), static_cast<int32_t>(field.size()), field.data() + 1,
                   static_cast<int32_t>(encoded.size()), out.data(), 1024);
    // The 1024-unit buffer takes at most 1023 units plus the terminator. out[1022] still gets a
    // letter and out[1023] is the zero.
    EXPECT_EQ(0, out[1023]);
    EXPECT_EQ('a', out[1022]);
}

TEST(DecodeWideName, ASmallDestinationIsHonoured) {
    std::vector<uint8_t> field = Field("readme.txt", {0x01, 0xC0, 0x08});
    // A destination of 5 units leaves room for four letters and the terminator, so "readme.txt"
    // comes back as "read".
    EXPECT_EQ(u"read", Decode(field, 10, 5));
}

struct ExtractionNameCase {
    const char* name;
    std::u16string wide;
    const char* narrowOut;
    std::u16string wideOut;
};

// Names are checked both with and without a wide form. Leading parent references and a drive
// prefix are dropped, a plain relative folder is kept, and an empty wide name stays empty.
TEST(MakeExtractionNames, NamesStayInsideTheDestination) {
    const ExtractionNameCase cases[] = {
        {"..\\..\\evil.exe", u"", "evil.exe", u""},
        {"..\\..\\evil.exe", u"..\\..\\evil.exe", "evil.exe", u"evil.exe"},
        {"C:\\x", u"C:\\x", "x", u"x"},
        {"docs\\a.txt", u"", "docs\\a.txt", u""},
        // A wide name whose narrow form is not a valid name leaves the narrow name.
        {"a_b", u"a?b", "a_b", u"a?b"},
    };
    for (const ExtractionNameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntryHeader header;
        strcpy(header.name, c.name);
        // The loop runs up to i == size and writes 0 there, so the wide name is copied with its
        // terminator.
        for (size_t i = 0; i <= c.wide.size(); ++i)
            header.wideName[i] = i < c.wide.size() ? c.wide[i] : 0;
        char narrow[1024];
        wchar16 wide[1024];
        MakeExtractionNames(header, narrow, wide);
        EXPECT_STREQ(c.narrowOut, narrow);
        std::u16string wideText;
        for (const wchar16* w = wide; *w != 0; ++w) wideText.push_back(static_cast<char16_t>(*w));
        EXPECT_EQ(c.wideOut, wideText);
    }
}

}  // namespace
