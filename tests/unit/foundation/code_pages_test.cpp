// Conversions between UTF-8, UTF-16, the narrow code page and the OEM code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/code_pages.hpp"
#include "text_test_helpers.hpp"

using namespace text_test;

namespace {

// destSize is in units and includes the terminator. expected lists the units before the
// terminator.
struct Utf8Case {
    const char* description;
    std::string bytes;
    size_t destSize;
    std::vector<wchar16> expected;
};

}  // namespace

TEST(Utf8ToWide, DecodesAndStopsAsArchiveNamesRequire) {
    // Decoding stops at the first invalid or cut-off sequence and keeps what came before, with no
    // replacement character. A surrogate pair is written only if both units and the terminator
    // fit: with size 3 after "a", two units are left, so it stops at "a".
    const Utf8Case cases[] = {
        {"ascii and two-byte", "\x41\xC3\xA9", 16, {0x41, 0xE9}},
        {"three-byte", "\xE2\x82\xAC!", 16, {0x20AC, '!'}},
        {"four-byte pair", "\xF0\x9F\x98\x80", 16, {0xD83D, 0xDE00}},
        {"pair needs two units",
         "a\xF0\x9F\x98\x80"
         "b",
         3,
         {'a'}},
        {"pair with exactly two left",
         "\xF0\x9F\x98\x80"
         "b",
         3,
         {0xD83D, 0xDE00}},
        {"lone continuation",
         "a\x80"
         "b",
         16,
         {'a'}},
        {"cut at terminator", "a\xC3", 16, {'a'}},
        {"three-byte cut short", "a\xE2\x82", 16, {'a'}},
        {"four-byte cut short", "\xF0\x9F\x98", 16, {}},
        {"continuation missing",
         "\xC3"
         "A",
         16,
         {}},
        {"F8 lead", "x\xF8\x80\x80\x80\x80", 16, {'x'}},
        {"FF lead", "\xFF", 16, {}},
        {"overlong zero ends the string",
         "\xC0\x80"
         "abc",
         16,
         {}},
        {"overlong slash is decoded", "\xC0\xAF", 16, {0x2F}},
        {"encoded surrogate is decoded", "\xED\xA0\x80", 16, {0xD800}},
        {"above 0x10FFFF", "a\xF7\xBF\xBF\xBF", 16, {'a'}},
        {"largest code point", "\xF4\x8F\xBF\xBF", 16, {0xDBFF, 0xDFFF}},
        {"size one", "abc", 1, {}},
        {"size two", "abc", 2, {'a'}},
        {"exact fit", "abc", 4, {'a', 'b', 'c'}},
        {"empty", "", 16, {}},
    };
    for (const Utf8Case& c : cases) {
        // Every case checks that nothing was written outside its destSize units, whether decoding
        // stops early or fills the buffer.
        GuardedBuffer<wchar16> dest(c.destSize, 0x7777);
        Utf8ToWide(c.bytes.c_str(), dest.data(), dest.size());
        std::vector<wchar16> got(dest.data(), dest.data() + WideLen(dest.data()));
        EXPECT_EQ(got, c.expected) << c.description;
        EXPECT_TRUE(dest.GuardsIntact()) << c.description;
    }
}

TEST(Utf8ToWide, ZeroSizeWritesNothing) {
    GuardedBuffer<wchar16> dest(0);
    // Size zero leaves room for no terminator, so nothing may be written at all.
    Utf8ToWide("abc", dest.data(), 0);
    EXPECT_TRUE(dest.GuardsIntact());
}

TEST(Utf8ToWide, LongNamesStayInsideTheBuffer) {
    std::string longName;
    for (int i = 0; i < 1400; i++) longName += "\xC3\xA9";  // 1400 characters
    GuardedBuffer<wchar16> dest(1023);
    // 1400 two-byte characters into 1023 units: 1022 fit, and the last unit holds the terminator.
    Utf8ToWide(longName.c_str(), dest.data(), dest.size());
    EXPECT_EQ(WideLen(dest.data()), 1022u);
    EXPECT_TRUE(dest.GuardsIntact());
}

