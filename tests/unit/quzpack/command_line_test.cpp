// quzpack's command line: sizes, options, and passwords that never come from it.
#include <gtest/gtest.h>

#include <functional>

#include "quzpack/command_line.hpp"
#include "quzpack/encryption.hpp"
#include "quzpack/password_source.hpp"

namespace {

// k, m and g multiply by 1024, 1024² and 1024³, k in either case, and "mb" is accepted too. A
// value of 0 in this table means the text must be refused.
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
    // Refused texts are zero, empty text, a bare suffix, an unknown or doubled suffix, and a
    // number beyond 64 bits. 17179869184g is also refused: it is 2^34 × 2^30 = 2^64, so it
    // overflows only after the multiplication.
    for (const Case& c : cases) {
        if (c.value == 0) {
            EXPECT_THROW(ParseSize(c.text), UsageError) << c.text;
        } else {
            EXPECT_EQ(ParseSize(c.text), c.value) << c.text;
        }
    }
}

// -hp alone sets both encrypt and encryptHeaders and is enough for --password-env. Here -m5 is the
// level, -f turns on overwrite, and -v 10m gives 10 << 20 bytes.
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

TEST(PackerCommandLine, Threads) {
    const struct {
        std::vector<std::string> args;
        unsigned threads;
    } cases[] = {
        {{"a", "out.quz", "dir"}, 0},  // one per processor
        {{"a", "-t", "2", "out.quz", "dir"}, 2},
        {{"a", "-t4", "out.quz", "dir"}, 4},
        {{"a", "--threads=1", "out.quz", "dir"}, 1},
    };
    // 0 stands for the default thread count. -t0, a non-number, an empty or negative value and
    // 99999 are all refused.
    for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.args).threads, c.threads) << c.args[1];
    for (const char* bad : {"-t0", "-tx", "--threads=", "--threads=-1", "-t99999"})
        EXPECT_THROW(ParseCommandLine({"a", bad, "out.quz", "dir"}), UsageError) << bad;
}

TEST(PackerCommandLine, Refusals) {
    // Refused: no command, extract without an archive, add without inputs, any password written on
    // the line itself, --password-env without -p, --old-names without volumes, --solid-size
    // without -s or with a zero or bad size, level 9, and sfx without its output.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"x"},
        {"a", "out.quz"},
        {"a", "-psecret", "out.quz", "dir"},
        {"a", "-hpsecret", "out.quz", "dir"},
        {"a", "--password-env", "PW", "out.quz", "dir"},  // without -p
        {"a", "--old-names", "out.quz", "dir"},           // without volumes
        {"a", "--solid-size", "1m", "out.quz", "dir"},    // without -s
        {"a", "-s", "--solid-size=0", "out.quz", "dir"},
        {"a", "-s", "--solid-size=1x", "out.quz", "dir"},
        {"a", "-m9", "out.quz", "dir"},
        {"l", "-psecret", "out.quz"},
        {"sfx", "out.quz"},
    };
    // A failure is named by the argument count, since the list cannot be streamed whole.
    for (const auto& args : lines) EXPECT_THROW(ParseCommandLine(args), UsageError) << args.size();
}

TEST(PackerCommandLine, SfxAndList) {
    // For sfx, -m takes the module's name; for add it sets the level.
    CommandLine sfx =
        ParseCommandLine({"sfx", "-m", "module.exe", "--admin", "setup.quz", "setup.exe"});
    EXPECT_EQ(sfx.kind, CommandKind::Sfx);
    EXPECT_EQ(sfx.module, "module.exe");
    EXPECT_TRUE(sfx.admin);
    EXPECT_EQ(sfx.output, "setup.exe");
    // For list, --password-env alone sets encrypt.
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
        // The -m forms add a note, while the --module forms leave notes empty.
        CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.module, "m.exe") << c.args[1];
        EXPECT_EQ(line.archive, "a.quz") << c.args[1];
        EXPECT_EQ(c.noted, !line.notes.empty()) << c.args[1];
    }
    // --module with no value after it is refused.
    EXPECT_THROW(ParseCommandLine({"sfx", "--module"}), UsageError);
}

