/*
 * Parses the leading long options of the module's argv into ModuleOptions. Every field is reset
 * first. The scan from argv[1] stops at a null argument, at one not starting with "--", or after a
 * bare "--", and firstLeft records where the rest begins. The actions exclude each other through
 * SetAction. Every error goes through Invalid, which records the problem text and the offending
 * argument and returns false.
 */
#include "extraction/module_options.hpp"

#include "foundation/strings.hpp"

namespace {

bool Invalid(ModuleOptions* options, const char* problem, const char* culprit) {
    options->action = ModuleAction::Invalid;
    options->problem = problem;
    options->culprit = culprit;
    return false;
}

// Only one of --help, --version, --list and --check.
bool SetAction(ModuleOptions* options, ModuleAction action, const char* argument) {
    // Repeating the same action is accepted: "--list --list" passes, while "--list --check" fails
    // with culprit "--check".
    if (options->action != ModuleAction::Run && options->action != action)
        return Invalid(options, "only one of --help, --version, --list and --check may be given",
                       argument);
    options->action = action;
    return true;
}

// The text after "--target=", or null when the argument is not that form.
const char* InlineTarget(const char* argument) {
    const char prefix[] = "--target=";
    // sizeof(prefix) - 1 is 9, the prefix without its terminator. "--target=/opt" yields "/opt",
    // and "--target=" yields an empty text that the caller rejects.
    return StrEqualN(argument, prefix, sizeof(prefix) - 1) ? argument + sizeof(prefix) - 1
                                                           : nullptr;
}

}  // namespace

bool ParseModuleOptions(int32_t argc, char** argv, ModuleOptions* options) {
    options->action = ModuleAction::Run;
    options->quiet = false;
    options->extractOnly = false;
    options->target = nullptr;
    options->problem = nullptr;
    options->culprit = nullptr;
    int32_t i = 1;
    for (; i < argc; ++i) {
        const char* argument = argv[i];
        // An argument such as "-s", or one with no dashes, ends the options and is left for the
        // command line.
        if (argument == nullptr || argument[0] != '-' || argument[1] != '-') break;
        if (argument[2] == 0) {  // "--": the rest is for the command line
            // The bare "--" itself is skipped. For "prog --quiet -- -s", firstLeft becomes 3.
            ++i;
            break;
        }
        bool ok = true;
        if (StrEqual(argument, "--help")) {
            ok = SetAction(options, ModuleAction::Help, argument);
        } else if (StrEqual(argument, "--version")) {
            ok = SetAction(options, ModuleAction::Version, argument);
        } else if (StrEqual(argument, "--list")) {
            ok = SetAction(options, ModuleAction::List, argument);
        } else if (StrEqual(argument, "--check")) {
            ok = SetAction(options, ModuleAction::Check, argument);
        } else if (StrEqual(argument, "--quiet")) {
            options->quiet = true;
        } else if (StrEqual(argument, "--noexec")) {
            options->extractOnly = true;
        } else if (StrEqual(argument, "--target")) {
            if (i + 1 >= argc || argv[i + 1] == nullptr || argv[i + 1][0] == 0)
                return Invalid(options, "--target needs a folder", argument);
            // The value is consumed with ++i, so the loop resumes after it.
            options->target = argv[++i];
        } else if (InlineTarget(argument) != nullptr) {
            options->target = InlineTarget(argument);
            if (options->target[0] == 0)
                return Invalid(options, "--target needs a folder", argument);
        } else {
            return Invalid(options, "unknown option", argument);
        }
        // Only SetAction can make ok false, and it has already marked the options Invalid.
        if (!ok) return false;
    }
    // firstLeft equals argc when every argument was an option.
    options->firstLeft = i;
    return true;
}
