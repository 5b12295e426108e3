// Which stream names from an archive may be appended to an output name, and the path
// they make.
#include <gtest/gtest.h>

#include <string>

#include "extraction/service_blocks.hpp"

namespace {

bool Safe(const std::u16string& name) {
    // The length is passed explicitly, so an embedded zero unit reaches the check instead of
    // ending the name.
    return IsSafeStreamName(reinterpret_cast<const wchar16*>(name.data()),
                            static_cast<int32_t>(name.size()));
}

struct PathResult {
    StreamPathResult result;
    std::u16string path;
};

PathResult Path(const std::u16string& base, const std::u16string& stream, int32_t outSize = 1024) {
    // The output is pre-filled with '#' over outSize units. The result is cut at the first zero,
    // so a call that writes no terminator yields an empty path.
    std::u16string out(static_cast<size_t>(outSize), u'#');
    StreamPathResult r = MakeStreamPath(reinterpret_cast<const wchar16*>(base.c_str()),
                                        reinterpret_cast<const wchar16*>(stream.data()),
                                        static_cast<int32_t>(stream.size()),
                                        reinterpret_cast<wchar16*>(&out[0]), outSize);
    out.resize(out.find(u'\0') == std::u16string::npos ? 0 : out.find(u'\0'));
    return {r, out};
}

}  // namespace

TEST(StreamNames, AcceptedAndRefused) {
    struct Case {
        std::u16string name;
        bool safe;
        const char* why;
    };
    // Refused names include climbing parts, separators, extra colons, device names (also with an
    // extension or trailing spaces), control characters, zero units and wildcards. A name merely
    // starting like a device, such as "console" or "com", is accepted.
    const Case cases[] = {
        {u":info", true, "plain stream"},
        {u":Zone.Identifier", true, "dotted name"},
        {u":info:$DATA", true, "with its stream type"},
        {u":a b", true, "space inside"},
        {u"info", false, "no leading colon"},
        {u":", false, "empty name"},
        {u"::$DATA", false, "empty name before the type"},
        {u":.", false, "dot"},
        {u":..", false, "dot dot"},
        {u":..\\..\\evil.txt", false, "climbs with backslashes"},
        {u":../evil", false, "climbs with slashes"},
        {u":x\\y", false, "backslash"},
        {u":x:c:\\windows\\evil", false, "second colon with a path"},
        {u":x:y", false, "second colon without a stream type"},
        {u":x:$DATA:z", false, "third colon"},
        {u":x:$DA TA", false, "type with a space"},
        {u":CON", false, "device"},
        {u":nul.txt", false, "device with an extension"},
        {u":com1", false, "numbered device"},
        {u":LPT9  ", false, "device with trailing spaces"},
        {u":CONOUT$", false, "console device"},
        {u":console", true, "longer than a device name"},
        {u":com", true, "COM without a number"},
        {u":a\x01", false, "control character"},
        {std::u16string(u":a\0b", 4), false, "embedded zero"},
        {u":a*", false, "wildcard"},
        {u":a|b", false, "pipe"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.safe, Safe(c.name)) << c.why;
}

TEST(StreamNames, OneLetterBaseIsNotADrive) {
    // A base of one letter gets a ".\" prefix so "a:info" is not taken as a path on drive a. Two
    // letters or a folder before the letter need no prefix.
    EXPECT_EQ(u".\\a:info", Path(u"a", u":info").path);
    EXPECT_EQ(u"ab:info", Path(u"ab", u":info").path);
    EXPECT_EQ(u"dir\\a:info", Path(u"dir\\a", u":info").path);
    EXPECT_EQ(StreamPathResult::Refused, Path(u"a", u":..\\b").result);
}

TEST(StreamNames, PathMustFitTheNameBuffers) {
    // base + stream + terminator within the 1024-unit name buffers; the one-letter
    // prefix counts too.
    std::u16string base(1000, u'b');
    // Worked sizes: 1000 base + 1 colon + 22 = 1023 units, plus the terminator, is exactly 1024.
    // One more unit is TooLong.
    EXPECT_EQ(StreamPathResult::Made, Path(base, u":" + std::u16string(22, u's')).result);
    EXPECT_EQ(StreamPathResult::TooLong, Path(base, u":" + std::u16string(23, u's')).result);
    // With the two-unit ".\" prefix: 2 + 1 + 1 + 1019 = 1023, plus the terminator, fits. 1020 does
    // not.
    EXPECT_EQ(StreamPathResult::Made, Path(u"a", u":" + std::u16string(1019, u's')).result);
    EXPECT_EQ(StreamPathResult::TooLong, Path(u"a", u":" + std::u16string(1020, u's')).result);
    // An empty base is reported as TooLong, not Made.
    EXPECT_EQ(StreamPathResult::TooLong, Path(u"", u":info").result);
}