TEST(Utf8RoundTrip, WideToUtf8AndBack) {
    const std::u16string names[] = {u"",
                                    u"plain.txt",
                                    u"\u00E9t\u00E9",
                                    u"\u4E2D\u6587",
                                    u"smile\U0001F600.txt",
                                    std::u16string(1023, u'\u0436')};
    for (const std::u16string& name : names) {
        // Three bytes per unit plus a terminator is enough for any of these names. A surrogate
        // pair is two units and four bytes.
        std::vector<char> utf8(name.size() * 3 + 1);
        ASSERT_TRUE(WideToUtf8(W(name), utf8.data(), utf8.size()));
        std::vector<wchar16> back(name.size() + 1);
        ASSERT_TRUE(Utf8ToWideReplacing(utf8.data(), back.data(), back.size()));
        EXPECT_EQ(FromWide(back.data()), name);
    }
}

TEST(Utf8RoundTrip, MalformedInputAndLoneSurrogatesBecomeReplacementCharacters) {
    wchar16 wide[16];
    // The replacing variant turns each bad or cut-off sequence into U+FFFD and goes on, where
    // Utf8ToWide would stop.
    EXPECT_TRUE(
        Utf8ToWideReplacing("a\x80"
                            "b\xC3",
                            wide, 16));
    EXPECT_EQ(FromWide(wide), u"a\uFFFDb\uFFFD");
    EXPECT_TRUE(Utf8ToWideReplacing("\xC0\xAF\xED\xA0\x80", wide, 16));  // overlong, surrogate
    EXPECT_EQ(FromWide(wide), u"\uFFFD\uFFFD\uFFFD");

    const wchar16 lone[] = {'a', 0xD800, 'b', 0xDC00, 0};
    char narrow[32];
    // Lone surrogates in the wide input become U+FFFD encoded as EF BF BD.
    EXPECT_TRUE(WideToUtf8(lone, narrow, sizeof(narrow)));
    EXPECT_STREQ(narrow,
                 "a\xEF\xBF\xBD"
                 "b\xEF\xBF\xBD");
}

TEST(Utf8RoundTrip, TooSmallDestinationKeepsWholeCharacters) {
    GuardedBuffer<char> narrow(4);
    // Four bytes hold "a", one e-acute (two bytes) and the terminator. The second e-acute is
    // dropped whole, not cut, and the call reports false.
    EXPECT_FALSE(WideToUtf8(W(u"a\u00E9\u00E9"), narrow.data(), narrow.size()));
    EXPECT_STREQ(narrow.data(), "a\xC3\xA9");
    EXPECT_TRUE(narrow.GuardsIntact());

    GuardedBuffer<wchar16> wide(2);
    // The pair needs two units plus a terminator in a two-unit buffer, so nothing is kept and only
    // the terminator is written.
    EXPECT_FALSE(Utf8ToWideReplacing("\xF0\x9F\x98\x80", wide.data(), wide.size()));
    EXPECT_EQ(wide.data()[0], 0);
    EXPECT_TRUE(wide.GuardsIntact());
    EXPECT_FALSE(WideToUtf8(W(u"a"), narrow.data(), 0));
}

TEST(NarrowAndWide, NamesTheNarrowCodePageHoldsRoundTrip) {
    const std::u16string names[] = {u"", u"setup.exe",
                                    u"caf\u00E9\\na\u00EFve \u00C5ngstr\u00F6m.txt"};
    for (const std::u16string& name : names) {
        char narrow[kNameBufferSize];
        // Every character here exists in the narrow code page, so conversion there and back gives
        // the same units.
        ASSERT_TRUE(WideToNarrow(W(name), narrow, sizeof(narrow)));
        wchar16 back[kNameBufferSize];
        ASSERT_TRUE(NarrowToWide(narrow, back, kNameBufferSize));
        EXPECT_EQ(FromWide(back), name);
    }
}

