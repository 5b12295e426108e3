// quzpack's command line: sizes, options, and passwords that never come from it.
#include <gtest/gtest.h>

#include "quzpack/command_line.hpp"
#include "quzpack/encryption.hpp"
#include "quzpack/password_source.hpp"

namespace {

TEST(PackerCommandLine, Sizes) {
    struct Case {
        const char* text;
        uint64_t value;  // 0: refused
    } cases[] = {
        {"100", 100},
        {"64k", 65536},
        {"64K", 65536},
        {"10m", 10485760},
        {"2g", 2147483648ull},
        {"1mb", 1048576},
        {"0", 0},
        {"", 0},
        {"k", 0},
        {"10x", 0},
        {"10kk", 0},
        {"99999999999999999999", 0},
        {"17179869184g", 0},
    };
    for (const Case& c : cases) {
        if (c.value == 0) {
            EXPECT_THROW(ParseSize(c.text), UsageError) << c.text;
        } else {
            EXPECT_EQ(ParseSize(c.text), c.value) << c.text;
        }
    }
}

TEST(PackerCommandLine, AddOptions) {
    CommandLine line = ParseCommandLine({"a", "-m5", "-s", "-hp", "--password-env", "PW", "-v",
                                         "10m", "--old-names", "-zcomment.txt", "--names=utf8",
                                         "-f", "out.quz", "dir", "file"});
    EXPECT_EQ(line.kind, CommandKind::Add);
    EXPECT_EQ(line.level, 5);
    EXPECT_TRUE(line.solid);
    EXPECT_TRUE(line.encrypt);
    EXPECT_TRUE(line.encryptHeaders);
    EXPECT_EQ(line.passwordEnv, "PW");
    EXPECT_EQ(line.volumeSize, 10u << 20);
    EXPECT_TRUE(line.oldVolumeNames);
    EXPECT_EQ(line.commentFile, "comment.txt");
    EXPECT_EQ(line.nameForm, UnicodeNameForm::Utf8);
    EXPECT_TRUE(line.overwrite);
    EXPECT_EQ(line.archive, "out.quz");
    EXPECT_EQ(line.inputs, (std::vector<std::string>{"dir", "file"}));
}

TEST(PackerCommandLine, Refusals) {
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"x"},
        {"a", "out.quz"},
        {"a", "-psecret", "out.quz", "dir"},
        {"a", "-hpsecret", "out.quz", "dir"},
        {"a", "--password-env", "PW", "out.quz", "dir"},  // without -p
        {"a", "--old-names", "out.quz", "dir"},           // without volumes
        {"a", "-m9", "out.quz", "dir"},
        {"l", "-psecret", "out.quz"},
        {"sfx", "out.quz"},
    };
    for (const auto& args : lines) EXPECT_THROW(ParseCommandLine(args), UsageError) << args.size();
}

TEST(PackerCommandLine, SfxAndList) {
    CommandLine sfx =
        ParseCommandLine({"sfx", "-m", "module.exe", "--admin", "setup.quz", "setup.exe"});
    EXPECT_EQ(sfx.kind, CommandKind::Sfx);
    EXPECT_EQ(sfx.module, "module.exe");
    EXPECT_TRUE(sfx.admin);
    EXPECT_EQ(sfx.output, "setup.exe");
    CommandLine list = ParseCommandLine({"l", "--password-env=PW", "setup.quz"});
    EXPECT_EQ(list.kind, CommandKind::List);
    EXPECT_TRUE(list.encrypt);
    EXPECT_EQ(list.passwordEnv, "PW");
}

// The module of sfx: --module in both forms; the old -m still works and says so.
TEST(PackerCommandLine, TheModuleOfSfx) {
    struct Case {
        std::vector<std::string> args;
        bool noted;
    };
    const Case cases[] = {
        {{"sfx", "--module", "m.exe", "a.quz", "o.exe"}, false},
        {{"sfx", "--module=m.exe", "a.quz", "o.exe"}, false},
        {{"sfx", "-m", "m.exe", "a.quz", "o.exe"}, true},
        {{"sfx", "-mm.exe", "a.quz", "o.exe"}, true},
    };
    for (const Case& c : cases) {
        CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.module, "m.exe") << c.args[1];
        EXPECT_EQ(line.archive, "a.quz") << c.args[1];
        EXPECT_EQ(c.noted, !line.notes.empty()) << c.args[1];
    }
    EXPECT_THROW(ParseCommandLine({"sfx", "--module"}), UsageError);
}

TEST(PackerCommandLine, HelpAndVersion) {
    struct Case {
        std::vector<std::string> args;
        CommandKind kind;
        std::string helpFor;
    };
    const Case cases[] = {
        {{"--version"}, CommandKind::Version, ""},
        {{"--help"}, CommandKind::Help, ""},
        {{"help", "sfx"}, CommandKind::Help, "sfx"},
        {{"a", "--help"}, CommandKind::Help, "a"},
        {{"a", "-m3", "x.quz", "-h"}, CommandKind::Help, "a"},  // wherever it stands
        {{"sfx", "--help"}, CommandKind::Help, "sfx"},
        {{"l", "--help"}, CommandKind::Help, "l"},
    };
    for (const Case& c : cases) {
        CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(c.kind, line.kind) << c.args[0];
        EXPECT_EQ(c.helpFor, line.helpFor) << c.args[0];
    }
    // After "--" it is a name to pack.
    CommandLine packed = ParseCommandLine({"a", "x.quz", "--", "--help"});
    EXPECT_EQ(CommandKind::Add, packed.kind);
    EXPECT_EQ(std::vector<std::string>{"--help"}, packed.inputs);
    // Each command's usage names its own options and every usage the exit codes.
    EXPECT_NE(std::string::npos, UsageText("sfx").find("--module"));
    EXPECT_EQ(std::string::npos, UsageText("sfx").find("--salt-per-file"));
    EXPECT_NE(std::string::npos, UsageText("a").find("exit codes"));
    EXPECT_NE(std::string::npos, VersionText().find("quzpack"));
}

TEST(PackerPasswords, WhatTheModuleCanTake) {
    EXPECT_TRUE(CheckPassword("secret").empty());
    EXPECT_TRUE(CheckPassword("pässwörd").empty());
    EXPECT_TRUE(CheckPassword(std::string(127, 'x')).empty());  // the module's whole buffer
    EXPECT_FALSE(CheckPassword("").empty());
    EXPECT_FALSE(CheckPassword(std::string(128, 'x')).empty());  // more than the module holds
    EXPECT_EQ(kMaxPasswordBytes + 1, static_cast<size_t>(kPasswordBufferSize));
    EXPECT_FALSE(CheckPassword(std::string(64, 'x') + std::string(32, '\xD0')).empty());
    EXPECT_FALSE(CheckPassword(std::string(50, '\xE2')).empty());  // not UTF-8
    EXPECT_FALSE(CheckPassword("tab\there").empty());
}

}  // namespace
