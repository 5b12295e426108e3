// Reading script lines, parameters and blocks, escapes, command names and the expansion
// of environment variables.
#include "script_fixture.hpp"

#include "setup/environment.hpp"

#include <string>
#include <vector>

namespace {

// What one ReadScriptLine call leaves: both buffers, whether "=" was seen, and the text where the
// next call would start.
struct LineResult {
    std::string name;
    std::string value;
    bool hasValue;
    bool atEnd;        // no line was read
    std::string rest;  // the text after the line end
};

// Both buffers are prefilled with 'z' so a missing terminator shows as stray letters. With
// withValue false a null value buffer is passed, which changes how "=" is read.
LineResult ReadLine(const std::string& text, bool withValue = true) {
    std::vector<char> name(ScriptTextSize, 'z');
    std::vector<char> value(ScriptTextSize, 'z');
    bool hasValue = true;
    const char* next =
        ReadScriptLine(text.c_str(), name.data(), withValue ? value.data() : nullptr, &hasValue);
    if (next == nullptr) return {"", "", hasValue, true, ""};
    return {name.data(), withValue ? value.data() : "", hasValue, false, next};
}

// Calls SplitParameter ScriptParameterCount times however soon the text ends, so every case lists
// that many parameters, empty ones included; once the end is passed, pos is null and the call
// yields an empty parameter.
std::vector<std::string> Parameters(const std::string& value) {
    std::vector<std::string> out;
    std::vector<char> parameter(ScriptTextSize);
    const char* pos = value.c_str();
    for (uint32_t i = 0; i < ScriptParameterCount; i++) {
        pos = SplitParameter(pos, parameter.data());
        out.push_back(parameter.data());
    }
    return out;
}

// ReadBlock returns memory the caller frees with MemFree, and a null result shows as "<null>".
std::string Block(const std::string& afterCommand) {
    char* block = ReadBlock(afterCommand.c_str());
    std::string text = block != nullptr ? block : "<null>";
    MemFree(block);
    return text;
}

}  // namespace

// The name ends at the first "=" and the value is everything after it, with nothing trimmed.
// Exactly one line end is consumed, so "x\n\ny" leaves "\ny" and "x\r\r\ny" leaves "\r\ny"; a
// leading ";" is not special here.
TEST(ScriptReader, Lines) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;
        bool hasValue;
        const char* rest;
    } cases[] = {
        {"text=Hello", "text", "Hello", true, ""},
        {"Path = x\r\nnext", "Path ", " x", true, "next"},
        {" Text=a", " Text", "a", true, ""},
        {"a=b=c\n", "a", "b=c", true, ""},
        {"noequals\r\n", "noequals", "", false, ""},
        {"=v", "", "v", true, ""},
        {"k=", "k", "", true, ""},
        {"k=  keep blanks  \r\n", "k", "  keep blanks  ", true, ""},
        {"\r\nsecond", "", "", false, "second"},
        {"x\n\ny", "x", "", false, "\ny"},
        {"x\ry", "x", "", false, "y"},  // a lone CR ends the line and keeps the next character
        {"x\r\r\ny", "x", "", false, "\r\ny"},
        {";comment=1", ";comment", "1", true, ""},
    };
    for (const Case& c : cases) {
        LineResult line = ReadLine(c.text);
        EXPECT_FALSE(line.atEnd) << c.text;
        EXPECT_EQ(line.name, c.name) << c.text;
        EXPECT_EQ(line.value, c.value) << c.text;
        EXPECT_EQ(line.hasValue, c.hasValue) << c.text;
        EXPECT_EQ(line.rest, c.rest) << c.text;
    }
}

// An empty text and a null one both return null and clear hasValue.
TEST(ScriptReader, EndOfTextAndLinesWithoutValueBuffer) {
    EXPECT_TRUE(ReadLine("").atEnd);
    bool hasValue = true;
    char name[ScriptTextSize];
    EXPECT_EQ(ReadScriptLine(nullptr, name, nullptr, &hasValue), nullptr);
    EXPECT_FALSE(hasValue);

    LineResult raw = ReadLine("Title=X\r\n", false);
    EXPECT_EQ(raw.name, "Title=X");  // "=" is ordinary without a value buffer
    EXPECT_FALSE(raw.hasValue);
}

