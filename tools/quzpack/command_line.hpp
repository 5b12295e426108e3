#pragma once
// The command line of quzpack:
//   quzpack a [options] ARCHIVE FILES/FOLDERS...
//   quzpack sfx [--module MODULE] [--admin] [-f] [--lang TABLE] ARCHIVE OUT
//       (-m MODULE: the old spelling)
//   quzpack lang-template
//   quzpack l [-p | --password-env NAME] ARCHIVE
//   quzpack t [-p | --password-env NAME] [-q] ARCHIVE
//   quzpack x [-p | --password-env NAME] [-f | -k] [-q] ARCHIVE [DEST]
//   quzpack --version;  quzpack --help;  quzpack COMMAND --help
// An option with a value takes it as "--name VALUE" or "--name=VALUE" (long names) and as
// "-x VALUE" or "-xVALUE" (short ones); --ppmd's value is optional and so only "--ppmd=...".
// Passwords never come from the command line itself (other users can read it there).

#include <cstdint>
#include <string>
#include <vector>

#include "comment_source.hpp"
#include "filter_transforms.hpp"
#include "name_encoding.hpp"
#include "pack_error.hpp"

class UsageError : public PackError {
public:
    explicit UsageError(const std::string& message) : PackError(message) {}
};

enum class CommandKind { Add, Sfx, List, LangTemplate, Help, Version, Test, Extract };

struct CommandLine {
    CommandKind kind = CommandKind::Help;
    std::string helpFor;             // Help: the command asked about ("" for all of them)
    std::vector<std::string> notes;  // said on standard error; the command still runs

    // a
    std::string archive;
    std::vector<std::string> inputs;
    int level = -1;              // -1: the default
    bool ppmd = false;           // --ppmd[=ORDER[:MB]]: PPMd for every file
    int ppmdOrder = 0;           // 0: the default
    uint32_t ppmdMegabytes = 0;  // 0: the default
    bool solid = false;
    uint64_t solidSize = 0;       // --solid-size SIZE: input bytes per solid stream; 0: one
    bool encrypt = false;         // -p
    bool encryptHeaders = false;  // -hp
    std::string passwordEnv;      // --password-env NAME
    bool saltPerFile = false;
    uint64_t volumeSize = 0;  // -v SIZE; 0: one file
    bool oldVolumeNames = false;
    std::string commentFile;  // -z FILE
    CommentForm commentForm = CommentForm::Auto;
    UnicodeNameForm nameForm = UnicodeNameForm::Compact;
    bool overwrite = false;  // -f
    bool verbose = false;
    std::vector<std::string> streams;          // --stream ENTRY:NAME=FILE
    std::vector<std::string> securityFiles;    // --acl ENTRY=FILE
    FilterMode filterMode = FilterMode::Auto;  // --filter=auto|off|x86|delta[:N]
    uint32_t filterChannels = 0;
    bool allTimes = false;  // --all-times
    bool quiet = false;     // -q, --quiet: no progress line (t and x: no per-file lines)
    unsigned threads = 0;   // -t N, --threads=N; 0: one per processor

    // sfx
    std::string module;  // --module MODULE (or the old -m MODULE)
    bool admin = false;
    std::string output;
    std::string languageTable;  // --lang TABLE

    // x (overwrite: -f)
    std::string destination = ".";
    bool keepExisting = false;  // -k, --keep: existing files stay, without an error
};

// Throws UsageError for a command line that cannot be understood.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "100", "64k", "10m", "2g" (powers of 1024). Throws UsageError.
uint64_t ParseSize(const std::string& text);

// The usage of one command ("a", "sfx", "l", "t", "x"), or of all of them, with the exit codes.
std::string UsageText(const std::string& command = "");
std::string VersionText();