// Every option with a value takes it in both spellings: "--name VALUE" and "--name=VALUE"
// (short ones: "-x VALUE" and "-xVALUE"), with the same result.
TEST(PackerCommandLine, ValuesInBothForms) {
    // One option case: the arguments before the option, its value, the positionals after it, and a
    // getter that renders the parsed field back as text to compare with the value.
    struct Case {
        std::vector<std::string> before;  // the command and what it needs besides
        std::string option;
        std::string value;
        std::vector<std::string> after;  // the positional arguments
        std::function<std::string(const CommandLine&)> taken;
    };
    const std::vector<std::string> add = {"out.quz", "dir"};
    const std::vector<std::string> sfx = {"a.quz", "o.exe"};
    // Only the utf16 form matters here; any other form maps to "other", so the expectation fails.
    auto form = [](CommentForm f) { return f == CommentForm::Utf16 ? "utf16" : "other"; };
    // Sizes are rendered back in units of 2^20, so 10m parses to 10 << 20 and shifts back to
    // "10m".
    const Case cases[] = {
        {{"a", "-p"},
         "--password-env",
         "PW",
         add,
         [](const CommandLine& l) { return l.passwordEnv; }},
        {{"a"},
         "-v",
         "10m",
         add,
         [](const CommandLine& l) { return std::to_string(l.volumeSize >> 20) + "m"; }},
        {{"a", "-s"},
         "--solid-size",
         "64m",
         add,
         [](const CommandLine& l) { return std::to_string(l.solidSize >> 20) + "m"; }},
        {{"a"}, "-z", "c.txt", add, [](const CommandLine& l) { return l.commentFile; }},
        {{"a"},
         "--comment-form",
         "utf16",
         add,
         [&](const CommandLine& l) { return form(l.commentForm); }},
        {{"a"},
         "--names",
         "utf8",
         add,
         [](const CommandLine& l) { return l.nameForm == UnicodeNameForm::Utf8 ? "utf8" : "?"; }},
        {{"a"},
         "--filter",
         "delta:4",
         add,
         [](const CommandLine& l) { return "delta:" + std::to_string(l.filterChannels); }},
        {{"a"}, "--stream", "e:s=f", add, [](const CommandLine& l) { return l.streams.at(0); }},
        {{"a"}, "--acl", "e=f", add, [](const CommandLine& l) { return l.securityFiles.at(0); }},
        {{"sfx"}, "--module", "m.exe", sfx, [](const CommandLine& l) { return l.module; }},
        {{"sfx"}, "--lang", "t.txt", sfx, [](const CommandLine& l) { return l.languageTable; }},
        {{"l"},
         "--password-env",
         "PW",
         {"a.quz"},
         [](const CommandLine& l) { return l.passwordEnv; }},
        {{"t"},
         "--password-env",
         "PW",
         {"a.quz"},
         [](const CommandLine& l) { return l.passwordEnv; }},
        {{"x"},
         "--password-env",
         "PW",
         {"a.quz", "d"},
         [](const CommandLine& l) { return l.passwordEnv; }},
    };
    for (const Case& c : cases) {
        // Long options join with '=', short ones directly, so the joined forms are "--names=utf8"
        // but "-zc.txt".
        const bool isLong = c.option.compare(0, 2, "--") == 0;
        std::vector<std::string> spaced = c.before;
        spaced.push_back(c.option);
        spaced.push_back(c.value);
        spaced.insert(spaced.end(), c.after.begin(), c.after.end());
        std::vector<std::string> joined = c.before;
        joined.push_back(c.option + (isLong ? "=" : "") + c.value);
        joined.insert(joined.end(), c.after.begin(), c.after.end());
        // Both spellings must yield the value. The first positional must still be the archive,
        // which shows the option did not swallow it.
        for (const auto& args : {spaced, joined}) {
            CommandLine line = ParseCommandLine(args);
            EXPECT_EQ(c.value, c.taken(line))
                << args[0] << " " << args[args.size() - c.after.size() - 1];
            EXPECT_EQ(c.after[0], line.archive) << c.option;
        }
        // Without its value, or with an empty one, the option is refused.
        std::vector<std::string> bare = c.before;
        bare.push_back(c.option);
        EXPECT_THROW(ParseCommandLine(bare), UsageError) << c.option;
        // Only long options have an "=" form, so only they get the empty-value check.
        if (isLong) {
            std::vector<std::string> empty = c.before;
            empty.push_back(c.option + "=");
            empty.insert(empty.end(), c.after.begin(), c.after.end());
            EXPECT_THROW(ParseCommandLine(empty), UsageError) << c.option;
        }
    }
}