// A 5000-character name keeps ScriptTextSize - 1 characters, the terminator taking the last byte,
// and the rest of the line is skipped so the next line is still found.
TEST(ScriptReader, OverlongLinesAreCut) {
    std::string longName(5000, 'n');
    LineResult line = ReadLine(longName + "\r\nnext");
    EXPECT_EQ(line.name, std::string(ScriptTextSize - 1, 'n'));
    EXPECT_EQ(line.rest, "next");

    // The "=" beyond what the line buffer keeps still makes a (now empty) value.
    LineResult late = ReadLine(longName + "=value\nnext");
    EXPECT_TRUE(late.hasValue);
    EXPECT_EQ(late.value, "");
    EXPECT_EQ(late.rest, "next");

    LineResult longValue = ReadLine("k=" + std::string(6000, 'v'));
    EXPECT_EQ(longValue.value.size(), ScriptTextSize - 3);  // line buffer minus "k="
}

// Only values are expanded. An unset variable, a lone "%" and "%%" stay as written, and two
// variables side by side both expand.
TEST(ScriptReader, EnvironmentExpansionInValuesOnly) {
    EnvGuard folder("VELMORA_TEST_FOLDER", "C:\\Temp");
    EnvGuard module("sfxname", "D:\\dl\\setup.exe");
    EnvGuard unset("VELMORA_TEST_UNSET", nullptr);
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {
        {"Path=%VELMORA_TEST_FOLDER%\\App", "Path", "C:\\Temp\\App"},
        {"Setup=%sfxname% /x", "Setup", "D:\\dl\\setup.exe /x"},
        {"%VELMORA_TEST_FOLDER%=1", "%VELMORA_TEST_FOLDER%", "1"},
        {"Text=%VELMORA_TEST_UNSET%!", "Text", "%VELMORA_TEST_UNSET%!"},
        {"Text=100% sure", "Text", "100% sure"},
        {"Text=%%", "Text", "%%"},
        {"Text=%sfxname%%sfxname%", "Text", "D:\\dl\\setup.exeD:\\dl\\setup.exe"},
    };
    for (const Case& c : cases) {
        LineResult line = ReadLine(c.text);
        EXPECT_EQ(line.name, c.name) << c.text;
        EXPECT_EQ(line.value, c.value) << c.text;
    }
}

// With a 16-byte buffer the result is "x", then 14 'b's, then the terminator; two 3000-character
// expansions are cut to the ScriptTextSize buffer the same way.
TEST(ScriptReader, ExpansionIsCutToItsBuffer) {
    std::string big(3000, 'b');
    EnvGuard guard("VELMORA_TEST_BIG", big.c_str());
    char out[16];
    ExpandEnvironmentPortable("x%VELMORA_TEST_BIG%", out, sizeof(out));
    EXPECT_EQ(std::string(out), "x" + std::string(14, 'b'));

    std::vector<char> value(ScriptTextSize);
    ExpandEnvironmentPortable("%VELMORA_TEST_BIG%%VELMORA_TEST_BIG%", value.data(), ScriptTextSize);
    EXPECT_EQ(std::string(value.data()).size(), ScriptTextSize - 1);
}

