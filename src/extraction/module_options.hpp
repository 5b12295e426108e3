#pragma once
// The options of the Linux module, read before the Windows-style command line: only as
// the first arguments, only in long form, and ended by "--" or by the first argument
// that is not one of them. What is left keeps its meaning: "-s" and the tail for the
// programs of Setup and Presetup.
//
//   --help  --version  --list  --check  --target DIR (or --target=DIR)  --noexec  --quiet

#include <cstdint>

enum class ModuleAction : int32_t {
    Run,  // the setup: text, licence, destination, extraction, programs
    Help,
    Version,
    List,     // the entries and totals; nothing written
    Check,    // every entry decoded and checked; nothing written
    Invalid,  // an option not understood, or a value missing: see problem
};

struct ModuleOptions {
    ModuleAction action;
    bool quiet;           // no progress and no per-file lines
    bool extractOnly;     // no Presetup, Delete, Shortcut, Setup or temporary folder
    const char* target;   // the destination given with --target, or null
    int32_t firstLeft;    // index of the first argument left for the command line
    const char* problem;  // for Invalid: what is wrong (a fixed text)
    const char* culprit;  // for Invalid: the argument concerned
};

// Reads the options from argv[1] on. Returns false (action Invalid) when an argument
// that begins with "--" is not an option, when a value is missing or empty, or when
// two actions are asked for.
bool ParseModuleOptions(int32_t argc, char** argv, ModuleOptions* options);