TEST(NarrowAndWide, ResultsThatDoNotFitLeaveAnEmptyDestination) {
    std::u16string longName(1500, u'a');
    GuardedBuffer<char> narrow(kNameBufferSize);
    // A result too long for the destination is not cut: the destination is left as an empty string
    // and the call returns false.
    EXPECT_FALSE(WideToNarrow(W(longName), narrow.data(), narrow.size()));
    EXPECT_STREQ(narrow.data(), "");
    EXPECT_TRUE(narrow.GuardsIntact());

    std::string longNarrow(1500, 'b');
    GuardedBuffer<wchar16> wide(kNameBufferSize);
    EXPECT_FALSE(NarrowToWide(longNarrow.c_str(), wide.data(), wide.size()));
    EXPECT_EQ(wide.data()[0], 0);
    EXPECT_TRUE(wide.GuardsIntact());

    // A destination size of zero also fails, and writes nothing.
    EXPECT_FALSE(WideToNarrow(W(u"x"), narrow.data(), 0));
    EXPECT_FALSE(NarrowToWide("x", wide.data(), 0));
    EXPECT_TRUE(narrow.GuardsIntact());
    EXPECT_TRUE(wide.GuardsIntact());
}

TEST(LittleEndianBytes, UnitsAsBytePairs) {
    const wchar16 units[] = {0x0041, 0x20AC, 0, 0x1234};
    uint8_t bytes[8];
    std::memset(bytes, 0xEE, sizeof(bytes));
    // The destination pointer is returned. Writing stops after the zero unit, which itself is
    // written as two zero bytes, so the last pair keeps its 0xEE fill.
    EXPECT_EQ(WideToLeBytes(units, bytes, 4), bytes);
    const uint8_t expected[] = {0x41, 0x00, 0xAC, 0x20,
                                0x00, 0x00, 0xEE, 0xEE};  // stops after the zero unit
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(expected, expected + 8));

    wchar16 back[4] = {0x7777, 0x7777, 0x7777, 0x7777};
    // Reading back also stops after the zero unit, so back[3] keeps its 0x7777 fill.
    EXPECT_EQ(LeBytesToWide(bytes, back, 4), back);
    EXPECT_EQ(back[0], 0x0041);
    EXPECT_EQ(back[1], 0x20AC);
    EXPECT_EQ(back[2], 0);
    EXPECT_EQ(back[3], 0x7777);

    // Count limits both directions when no zero unit comes.
    std::memset(bytes, 0xEE, sizeof(bytes));
    // With a count of 1, only the first unit is converted, so byte 2 keeps its fill. back[1] still
    // holds 0x20AC from the earlier conversion.
    WideToLeBytes(units, bytes, 1);
    EXPECT_EQ(bytes[2], 0xEE);
    LeBytesToWide(expected, back, 1);
    EXPECT_EQ(back[1], 0x20AC);
}

TEST(OemCodePage, ConvertsToAndFromTheNarrowForm) {
    // CP437: 0x82 e-acute, 0x90 E-acute, 0x81 u-umlaut, 0xE1 sharp s.
    char buffer[kNameBufferSize] =
        "caf\x82 \x81"
        "ber \xE1";
    // Source and destination are the same buffer. The result is checked through its wide form,
    // since the narrow code page may be UTF-8 or single-byte.
    OemToAnsi(buffer, buffer, sizeof(buffer));  // in place
    wchar16 wide[kNameBufferSize];
    ASSERT_TRUE(NarrowToWide(buffer, wide, kNameBufferSize));
    EXPECT_EQ(FromWide(wide), u"caf\u00E9 \u00FCber \u00DF");

    AnsiToOem(buffer, buffer, sizeof(buffer));  // back, in place
    EXPECT_STREQ(buffer,
                 "caf\x82 \x81"
                 "ber \xE1");

    // The result goes into the shared OemNameBuffer, and that buffer is returned.
    char* shared = OemToAnsiShared("\x82t\x82");
    EXPECT_EQ(shared, OemNameBuffer);
    EXPECT_EQ(std::string(shared), Narrow(u"\u00E9t\u00E9"));

    // A character the OEM code page lacks.
    std::string chinese = Narrow(u"a\u4E2Db");
    char oem[16];
    // A character the OEM code page lacks becomes '?'.
    AnsiToOem(chinese.c_str(), oem, sizeof(oem));
    EXPECT_STREQ(oem, "a?b");
}

