// Byte strings, wide strings, memory, formatting, multi-byte stepping and name comparison.
#include <gtest/gtest.h>

#include <string>

#include "foundation/strings.hpp"
#include "text_test_helpers.hpp"

using namespace text_test;

TEST(ByteStrings, SearchOperations) {
    const char* s = "a\\b/c\\d";
    EXPECT_EQ(StrLen(""), 0u);
    EXPECT_EQ(StrLen(s), 7u);
    EXPECT_EQ(StrChr(s, '\\'), s + 1);
    EXPECT_EQ(StrChr(s, 'x'), nullptr);
    // Searching for 0 gives null rather than a pointer to the terminator, for both StrChr and
    // StrRChr.
    EXPECT_EQ(StrChr(s, 0), nullptr);
    EXPECT_EQ(StrRChr(s, '\\'), s + 5);
    EXPECT_EQ(StrRChr(s, 0), nullptr);
    EXPECT_EQ(StrRChr("", 'a'), nullptr);
    EXPECT_EQ(StrPBrk(s, "/\\"), s + 1);
    EXPECT_EQ(StrPBrk(s, "xyz"), nullptr);
    // An empty set of characters never matches.
    EXPECT_EQ(StrPBrk(s, ""), nullptr);
}

TEST(ByteStrings, CopyReturnsTheEndOfWhatWasCopied) {
    char buffer[16];
    // StrCopy returns the address of the terminator it wrote, so a further copy can append there.
    EXPECT_EQ(StrCopy(buffer, "abc"), buffer + 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(StrCopy(buffer, ""), buffer);

    // StrCopyN neither pads nor terminates when n bytes came without a terminator.
    std::memset(buffer, 'x', sizeof(buffer));
    // Three bytes are copied and buffer[3] keeps its 'x'.
    EXPECT_EQ(StrCopyN(buffer, "abcdef", 3), buffer + 3);
    EXPECT_EQ(std::string(buffer, 5), "abcxx");
    std::memset(buffer, 'x', sizeof(buffer));
    // "ab" with n of 6 copies 'a', 'b' and the zero, then stops. It returns buffer + 3, one past
    // that zero, and the bytes after it keep their 'x'.
    EXPECT_EQ(StrCopyN(buffer, "ab", 6), buffer + 3);
    EXPECT_EQ(std::string(buffer, 5), std::string("ab\0xx", 5));
    EXPECT_EQ(StrCopyN(buffer, "ab", 0), buffer);

    StrCopy(buffer, "ab");
    // StrCat returns the start of the destination, not its end.
    EXPECT_EQ(StrCat(buffer, "cd"), buffer);
    EXPECT_STREQ(buffer, "abcd");

    GuardedBuffer<char> bounded(4);
    // A size of 4 keeps three characters plus the terminator.
    StrCopyBounded(bounded.data(), "abcdef", bounded.size());
    EXPECT_STREQ(bounded.data(), "abc");
    EXPECT_TRUE(bounded.GuardsIntact());
    StrCopyBounded(bounded.data(), "zz", 0);  // nothing written
    EXPECT_STREQ(bounded.data(), "abc");
}

TEST(ByteStrings, EqualityIsTrueOnlyForEqualBytes) {
    struct Case {
        const char* a;
        const char* b;
        size_t n;
        bool equal;
        bool equalN;
    };
    // StrEqualN compares at most n bytes and stops at a terminator. "ab" and "abc" match for n of
    // 2, but "abc" and "ab" differ at the third byte, 'c' against the zero. Case counts.
    const Case cases[] = {
        {"a", "b", 1, false, false},    {"b", "a", 1, false, false},
        {"", "", 5, true, true},        {"abc", "abc", 10, true, true},
        {"abc", "abd", 2, false, true}, {"abc", "ab", 3, false, false},
        {"ab", "abc", 2, false, true},  {"ABC", "abc", 3, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(StrEqualN(c.a, c.b, c.n), c.equalN) << c.a << " / " << c.b << " n=" << c.n;
    }
}

TEST(ByteStrings, DigitsAndDecimalValues) {
    EXPECT_TRUE(IsDigit('0'));
    EXPECT_TRUE(IsDigit('9'));
    EXPECT_FALSE(IsDigit('/'));
    EXPECT_FALSE(IsDigit(':'));
    // The argument may be wider than a byte. Only ASCII '0' to '9' count, so the full-width digit
    // and the high byte 0xB2 do not.
    EXPECT_FALSE(IsDigit(0xFF10));  // a full-width digit is not a digit here
    EXPECT_FALSE(IsDigit(static_cast<unsigned char>('\xB2')));

    struct Case {
        const char* text;
        int value;
    };
    // Only leading ASCII digits are read, and a sign or a leading space gives 0. 4294967297 is
    // 2^32 + 1, so 32-bit arithmetic leaves 1.
    const Case cases[] = {
        {"123abc", 123}, {"0", 0},  {"", 0},    {"-5", 0},
        {" 5", 0},       {"+5", 0}, {"007", 7}, {"4294967297", 1},  // no overflow check: wraps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
        std::u16string wide(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(WideParseDecimal(W(wide)), c.value) << c.text;
    }
}

TEST(ByteStrings, PlainAscii) {
    struct Case {
        const char* text;
        bool plain;
    };
    // Plain means 0x20 through 0x7F, so 0x7F counts while tab and 0x1F do not. Any byte from 0x80
    // up fails.
    const Case cases[] = {
        {"", true},      {"abc XYZ ~", true}, {"\x7E", true},      {"\x7F", true},
        {"a\tb", false}, {"\x80", false},     {"name\xE9", false}, {"\x1F", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlainAscii(c.text), c.plain) << c.text;
        std::u16string wide;
        for (const char* p = c.text; *p; p++)
            wide += static_cast<char16_t>(static_cast<unsigned char>(*p));
        EXPECT_EQ(IsPlainAsciiWide(W(wide)), c.plain) << c.text;
    }
    // In the wide form, any unit above 0x7F, such as a CJK character, fails as well.
    EXPECT_FALSE(IsPlainAsciiWide(W(u"a\u4E2D")));
}

TEST(Memory, FillCopyMoveAndEqual) {
    unsigned char a[8];
    MemFill(a, 0xAB, sizeof(a));
    for (unsigned char b : a) EXPECT_EQ(b, 0xAB);

    char buffer[16] = "0123456789";
    // "012345" lands at offset 2, giving "01", "012345" and then the untouched "89".
    MemMove(buffer + 2, buffer, 6);  // overlapping, destination above
    EXPECT_STREQ(buffer, "0101234589");
    std::strcpy(buffer, "0123456789");
    // "234567" lands at the start, and the tail "6789" stays.
    MemMove(buffer, buffer + 2, 6);  // overlapping, destination below
    EXPECT_STREQ(buffer, "2345676789");

    char copy[4];
    // Exactly 4 bytes are copied, the terminator included.
    MemCopy(copy, "xyz", 4);
    EXPECT_STREQ(copy, "xyz");

    EXPECT_TRUE(MemEqual("abc", "abc", 3));
    EXPECT_FALSE(MemEqual("abc", "abd", 3));
    EXPECT_FALSE(MemEqual("abd", "abc", 3));
    // A length of 0 compares nothing, so the result is equal.
    EXPECT_TRUE(MemEqual("abc", "xyz", 0));
}

TEST(WideStrings, Operations) {
    std::u16string source = u"dir\\name;12";
    wchar16 buffer[32];
    EXPECT_EQ(WideLen(W(source)), source.size());
    EXPECT_EQ(WideLen(W(u"")), 0u);
    // Unlike StrCopy, WideCopy returns the position one past the terminator.
    EXPECT_EQ(WideCopy(buffer, W(source)), buffer + source.size() + 1);  // after the terminator
    EXPECT_EQ(FromWide(buffer), source);
    EXPECT_EQ(WideChr(buffer, '\\'), buffer + 3);
    EXPECT_EQ(WideChr(buffer, 0), nullptr);
    // In "dir\\name;12", the ';' is unit 8.
    EXPECT_EQ(WideRChr(buffer, ';'), buffer + 8);
    EXPECT_EQ(WidePBrk(buffer, W(u";\\")), buffer + 3);
    EXPECT_EQ(WidePBrk(buffer, W(u"?")), nullptr);
    WideCat(buffer, W(u"x"));
    EXPECT_EQ(FromWide(buffer), u"dir\\name;12x");

    // WideCopyN stops after a zero unit or n units and does not terminate; 0 copies nothing.
    for (wchar16& u : buffer) u = 'z';
    EXPECT_EQ(WideCopyN(buffer, W(u"abc"), 2), buffer + 2);
    EXPECT_EQ(buffer[1], 'b');
    EXPECT_EQ(buffer[2], 'z');
    // With n of 10, "abc" and its zero are copied, and the result is buffer + 4, past the zero.
    EXPECT_EQ(WideCopyN(buffer, W(u"abc"), 10), buffer + 4);
    EXPECT_EQ(buffer[3], 0);
    EXPECT_EQ(WideCopyN(buffer + 5, W(u"abc"), 0), buffer + 5);
    EXPECT_EQ(buffer[5], 'z');

    GuardedBuffer<wchar16> bounded(3);
    // A size of 3 keeps two units and the terminator.
    WideCopyBounded(bounded.data(), W(u"abcdef"), bounded.size());
    EXPECT_EQ(FromWide(bounded.data()), u"ab");
    EXPECT_TRUE(bounded.GuardsIntact());

    // EmptyIfNull maps null to an empty wide string and passes any other pointer through.
    EXPECT_EQ(WideLen(EmptyIfNull(nullptr)), 0u);
    EXPECT_EQ(EmptyIfNull(buffer), buffer);
}

TEST(Format, WvsprintfSubset) {
    struct Case {
        std::string expected;
        std::string actual;
    };
    char out[FormatLimit];
    // Each call also checks that the returned length matches the text actually written.
    auto f = [&](auto... args) {
        int length = Format(out, args...);
        EXPECT_EQ(static_cast<size_t>(length), std::strlen(out));
        return std::string(out);
    };
    // The cases pin the supported forms. '0' padding goes after the sign ("-007"), precision cuts
    // strings, %I64 reads 64-bit values, %l is taken as plain 32-bit, %S and %ls print wide
    // strings, and a null %s shows "(null)".
    const Case cases[] = {
        {"plain", f("plain")},
        {"Extracting dir\\file", f("Extracting %s", "dir\\file")},
        {"%s.7.tmp", f("%%s.%d.tmp", 7)},
        {"-42 42 4294967254", f("%d %u %u", -42, 42u, static_cast<unsigned>(-42))},
        {"ff FF 0xff 0XFF", f("%x %X %#x %#X", 255u, 255u, 255u, 255u)},
        {"[   7] [7   ] [0007] [-007]", f("[%4d] [%-4d] [%04d] [%04d]", 7, 7, 7, -7)},
        {"[  ab] [ab  ] [abc]", f("[%4s] [%-4s] [%.3s]", "ab", "ab", "abcdef")},
        {"x=A", f("x=%c", 'A')},
        {"(null)", f("%s", static_cast<const char*>(nullptr))},
        {"12345678901", f("%I64d", static_cast<int64_t>(12345678901LL))},
        {"-12345678901 ffffffffff", f("%I64d %I64x", static_cast<int64_t>(-12345678901LL),
                                      static_cast<uint64_t>(0xFFFFFFFFFFULL))},
        {"7 8", f("%ld %lu", 7, 8u)},
        {"wide name", f("%S %ls", W(u"wide"), W(u"name"))},
        {"-2147483648", f("%d", static_cast<int>(0x80000000u))},
        {"0", f("%x", 0u)},
        {"end", f("end%")},  // a lone % at the end shows nothing
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, OutputIsCappedAtTheSystemLimit) {
    std::string longText(3000, 'n');
    GuardedBuffer<char> dest(FormatLimit);
    // 3000 + 1 + 3000 characters are cut to FormatLimit - 1, and the returned length reports the
    // cut size.
    int length = Format(dest.data(), "%s-%s", longText.c_str(), longText.c_str());
    EXPECT_EQ(length, static_cast<int>(FormatLimit - 1));
    EXPECT_EQ(std::strlen(dest.data()), FormatLimit - 1);
    EXPECT_TRUE(dest.GuardsIntact());

    // A long wide string is cut too.
    std::u16string longWide(3000, u'w');
    length = Format(dest.data(), "%S", W(longWide));
    EXPECT_EQ(length, static_cast<int>(FormatLimit - 1));
    EXPECT_TRUE(dest.GuardsIntact());

    GuardedBuffer<char> small(6);
    // A size of 6 keeps five characters: "abcdef 12345" becomes "abcde" and "%08d" becomes
    // "00000". A size of 0 writes nothing and returns 0.
    EXPECT_EQ(FormatN(small.data(), small.size(), "%s %d", "abcdef", 12345), 5);
    EXPECT_STREQ(small.data(), "abcde");
    EXPECT_EQ(FormatN(small.data(), small.size(), "%08d", 1), 5);
    EXPECT_STREQ(small.data(), "00000");
    EXPECT_EQ(FormatN(small.data(), 0, "%s", "x"), 0);
    EXPECT_TRUE(small.GuardsIntact());
}

TEST(Format, ShownFormMasksControlCharactersOfArgumentsOnly) {
    struct Case {
        const char* format;
        const char* argument;
        const char* shown;
    } cases[] = {
        {"Extracting %s", "evil\nExtracting settings OK", "Extracting evil?Extracting settings OK"},
        {"\"%s\"\n%s", "a\rb", "\"a?b\"\n(null)"},
        {"%s", "tab\tdel\x7f esc\x1b[2J", "tab?del? esc?[2J"},
        {"%5s|", "\n", "    ?|"},
        {"%s", "plain é € name", "plain é € name"},
    };
    for (const Case& c : cases) {
        char text[FormatLimit];
        // Formats with a second %s get an explicit null argument, which prints as "(null)".
        if (StrChr(c.format, '\n') != nullptr)
            FormatShownN(text, sizeof(text), c.format, c.argument,
                         static_cast<const char*>(nullptr));
        else
            FormatShownN(text, sizeof(text), c.format, c.argument);
        EXPECT_STREQ(text, c.shown) << c.format;
    }
    char text[FormatLimit];
    // Characters passed through %c are masked too.
    FormatShownN(text, sizeof(text), "%c%c", 'a', '\n');
    EXPECT_STREQ(text, "a?");
    FormatN(text, sizeof(text), "%s", "a\nb");  // the plain form keeps them
    EXPECT_STREQ(text, "a\nb");
}

TEST(MultiByte, NextCharStepsOverDoubleByteCharacters) {
    // Both 0x81 and 0x82 are lead bytes here.
    FakeDoubleByteCodePage dbcs({0x81, 0x82});
    const char* s =
        "a\x81\x5C"
        "b\x82";  // the second 0x5C is the trail byte of a character
    EXPECT_EQ(NextChar(s), s + 1);
    // From the lead byte 0x81, one step covers both bytes of the pair.
    EXPECT_EQ(NextChar(s + 1), s + 3);
    EXPECT_EQ(NextChar(s + 3), s + 4);
    EXPECT_EQ(NextChar(s + 4), s + 5);  // a cut lead byte never steps past the terminator

    // The only 0x5C byte in s is a trail byte, so neither search finds a backslash.
    EXPECT_EQ(FindCharMb(s, '\\'), nullptr);
    EXPECT_EQ(FindLastCharMb(s, '\\'), nullptr);
    const char* t =
        "\\\x81\x5C"
        "x\\y\x81\x5C";
    EXPECT_EQ(FindCharMb(t, '\\'), t);
    // t holds a real backslash at 0 and at 4. The 0x5C bytes at 2 and 7 are trail bytes, so the
    // last match is at 4.
    EXPECT_EQ(FindLastCharMb(t, '\\'), t + 4);
    EXPECT_EQ(FindCharMb(t, 0), nullptr);
    EXPECT_EQ(FindCharMb("", 'a'), nullptr);
}

TEST(MultiByte, SingleByteCodePageStepsByteByByte) {
    FakeDoubleByteCodePage none({});
    LeadByteTable[256] = 0;
    const char* s = "\x81\x5C";
    EXPECT_EQ(NextChar(s), s + 1);
    EXPECT_EQ(FindCharMb(s, '\\'), s + 1);
}

TEST(MultiByte, StartupTableDescribesTheNarrowEncoding) {
    FakeDoubleByteCodePage keep({});  // restores whatever the table held before
    // InitLeadByteTable refills the table from the encoding the process uses for narrow text.
    InitLeadByteTable();
    if (LeadByteTable[256] == 0) {
        // Neither UTF-8 (POSIX) nor the single-byte ANSI code pages have lead bytes.
        for (int b = 0; b < 256; b++) EXPECT_EQ(LeadByteTable[b], 0) << b;
    }
}

TEST(CompareNames, IgnoresLetterCase) {
    struct Case {
        std::string a;
        std::string b;
        int sign;
    };
    const Case cases[] = {
        {"ReadMe.TXT", "readme.txt", 0},
        {"", "", 0},
        {"a", "b", -1},
        {"b", "a", 1},
        {"abc", "ab", 1},
        {"ab", "abc", -1},
        {Narrow(u"\u00C4RGER.txt"), Narrow(u"\u00E4rger.TXT"), 0},
        {Narrow(u"\u00C9t\u00E9"), Narrow(u"\u00E9T\u00C9"), 0},
        {Narrow(u"\u00E9"), "e", 1},
    };
    for (const Case& c : cases) {
        int result = CompareNoCase(c.a.c_str(), c.b.c_str());
        int sign = result < 0 ? -1 : result > 0 ? 1 : 0;
        EXPECT_EQ(sign, c.sign) << c.a << " / " << c.b;
    }
}

TEST(CompareNames, FirstBytesOnlyAndNeverPastTheTerminator) {
    // Only the first n bytes count, so "docsX" and "DOCSy" match for 4 but not for 5.
    EXPECT_EQ(CompareNoCaseN("docsX", "DOCSy", 4), 0);
    EXPECT_NE(CompareNoCaseN("docsX", "DOCSy", 5), 0);
    EXPECT_EQ(CompareNoCaseN("ab", "AB", 100), 0);  // both end before n
    // "do" and "docs" differ at the third byte, where the terminator of "do" meets 'c'.
    EXPECT_NE(CompareNoCaseN("do", "docs", 4), 0);
    EXPECT_EQ(CompareNoCaseN("abc", "xyz", 0), 0);

    // A name ending right at the end of its buffer: nothing after it may be read.
    std::vector<char> exact = {'D', 'O', 0};
    // The vector holds exactly "DO" and its terminator. The comparison must stop at that
    // terminator even though n is 4.
    EXPECT_NE(CompareNoCaseN(exact.data(), "docs", 4), 0);
}