// Commas split the value and blanks after a comma are skipped, but the value's own leading and
// trailing blanks stay. Quotes group text that holds commas, and a doubled quote gives one quote,
// so "\"a\"\"b\"" and "a\"\"b" both give a"b.
TEST(ScriptReader, SplitParameter) {
    struct Case {
        const char* value;
        std::vector<std::string> parameters;
    } cases[] = {
        {"a, b,c", {"a", "b", "c", "", "", ""}},
        {"\"x,y\",z", {"x,y", "z", "", "", "", ""}},
        {"\"a\"\"b\"", {"a\"b", "", "", "", "", ""}},
        {"a\"\"b", {"a\"b", "", "", "", "", ""}},
        {"\"\"", {"", "", "", "", "", ""}},
        {"\"\",x", {"", "x", "", "", "", ""}},
        {"\"\"x", {"\"x", "", "", "", "", ""}},
        {"lone\"quote", {"lone\"quote", "", "", "", "", ""}},
        {"a,\t b", {"a", "b", "", "", "", ""}},
        {" a ,b", {" a ", "b", "", "", "", ""}},
        {"a,", {"a", "", "", "", "", ""}},
        {"1,2,3,4,5,6,7", {"1", "2", "3", "4", "5", "6"}},  // the rest is not read
        {"D,\"tools\\run.exe\" -x,My Tools", {"D", "tools\\run.exe -x", "My Tools", "", "", ""}},
        {"", {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parameters(c.value), c.parameters) << c.value;
}

// Each call returns where the next parameter starts: one past the comma, then the terminator
// itself after the last parameter.
TEST(ScriptReader, SplitParameterPositions) {
    char parameter[ScriptTextSize];
    const char* text = "a,b";
    const char* next = SplitParameter(text, parameter);
    EXPECT_EQ(next, text + 2);
    next = SplitParameter(next, parameter);
    EXPECT_STREQ(parameter, "b");
    EXPECT_EQ(next, text + 3);  // the end: the next call gives an empty parameter and none
    EXPECT_EQ(SplitParameter(next, parameter), nullptr);
    EXPECT_STREQ(parameter, "");
    EXPECT_EQ(SplitParameter(nullptr, parameter), nullptr);
}

// A first line holding "{" is dropped along with anything after the brace. Every kept line ends in
// CR LF with trailing blanks and tabs cut, and reading stops at "}" or at the end. A first line
// that is not the brace is kept as content, as the empty-line case shows.
TEST(ScriptReader, Blocks) {
    struct Case {
        const char* name;
        const char* text;
        const char* block;
    } cases[] = {
        {"braces and trailing blanks", "{\r\nLine one   \r\nLine two\r\n}\r\nTitle=after",
         "Line one\r\nLine two\r\n"},
        {"text after the brace is dropped", "{ dropped\nA\n}", "A\r\n"},
        {"empty line first", "\r\n{\r\nA\r\n}", "\r\n{\r\nA\r\n"},
        {"no closing brace", "{\nA\nB", "A\r\nB\r\n"},
        {"tabs at the end go too", "{\nA\t \t\n}", "A\r\n"},
        {"equals is ordinary", "{\nTitle=X\n}", "Title=X\r\n"},
        {"empty block", "{\n}\n", ""},
        {"nothing follows", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Block(c.text), c.block) << c.name;
}

// Forty lines of 4000 characters overflow the block buffer; the result fills ScriptBlockSize - 1
// bytes and still ends in CR LF.
TEST(ScriptReader, LongBlocksAreCut) {
    std::string text = "{\n";
    for (int i = 0; i < 40; i++) text += std::string(4000, 'x') + "\n";
    std::string block = Block(text);
    EXPECT_EQ(block.size(), ScriptBlockSize - 1);
    EXPECT_EQ(block.substr(block.size() - 2), "\r\n");
}

// Only "\n" and a doubled backslash change. Any other backslash stays, a trailing one included, so
// a path such as "c:\temp" survives.
TEST(ScriptReader, UnescapeText) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"First line\\nSecond line", "First line\nSecond line"},
        {"a\\\\n", "a\\n"},
        {"c:\\temp", "c:\\temp"},
        {"end\\", "end\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back(0);
        UnescapeText(buffer.data());
        EXPECT_STREQ(buffer.data(), c.out) << c.in;
    }
}

// Names match in any case but only in full: a blank on either side, an extra or missing letter, an
// empty name or a ";" prefix gives None.
TEST(ScriptReader, CommandNames) {
    struct Case {
        const char* name;
        ScriptCommand command;
    } cases[] = {
        {"Delete", ScriptCommand::Delete},     {"text", ScriptCommand::Text},
        {"TITLE", ScriptCommand::Title},       {"Path", ScriptCommand::Path},
        {"silent", ScriptCommand::Silent},     {"OverWrite", ScriptCommand::Overwrite},
        {"Setup", ScriptCommand::Setup},       {"tempmode", ScriptCommand::TempMode},
        {"License", ScriptCommand::License},   {"PRESETUP", ScriptCommand::Presetup},
        {"ExtSign", ScriptCommand::ExtSign},   {"shortcut", ScriptCommand::Shortcut},
        {"SavePath", ScriptCommand::SavePath}, {"Path ", ScriptCommand::None},
        {" Path", ScriptCommand::None},        {"Paths", ScriptCommand::None},
        {"Pat", ScriptCommand::None},          {"", ScriptCommand::None},
        {";Path", ScriptCommand::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindScriptCommand(c.name), c.command) << '"' << c.name << '"';
}