TEST(OemCodePage, InPlaceConversionOfAFullBufferStaysInside) {
    GuardedBuffer<char> buffer(kNameBufferSize);
    // 1023 OEM e-acute bytes and a terminator fill the whole buffer before the in-place
    // conversion.
    std::memset(buffer.data(), '\x82', kNameBufferSize - 1);
    buffer.data()[kNameBufferSize - 1] = 0;
    OemToAnsi(buffer.data(), buffer.data(), buffer.size());
    EXPECT_TRUE(buffer.GuardsIntact());
    size_t length = std::strlen(buffer.data());
    ASSERT_LT(length, kNameBufferSize);
    // Only whole characters: every one of them decodes as e-acute.
    wchar16 wide[kNameBufferSize];
    ASSERT_TRUE(NarrowToWide(buffer.data(), wide, kNameBufferSize));
    size_t count = WideLen(wide);
    // In a UTF-8 narrow code page each e-acute takes two bytes, so 511 whole ones (1022 bytes) fit
    // before the terminator. A single-byte code page keeps all 1023.
    EXPECT_EQ(count, NarrowIsUtf8() ? 511u : 1023u);
    for (size_t i = 0; i < count; i++) ASSERT_EQ(wide[i], 0xE9);

    // A small destination cuts the result.
    GuardedBuffer<char> small(4);
    OemToAnsi("\x82\x82\x82\x82", small.data(), small.size());
    EXPECT_TRUE(small.GuardsIntact());
    // A four-byte destination leaves three bytes for text: one two-byte e-acute in UTF-8, or three
    // single bytes.
    EXPECT_EQ(std::strlen(small.data()), NarrowIsUtf8() ? 2u : 3u);
    AnsiToOem("abcdef", small.data(), small.size());
    EXPECT_STREQ(small.data(), "abc");
    EXPECT_TRUE(small.GuardsIntact());
}

TEST(OemCodePage, BufferConversionKeepsZeroBytes) {
    const char text[] = {'a', '\x82', 0, 'b'};
    char out[16];
    // The source length is given explicitly, so the zero byte is converted and kept. The return
    // value is the number of bytes written, which may include zeros.
    size_t length = OemToAnsiBuffer(text, sizeof(text), out, sizeof(out));
    std::string expected = "a" + Narrow(u"\u00E9") + std::string(1, '\0') + "b";
    EXPECT_EQ(std::string(out, length), expected);

    GuardedBuffer<char> tight(2);
    length = OemToAnsiBuffer(text, sizeof(text), tight.data(), tight.size());
    // A two-byte destination keeps at most two bytes, and the leading "a" always comes first.
    EXPECT_LE(length, 2u);
    EXPECT_EQ(tight.data()[0], 'a');
    EXPECT_TRUE(tight.GuardsIntact());
}

TEST(UpperCase, OemAndAnsiCharacters) {
    EXPECT_EQ(UpperOemChar('a'), 'A');
    EXPECT_EQ(UpperOemChar('Z'), 'Z');
    EXPECT_EQ(UpperOemChar('1'), '1');
    // OEM letters outside ASCII have their own upper-case codes in the OEM code page.
    EXPECT_EQ(UpperOemChar('\x82'), '\x90');  // e-acute -> E-acute in CP437
    EXPECT_EQ(UpperOemChar('\x81'), '\x9A');  // u-umlaut -> U-umlaut
    EXPECT_EQ(UpperAnsiChar('a'), 'A');
    EXPECT_EQ(UpperAnsiChar('q'), 'Q');
    // Characters with no case, such as punctuation, come back unchanged.
    EXPECT_EQ(UpperAnsiChar('.'), '.');
    EXPECT_EQ(UpperAnsiChar('*'), '*');
}
