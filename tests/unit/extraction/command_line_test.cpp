// The module's command line: the tail after the program name and the silent switch.
#include "extraction/command_line.hpp"

#include <gtest/gtest.h>

#include <string>

#include "extraction/settings.hpp"

namespace {

struct CommandLineCase {
    const char* line;
    const char* tail;
    bool silent;
};

void ResetCommandLineSettings() {
    sfxSettings.commandTail[0] = 0;
    sfxSettings.silentMode = 0;
    sfxSettings.silentFromCommandLine = false;
}

TEST(ParseCommandLine, TailAndSilentSwitch) {
    const CommandLineCase cases[] = {
        {"setup.exe -s", " -s", true},
        {"setup.exe /s", " /s", true},
        {"setup.exe /S", " /S", true},
        {"setup.exe -S /D=x", " -S /D=x", true},
        {"setup.exe /s /D=x", " /s /D=x", true},  // the switch stays in the tail
        {"setup.exe x-s", " x-s", false},         // minus not after a space
        {"setup.exe /sx", " /sx", false},
        {"setup.exe \"/s\"", " \"/s\"", false},     // inside quotes
        {"setup.exe \"a\" /s", " \"a\" /s", true},  // quotes closed again
        {"setup.exe a/s", " a/s", true},            // a slash starts a switch anywhere
        {"\"C:\\Program Files\\setup.exe\" /s", " /s", true},
        {"\"C:\\x\\setup.exe\"/s", "/s", true},
        {"setup.exe", "", false},
        {"setup.exe    ", "", false},          // spaces only
        {"\"C:\\x\\setup.exe /s", "", false},  // the quoted name never ends
        {"\"C:\\x\\setup.exe\"", "", false},
        {"", "", false},
    };
    for (const CommandLineCase& c : cases) {
        ResetCommandLineSettings();
        ParseCommandLine(c.line);
        EXPECT_STREQ(sfxSettings.commandTail, c.tail) << c.line;
        EXPECT_EQ(sfxSettings.silentMode, c.silent ? 1 : 0) << c.line;
        EXPECT_EQ(sfxSettings.silentFromCommandLine, c.silent) << c.line;
    }
    ResetCommandLineSettings();
}

TEST(ParseCommandLine, LongTailIsCutToTheBuffer) {
    ResetCommandLineSettings();
    std::string line = "setup.exe " + std::string(5000, 'a') + " /s";
    ParseCommandLine(line.c_str());
    EXPECT_EQ(std::string(sfxSettings.commandTail).size(), sizeof(sfxSettings.commandTail) - 1);
    EXPECT_EQ(sfxSettings.commandTail[0], ' ');
    ResetCommandLineSettings();
}

TEST(ParseCommandLine, NoCommandLineLeavesTheTailEmpty) {
    ResetCommandLineSettings();
    ParseCommandLine(nullptr);
    EXPECT_STREQ(sfxSettings.commandTail, "");
    EXPECT_EQ(sfxSettings.silentMode, 0);
}

}  // namespace
