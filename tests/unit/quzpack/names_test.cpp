// Entry names as quzpack stores them: the OEM narrow form, the compact and UTF-8 Unicode
// forms, the rules for names that cannot be stored, and volume names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/volumes.hpp"
#include "quzpack/name_encoding.hpp"
#include "quzpack/volume_names.hpp"

namespace {

// Lays out a stored name field the way the decoder reads it: the narrow bytes, one zero byte
// ending them, then the given compact-encoding bytes in order.
Bytes Field(const std::string& narrow, std::initializer_list<int> encoded) {
    Bytes field(narrow.begin(), narrow.end());
    field.push_back(0);
    for (int b : encoded) field.push_back(static_cast<uint8_t>(b));
    return field;
}

// A conversion failure fails the calling test but still returns whatever was converted, so later
// checks report against that.
std::u16string Wide(const std::string& utf8) {
    std::u16string wide;
    EXPECT_TRUE(Utf8ToUtf16(utf8, wide)) << utf8;
    return wide;
}

TEST(PackerNames, CompactFormCopiesARunOfNarrowBytes) {
    // high 0x01, flags 0xC0 (code 3), L = 8: ten characters copied from the narrow name.
    Bytes field = Field("readme.txt", {0x01, 0xC0, 0x08});
    // The run copies L + 2 characters, so L = 8 covers all ten narrow bytes; the last argument is
    // the narrow name's length.
    EXPECT_EQ(DecodeCompactName(field.data(), field.size(), 10), u"readme.txt");
}

TEST(PackerNames, CompactFormRunWithDistanceInTheHighBlock) {
    // high 0x04; code 3 with bit 0x80, c = 0x10, over narrow bytes 0x41 0x42.
    Bytes field = Field("AB", {0x04, 0xC0, 0x80, 0x10});
    // Each copied narrow byte gains c and takes the high byte: 0x41 + 0x10 = 0x51 under high 0x04
    // gives U+0451, and 0x42 gives U+0452.
    EXPECT_EQ(DecodeCompactName(field.data(), field.size(), 2), std::u16string({0x0451, 0x0452}));
}

TEST(PackerNames, CompactEncodingOfTheExampleNames) {
    // Narrow and wide forms agree for every plain character: one code 3 covers them.
    EXPECT_EQ(EncodeCompactName("readme.txt", u"readme.txt"), Bytes({0x00, 0xC0, 0x08}));
    // Two Cyrillic letters over their "_" placeholders: two code 1 units in block 0x04.
    std::u16string yo = {0x0451, 0x0452};
    // The narrow form keeps one byte per UTF-16 unit, with "_" where a character has no narrow
    // form.
    std::string narrow = WideToOemAligned(yo);
    EXPECT_EQ(narrow, "__");
    // The flag byte 0x50 holds two-bit codes from the top, 01 01 00 00, so the two code 1 units
    // take their low bytes 0x51 and 0x52 under high 0x04.
    EXPECT_EQ(EncodeCompactName(narrow, yo), Bytes({0x04, 0x50, 0x51, 0x52}));
}

TEST(PackerNames, CompactEncodingRoundTrips) {
    const char* names[] = {
        "dir\\Привет мир.txt",
        "日本語\\テスト.doc",
        "😀.txt",
        "café.txt",
        "a\\b\\ü\\ß\\c",
        "mixed Ωmega and ASCII and 中文 and Ёё",
        "ÄÖÜ",
        "\xE2\x82\xAC 100",
    };
    for (const char* name : names) {
        std::u16string wide = Wide(name);
        NameField field = BuildNameField(wide, UnicodeNameForm::Compact);
        ASSERT_TRUE(field.unicode) << name;
        // The narrow part is the field's bytes up to the first zero byte.
        size_t narrowLength = std::strlen(reinterpret_cast<const char*>(field.bytes.data()));
        ASSERT_EQ(narrowLength, wide.size()) << name;  // one narrow byte per UTF-16 unit
        EXPECT_EQ(DecodeCompactName(field.bytes.data(), field.bytes.size(), narrowLength), wide)
            << name;
    }
}

TEST(PackerNames, LongRunsSplitAt129Characters) {
    std::u16string wide(300, u'a');
    wide += u"ж";
    std::string narrow = WideToOemAligned(wide);
    // At most 127 fits below a run's 0x80 flag, so one run copies at most 129 characters and the
    // 300 'a's must be split over several runs before 'ж' is coded.
    Bytes encoded = EncodeCompactName(narrow, wide);
    Bytes field(narrow.begin(), narrow.end());
    field.push_back(0);
    field.insert(field.end(), encoded.begin(), encoded.end());
    EXPECT_EQ(DecodeCompactName(field.data(), field.size(), narrow.size()), wide);
}

TEST(PackerNames, DecoderStopsAt1023CharactersAndAtTheFieldEnd) {
    // Eight copy runs of 129 from a 1032-byte narrow name: cut to 1023.
    std::string narrow(1032, 'q');
    // Flags 0xFF are four code 3 units, each followed by L = 0x7F, so the two groups ask for 8 ×
    // 129 = 1032 characters.
    Bytes field = Field(narrow, {0x00, 0xFF, 0x7F, 0x7F, 0x7F, 0x7F, 0xFF, 0x7F, 0x7F, 0x7F, 0x7F});
    EXPECT_EQ(DecodeCompactName(field.data(), field.size(), narrow.size()).size(), 1023u);
    // A code 2 whose second byte is missing: the missing byte reads as zero.
    Bytes cut = Field("ab", {0x00, 0x80, 0x41});
    EXPECT_EQ(DecodeCompactName(cut.data(), cut.size(), 2), std::u16string(1, u'A'));
}

TEST(PackerNames, NarrowFormIsCp437) {
    EXPECT_EQ(WideToOemAligned(u"café"), "caf\x82");
    EXPECT_EQ(WideToOemAligned(u"Übung"),
              "\x9A"
              "bung");
    EXPECT_EQ(WideToOemAligned(Wide("😀")), "__");  // a surrogate pair keeps two places
    // Every upper byte maps to a Unicode character and back to itself.
    for (int b = 0x80; b < 0x100; ++b)
        EXPECT_EQ(UnicodeToOem(OemToUnicode(static_cast<uint8_t>(b))), b);
}

TEST(PackerNames, PlainAsciiNamesHaveNoUnicodeForm) {
    NameField field = BuildNameField(u"docs\\readme.txt", UnicodeNameForm::Compact);
    EXPECT_FALSE(field.unicode);
    // A plain ASCII name is stored as its narrow bytes alone, with no zero byte and no encoded
    // part.
    EXPECT_EQ(std::string(field.bytes.begin(), field.bytes.end()), "docs\\readme.txt");
}

TEST(PackerNames, Utf8FormHasNoZeroByte) {
    NameField field = BuildNameField(Wide("café.txt"), UnicodeNameForm::Utf8);
    EXPECT_TRUE(field.unicode);
    // In the UTF-8 form the field is just the UTF-8 text, with no narrow part before it.
    EXPECT_EQ(std::string(field.bytes.begin(), field.bytes.end()), "café.txt");
}

TEST(PackerNames, NamesThatCannotBeStored) {
    struct Case {
        std::u16string name;
        bool storable;
    } cases[] = {
        {u"a.txt", true},
        {u"dir\\sub\\a.txt", true},
        {u"name with spaces", true},
        {u"", false},
        {u"a\\\\b", false},
        {u"a:b", false},
        {u"what?.txt", false},
        {u"star*", false},
        {u"pipe|", false},
        {u"quote\"", false},
        {u"less<", false},
        {u"tab\there", false},
        {u"a\\..\\b", false},
        {std::u16string(1023, u'a'), true},
        {std::u16string(1024, u'a'), false},
        {std::u16string(1022, u'ж'), true},
        {std::u16string(1023, u'ж'), false},
        {std::u16string(1, char16_t(0xD800)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckStorableName(c.name).empty(), c.storable) << c.name.size();
}

TEST(PackerNames, Utf8DecodingIsStrict) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"caf\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {"caf\xE9", false},           // Latin-1, not UTF-8
        {"\xC3", false},              // cut short
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // an encoded surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        std::u16string wide;
        // Each invalid case must be rejected outright rather than decoded loosely.
        EXPECT_EQ(Utf8ToUtf16(c.bytes, wide), c.valid) << c.bytes;
    }
}

TEST(PackerVolumeNames, FollowBothSchemes) {
    struct Case {
        const char* name;
        bool old;
        const char* next;
    } cases[] = {
        {"setup.part1.exe", false, "setup.part2.quz"},
        {"setup.part1.quz", false, "setup.part2.quz"},
        {"setup.part9.quz", false, "setup.part10.quz"},
        {"setup.part09.quz", false, "setup.part10.quz"},
        {"setup.part99.quz", false, "setup.part100.quz"},
        {"dir.v2/setup.part1.quz", false, "dir.v2/setup.part2.quz"},
        {"setup.exe", false, "setup.part2.quz"},  // no number: the first volume
        {"setup.exe", true, "setup.q00"},
        {"setup.quz", true, "setup.q00"},
        {"setup.q00", true, "setup.q01"},
        {"setup.q09", true, "setup.q10"},
        {"setup.q99", true, "setup.r00"},
        {"setup.999", true, "setup.A00"},
        {"setup", true, "setup.q00"},
    };
    // The new scheme widens the part number as it grows, so part9 and part09 both become part10.
    // The old scheme counts .q00 to .q99 and then moves the letter on.
    for (const Case& c : cases) EXPECT_EQ(NextVolumeName(c.name, c.old), c.next) << c.name;
}

TEST(PackerVolumeNames, AgreeWithTheModule) {
    // The packer names volumes as the self-extractor will look for them.
    const char* names[] = {"setup.part1.exe", "setup.part9.sfx",  "a.part099.quz",  "setup.exe",
                           "setup",           "setup.quz",        "setup.q09",      "setup.q99",
                           "x.999",           "name2.part1b.quz", "v1.2.part3.quz", "9.quz",
                           "setup.",          "s.part1",          "inst.exe"};
    for (const char* name : names) {
        for (bool old : {false, true}) {
            std::string packer = name;
            // The module renames a fixed-size buffer in place, while the packer returns a new
            // string; twelve steps check both past carries such as q09 to q10.
            char module[kNameBufferSize];
            std::strcpy(module, name);
            for (int step = 0; step < 12; ++step) {
                ASSERT_TRUE(MakeNextVolumeName(module, old));
                packer = NextVolumeName(packer, old);
                EXPECT_EQ(packer, module) << name << (old ? " old" : " new") << " step " << step;
            }
        }
    }
}

TEST(PackerVolumeNames, FirstVolumeNames) {
    // The new scheme puts .part1 before .quz or adds .part1.quz, and leaves a name that already
    // says part1 as it is. The old scheme keeps the name.
    EXPECT_EQ(FirstVolumeName("out/setup.quz", false), "out/setup.part1.quz");
    EXPECT_EQ(FirstVolumeName("setup", false), "setup.part1.quz");
    EXPECT_EQ(FirstVolumeName("setup.part1.quz", false), "setup.part1.quz");
    EXPECT_EQ(FirstVolumeName("setup.quz", true), "setup.quz");
}

}  // namespace
