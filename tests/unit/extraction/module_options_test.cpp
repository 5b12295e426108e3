// The Linux module's own options: only first, only long, ended by "--"; everything after
// them is left to the Windows-style command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extraction/module_options.hpp"

namespace {

struct Parsed {
    bool ok;
    ModuleOptions options;
};

// Builds argv as main would see it, with setup.run as argv[0], so firstLeft counts from 1. Each
// call overwrites the static args, so the target of one result is valid only until the next call.
Parsed Parse(const std::vector<std::string>& given) {
    static std::vector<std::string> args;  // the result points into them (--target)
    args = given;
    args.insert(args.begin(), "setup.run");
    std::vector<char*> argv;
    // &arg[0] gives each string's writable buffer, which the parser receives as char*.
    for (std::string& arg : args) argv.push_back(&arg[0]);
    Parsed parsed;
    parsed.ok = ParseModuleOptions(static_cast<int32_t>(argv.size()), argv.data(), &parsed.options);
    return parsed;
}

}  // namespace

TEST(ModuleOptions, ActionsFlagsAndWhereTheCommandLineBegins) {
    struct Case {
        std::vector<std::string> args;
        ModuleAction action;
        bool quiet;
        bool extractOnly;
        std::string target;  // "" for none
        int32_t firstLeft;
    };
    // firstLeft is the argv index of the first argument left over. In the --target case, argv[1]
    // and argv[2] are the option and its folder and argv[3] is --noexec, so -s at index 4 is the
    // first one left. A repeated --list is accepted and both copies are consumed, giving 3.
    const Case cases[] = {
        {{}, ModuleAction::Run, false, false, "", 1},
        {{"-s", "/D=x"}, ModuleAction::Run, false, false, "", 1},
        {{"--help"}, ModuleAction::Help, false, false, "", 2},
        {{"--version"}, ModuleAction::Version, false, false, "", 2},
        {{"--list"}, ModuleAction::List, false, false, "", 2},
        {{"--check", "--quiet"}, ModuleAction::Check, true, false, "", 3},
        {{"--target", "/opt/app", "--noexec", "-s"}, ModuleAction::Run, false, true, "/opt/app", 4},
        {{"--target=dir with blanks"}, ModuleAction::Run, false, false, "dir with blanks", 2},
        {{"--quiet", "--", "--list"}, ModuleAction::Run, true, false, "", 3},  // "--" ends them
        {{"-s", "--list"}, ModuleAction::Run, false, false, "", 1},  // only as first arguments
        {{"tail", "--help"}, ModuleAction::Run, false, false, "", 1},
        {{"-help"}, ModuleAction::Run, false, false, "", 1},  // only in long form
        {{"--list", "--list"}, ModuleAction::List, false, false, "", 3},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.args);
        // A failure is labelled with the case's first argument, or "(none)".
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_TRUE(parsed.ok) << shown;
        EXPECT_EQ(c.action, parsed.options.action) << shown;
        EXPECT_EQ(c.quiet, parsed.options.quiet) << shown;
        EXPECT_EQ(c.extractOnly, parsed.options.extractOnly) << shown;
        EXPECT_EQ(c.target, parsed.options.target != nullptr ? parsed.options.target : "") << shown;
        EXPECT_EQ(c.firstLeft, parsed.options.firstLeft) << shown;
    }
}

TEST(ModuleOptions, WhatIsNotUnderstoodIsNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string culprit;
    };
    // The culprit is the argument that could not be taken: an unknown or wrongly cased name,
    // --target with a missing or empty folder, or the second of two actions.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},           {{"--quiet", "--Help"}, "--Help"},  // names are exact
        {{"--target"}, "--target"},  // the folder is missing
        {{"--target", ""}, "--target"},     {{"--target="}, "--target="},
        {{"--list", "--check"}, "--check"}, {{"--help", "--version"}, "--version"},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.args);
        EXPECT_FALSE(parsed.ok) << c.culprit;
        EXPECT_EQ(ModuleAction::Invalid, parsed.options.action) << c.culprit;
        EXPECT_EQ(c.culprit, parsed.options.culprit != nullptr ? parsed.options.culprit : "")
            << c.culprit;
        // Each rejection also sets a problem text besides the culprit.
        EXPECT_NE(nullptr, parsed.options.problem);
    }
}