// Unknown options are refused by every command; options of another command too.
TEST(PackerCommandLine, UnknownOptions) {
    // -s belongs to add, so sfx refuses it, and -f is refused by list and test. Extract refuses -f
    // together with -k, and a positional after the destination; test takes no destination.
    const std::vector<std::vector<std::string>> lines = {
        {"a", "--bogus", "out.quz", "dir"},
        {"a", "-k", "out.quz", "dir"},
        {"sfx", "--bogus", "a.quz", "o.exe"},
        {"sfx", "-s", "a.quz", "o.exe"},
        {"l", "-f", "a.quz"},
        {"l", "-q", "a.quz"},
        {"t", "-f", "a.quz"},
        {"t", "--keep", "a.quz"},
        {"x", "--bogus", "a.quz"},
        {"x", "-f", "-k", "a.quz"},
        {"x", "a.quz", "d", "e"},
        {"t", "a.quz", "d"},
    };
    // Named by the first argument after the command.
    for (const auto& args : lines) EXPECT_THROW(ParseCommandLine(args), UsageError) << args[1];
}

TEST(PackerCommandLine, TestAndExtract) {
    // For test, a bare -p asks for the password from elsewhere and sets encrypt.
    CommandLine test = ParseCommandLine({"t", "-q", "-p", "a.quz"});
    EXPECT_EQ(CommandKind::Test, test.kind);
    EXPECT_TRUE(test.quiet);
    EXPECT_TRUE(test.encrypt);
    EXPECT_EQ("a.quz", test.archive);
    CommandLine here = ParseCommandLine({"x", "a.quz"});
    EXPECT_EQ(CommandKind::Extract, here.kind);
    // Without a destination, extract uses ".".
    EXPECT_EQ(".", here.destination);
    // After "--", "-dest" is a positional, so it becomes the destination.
    CommandLine there = ParseCommandLine({"x", "-k", "--", "a.quz", "-dest"});
    EXPECT_TRUE(there.keepExisting);
    EXPECT_EQ("-dest", there.destination);
    EXPECT_TRUE(ParseCommandLine({"x", "-f", "a.quz"}).overwrite);
    EXPECT_TRUE(ParseCommandLine({"a", "--quiet", "o.quz", "d"}).quiet);
}

TEST(PackerCommandLine, HelpAndVersion) {
    struct Case {
        std::vector<std::string> args;
        CommandKind kind;
        std::string helpFor;
    };
    // helpFor names the command whose help was asked for. It is empty for --help alone, and "help
    // sfx" names sfx just as "sfx --help" does.
    const Case cases[] = {
        {{"--version"}, CommandKind::Version, ""},
        {{"--help"}, CommandKind::Help, ""},
        {{"help", "sfx"}, CommandKind::Help, "sfx"},
        {{"a", "--help"}, CommandKind::Help, "a"},
        {{"a", "-m3", "x.quz", "-h"}, CommandKind::Help, "a"},  // wherever it stands
        {{"sfx", "--help"}, CommandKind::Help, "sfx"},
        {{"l", "--help"}, CommandKind::Help, "l"},
        {{"t", "--help"}, CommandKind::Help, "t"},
        {{"x", "a.quz", "-h"}, CommandKind::Help, "x"},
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
    EXPECT_NE(std::string::npos, UsageText("x").find("  3  damaged data"));
    EXPECT_EQ(std::string::npos, UsageText("x").find("--salt-per-file"));
    EXPECT_NE(std::string::npos, VersionText().find("quzpack"));
}

TEST(PackerPasswords, WhatTheModuleCanTake) {
    // Accepted: ASCII, UTF-8 with accented letters, and up to 127 bytes.
    EXPECT_TRUE(CheckPassword("secret").empty());
    EXPECT_TRUE(CheckPassword("pässwörd").empty());
    EXPECT_TRUE(CheckPassword(std::string(127, 'x')).empty());  // the module's whole buffer
    EXPECT_FALSE(CheckPassword("").empty());
    EXPECT_FALSE(CheckPassword(std::string(128, 'x')).empty());  // more than the module holds
    // The module's buffer holds 127 bytes plus the terminator.
    EXPECT_EQ(kMaxPasswordBytes + 1, static_cast<size_t>(kPasswordBufferSize));
    // At 96 bytes this is within the limit, so the refusal comes from the trailing bytes, which
    // are not valid UTF-8.
    EXPECT_FALSE(CheckPassword(std::string(64, 'x') + std::string(32, '\xD0')).empty());
    EXPECT_FALSE(CheckPassword(std::string(50, '\xE2')).empty());  // not UTF-8
    // A tab is refused even though it is ASCII.
    EXPECT_FALSE(CheckPassword("tab\there").empty());
}

}  // namespace
