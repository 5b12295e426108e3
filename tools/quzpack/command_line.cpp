/*
 * Turns the packer's argument list, with the command word first, into a CommandLine. It also
 * supplies the help and version texts. ParseCommandLine first handles the version and a command's
 * --help, then gives an ArgumentCursor over the remaining arguments to the parser for a, sfx or
 * the reading commands (l, t and x). Each parser walks the arguments once, gathering positional
 * ones until the end and matching options in a fixed order. Checks that involve several options
 * run after the loop, so the order of options on the command line does not matter. Errors are
 * thrown as UsageError. Passwords are refused as option text in every form.
 */
#include "command_line.hpp"

#include "ppmd_encoder.hpp"

#include <cctype>
#include <string>

#include "encryption.hpp"

#include "foundation/product_version.hpp"

namespace {

// The cursor holds a reference to the argument vector, which must outlive it; ParseCommandLine's
// rest does.
class ArgumentCursor {
public:
    explicit ArgumentCursor(const std::vector<std::string>& args) : args_(args) {}
    bool Done() const { return index_ >= args_.size(); }
    const std::string& Next() { return args_[index_++]; }

    // An option that takes a value, in each of its spellings: "--name VALUE" and
    // "--name=VALUE" for a long name, "-x VALUE" and "-xVALUE" for a short one. false
    // when arg is not this option.
    bool Value(const std::string& arg, const std::string& name, std::string& value) {
        // An exact match takes the following argument as the value, so "--threads" as the last
        // argument is an error rather than an empty value.
        if (arg == name) {
            if (Done()) throw UsageError("option " + name + " needs a value");
            value = Next();
            return true;
        }
        // A long name matches through its "=" form, so "--threads=4" gives "4". A short name
        // matches as a plain prefix, so "-v10m" gives "10m". "--name=" with nothing after it is an
        // error.
        const bool isLong = name.size() > 2 && name[1] == '-';
        const std::string prefix = isLong ? name + "=" : name;
        if (arg.compare(0, prefix.size(), prefix) != 0) return false;
        value = arg.substr(prefix.size());
        if (value.empty()) throw UsageError("option " + name + " needs a value");
        return true;
    }

private:
    const std::vector<std::string>& args_;
    size_t index_ = 0;
};

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A lone "-" and an empty argument count as positional, not as options.
bool IsPositional(const std::string& arg) { return arg.empty() || arg[0] != '-' || arg == "-"; }

// Every inline spelling, such as "-psecret" or "-hpsecret", ends here, after the exact "-p" and
// "-hp" have been matched.
[[noreturn]] void PasswordOnCommandLine() {
    throw UsageError(
        "passwords are never taken from the command line; use -p (prompt) or "
        "--password-env NAME");
}

// A decimal number of at most 3 digits, or -1.
int SmallNumber(const std::string& text) {
    // "008" gives 8, while "", "1000" and "1x" give -1, which no caller accepts.
    if (text.empty() || text.size() > 3) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// --ppmd, --ppmd=ORDER, --ppmd=ORDER:MB
void ParsePpmd(const std::string& arg, CommandLine& line) {
    line.ppmd = true;
    if (arg == "--ppmd") return;
    // Position 7 is just past "--ppmd=". For "--ppmd=6:64" the order is 6 and the memory is 64
    // MiB. Without a colon, substr(0, npos) takes the whole value as the order and the memory is
    // left at its default.
    const std::string value = arg.substr(7);
    const size_t colon = value.find(':');
    const int order = SmallNumber(value.substr(0, colon));
    if (!IsPpmdOrder(order))
        throw UsageError("--ppmd order must be 2 to 16, or 19, 22, ... 64 (steps of 3)");
    line.ppmdOrder = order;
    if (colon == std::string::npos) return;
    const int megabytes = SmallNumber(value.substr(colon + 1));
    if (megabytes < 1 || megabytes > 256) throw UsageError("--ppmd memory must be 1 to 256 (MiB)");
    line.ppmdMegabytes = uint32_t(megabytes);
}

CommentForm CommentFormNamed(const std::string& form) {
    if (form == "auto") return CommentForm::Auto;
    if (form == "narrow") return CommentForm::Narrow;
    if (form == "utf16") return CommentForm::Utf16;
    throw UsageError("--comment-form takes auto, narrow or utf16");
}

UnicodeNameForm NameFormNamed(const std::string& form) {
    if (form == "compact") return UnicodeNameForm::Compact;
    if (form == "utf8") return UnicodeNameForm::Utf8;
    throw UsageError("--names takes compact or utf8");
}

void ParseAdd(ArgumentCursor& cursor, CommandLine& line) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    while (!cursor.Done()) {
        const std::string arg = cursor.Next();
        std::string value;
        if (optionsEnded || IsPositional(arg)) {
            positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg.size() == 3 && arg[1] == 'm' && arg[2] >= '0' && arg[2] <= '5') {
            line.level = arg[2] - '0';
        } else if (arg == "--ppmd" || StartsWith(arg, "--ppmd=")) {
            ParsePpmd(arg, line);
        } else if (arg == "-s") {
            line.solid = true;
        } else if (cursor.Value(arg, "--solid-size", value)) {
            line.solidSize = ParseSize(value);
            if (line.solidSize == 0) throw UsageError("--solid-size must be at least 1 byte");
        } else if (arg == "-p") {
            line.encrypt = true;
        } else if (arg == "-hp") {
            line.encrypt = true;
            line.encryptHeaders = true;
        } else if (StartsWith(arg, "-p") || StartsWith(arg, "-hp")) {
            PasswordOnCommandLine();
        } else if (cursor.Value(arg, "--password-env", value)) {
            line.passwordEnv = value;
        } else if (arg == "--salt-per-file") {
            line.saltPerFile = true;
        } else if (cursor.Value(arg, "-v", value)) {
            line.volumeSize = ParseSize(value);
        } else if (arg == "--old-names") {
            line.oldVolumeNames = true;
        } else if (cursor.Value(arg, "-z", value)) {
            line.commentFile = value;
        } else if (cursor.Value(arg, "--comment-form", value)) {
            line.commentForm = CommentFormNamed(value);
        } else if (cursor.Value(arg, "--names", value)) {
            line.nameForm = NameFormNamed(value);
        } else if (arg == "-f") {
            line.overwrite = true;
        } else if (cursor.Value(arg, "--filter", value)) {
            if (!ParseFilterMode(value, &line.filterMode, &line.filterChannels))
                throw UsageError(
                    "--filter takes auto, off, x86, delta, delta:N (N = 1..32), rgb or audio");
        } else if (arg == "--verbose") {
            line.verbose = true;
        } else if (arg == "-q" || arg == "--quiet") {
            line.quiet = true;
        } else if (cursor.Value(arg, "--stream", value)) {
            line.streams.push_back(value);
        } else if (cursor.Value(arg, "--acl", value)) {
            line.securityFiles.push_back(value);
        } else if (arg == "--all-times") {
            line.allTimes = true;
        } else if (cursor.Value(arg, "-t", value) || cursor.Value(arg, "--threads", value)) {
            // Only 1 to 4 digits with a nonzero value pass, so "0", "10000" and "+4" are refused
            // before std::stoul could throw its own exception.
            if (value.empty() || value.size() > 4 ||
                value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(value) == 0)
                throw UsageError("-t takes a number of threads from 1 to 9999");
            line.threads = static_cast<unsigned>(std::stoul(value));
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    // The first positional names the archive and all later ones are inputs, so the archive comes
    // first even after "--".
    if (positional.size() < 2)
        throw UsageError("quzpack a needs an archive name and at least one input");
    line.archive = positional[0];
    line.inputs.assign(positional.begin() + 1, positional.end());
    // These checks come after the loop, so "--password-env X -p" is accepted as readily as "-p
    // --password-env X".
    if (!line.passwordEnv.empty() && !line.encrypt)
        throw UsageError("--password-env needs -p or -hp");
    if (line.oldVolumeNames && line.volumeSize == 0) throw UsageError("--old-names needs -v SIZE");
    if (line.solidSize > 0 && !line.solid) throw UsageError("--solid-size needs -s");
}

void ParseSfx(ArgumentCursor& cursor, CommandLine& line) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    while (!cursor.Done()) {
        const std::string arg = cursor.Next();
        std::string value;
        if (optionsEnded || IsPositional(arg)) {
            positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (cursor.Value(arg, "--module", value)) {
            line.module = value;
        } else if (cursor.Value(arg, "-m", value)) {
            // The old spelling, kept for build scripts; in quzpack a, -m0..-m5 are levels.
            line.module = value;
            // The note is only recorded here; the module value is taken as given.
            line.notes.push_back("-m in quzpack sfx names the module; write --module " +
                                 line.module + " (in quzpack a, -m0..-m5 are compression levels)");
        } else if (arg == "--admin") {
            line.admin = true;
        } else if (arg == "-f") {
            line.overwrite = true;
        } else if (cursor.Value(arg, "--lang", value)) {
            line.languageTable = value;
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    // Exactly two positionals are required, the archive and the output, with no more inputs
    // allowed.
    if (positional.size() != 2) throw UsageError("quzpack sfx needs an archive and an output name");
    line.archive = positional[0];
    line.output = positional[1];
}

// l, t and x: an archive (and for x a destination), a password when needed.
void ParseReading(ArgumentCursor& cursor, CommandLine& line, const std::string& command) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    const bool reads = command != "l";  // t and x run the module's reader
    while (!cursor.Done()) {
        const std::string arg = cursor.Next();
        std::string value;
        if (optionsEnded || IsPositional(arg)) {
            positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-p") {
            // Here -p only asks for a prompt, and --password-env alone also turns encryption on,
            // unlike in ParseAdd, where it needs -p or -hp.
            line.encrypt = true;
        } else if (StartsWith(arg, "-p")) {
            PasswordOnCommandLine();
        } else if (cursor.Value(arg, "--password-env", value)) {
            line.passwordEnv = value;
            line.encrypt = true;
        } else if (reads && (arg == "-q" || arg == "--quiet")) {
            line.quiet = true;
        } else if (command == "x" && arg == "-f") {
            line.overwrite = true;
        } else if (command == "x" && (arg == "-k" || arg == "--keep")) {
            line.keepExisting = true;
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    if (line.overwrite && line.keepExisting) throw UsageError("-f and -k exclude each other");
    // x takes an archive and an optional destination; l and t take exactly one archive.
    const size_t most = command == "x" ? 2 : 1;
    if (positional.empty() || positional.size() > most)
        throw UsageError("quzpack " + command +
                         (most == 2 ? " needs an archive name and may name a destination"
                                    : " needs one archive name"));
    line.archive = positional[0];
    if (positional.size() == 2) line.destination = positional[1];
}

}  // namespace

// Reads digits, then an optional unit of k, m or g in either case, then an optional b or B after
// the unit. For example, "64k" gives 65536 and "2GB" gives 2147483648. "10b" is refused because b
// counts only after a unit.
uint64_t ParseSize(const std::string& text) {
    size_t i = 0;
    uint64_t value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Checking before multiplying keeps value * 10 + digit within uint64_t, so too many digits
        // throw instead of wrapping.
        if (value > (UINT64_MAX - digit) / 10) throw UsageError("size " + text + " is too large");
        value = value * 10 + digit;
        ++i;
    }
    if (i == 0) throw UsageError("not a size: " + text);
    unsigned shift = 0;
    if (i < text.size()) {
        char unit = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if (unit == 'k')
            shift = 10;
        else if (unit == 'm')
            shift = 20;
        else if (unit == 'g')
            shift = 30;
        else
            throw UsageError("not a size: " + text + " (use k, m or g)");
        ++i;
        if (i < text.size() && (text[i] == 'b' || text[i] == 'B')) ++i;
    }
    if (i != text.size()) throw UsageError("not a size: " + text);
    // The shift cannot lose high bits, because the value must be at most UINT64_MAX >> shift.
    if (shift > 0 && value > (UINT64_MAX >> shift))
        throw UsageError("size " + text + " is too large");
    value <<= shift;
    // Zero is refused for every caller, including --solid-size.
    if (value == 0) throw UsageError("a volume size of 0");
    return value;
}

namespace {

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

bool IsCommand(const std::string& name) {
    return name == "a" || name == "sfx" || name == "l" || name == "t" || name == "x";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // args holds the command word and its arguments without the program name; an empty list gives
    // no command.
    if (args.empty()) throw UsageError("no command given");
    const std::string& command = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--version" || command == "version") {
        line.kind = CommandKind::Version;
        return line;
    }
    // COMMAND --help, before anything else of the command is judged ("--" ends the options).
    for (const std::string& arg : rest) {
        if (arg == "--") break;
        if (IsHelp(arg) && IsCommand(command)) {
            line.kind = CommandKind::Help;
            line.helpFor = command;
            return line;
        }
    }
    ArgumentCursor cursor(rest);
    if (command == "a") {
        line.kind = CommandKind::Add;
        ParseAdd(cursor, line);
    } else if (command == "sfx") {
        line.kind = CommandKind::Sfx;
        ParseSfx(cursor, line);
    } else if (command == "l" || command == "t" || command == "x") {
        line.kind = command == "l"   ? CommandKind::List
                    : command == "t" ? CommandKind::Test
                                     : CommandKind::Extract;
        ParseReading(cursor, line, command);
    } else if (command == "lang-template") {
        line.kind = CommandKind::LangTemplate;
        if (!rest.empty()) throw UsageError("quzpack lang-template takes no arguments");
    } else if (IsHelp(command) || command == "help") {
        line.kind = CommandKind::Help;
        if (!rest.empty()) line.helpFor = rest[0];
    } else {
        throw UsageError("unknown command " + command);
    }
    return line;
}

std::string UsageText(const std::string& command) {
    // The password limit in the text comes from kMaxPasswordBytes, so the help shows whatever
    // value the encryption code uses.
    const std::string add =
        "  quzpack a [options] ARCHIVE FILES/FOLDERS...   write a new archive\n"
        "      -m0..-m5          method: 0 stores, 1 (fastest) to 5 (best) compress\n"
        "      -s                solid: compress all files as one stream\n"
        "      --solid-size SIZE  with -s: start a new solid stream once one has taken SIZE\n"
        "                        bytes (k, m, g); the streams are compressed on the threads\n"
        "      --ppmd[=ORDER[:MB]]  PPMd context modelling for every file (good on text);\n"
        "                        ORDER 2..16 or 19, 22, ... 64 (default 8), MB the model's\n"
        "                        memory, 1..256 MiB (default 32): extracting needs as much\n"
        "                        -m5 tries LZ and PPMd (with these settings) per file, or\n"
        "                        on the first file of a solid stream, and keeps the smaller\n"
        "      -p                encrypt file data (the password is asked on the terminal)\n"
        "      -hp               encrypt file data and headers\n"
        "      --password-env NAME  take the password from environment variable NAME\n"
        "                        (a password has 1 to " +
        std::to_string(kMaxPasswordBytes) +
        " bytes of UTF-8, the most the self-extractor takes)\n"
        "      --salt-per-file   a fresh salt for every file (slower to extract)\n"
        "      -v SIZE           volumes of at most SIZE bytes (k, m, g suffixes)\n"
        "      --old-names       volumes named ARCHIVE.quz, .q00, .q01 ... (default .part1.quz "
        "...)\n"
        "      -z FILE           archive comment (the self-extractor's script)\n"
        "      --comment-form=auto|narrow|utf16\n"
        "      --names=compact|utf8  how names that are not plain ASCII carry Unicode\n"
        "      -f                replace existing output files\n"
        "      --verbose         list the entries as they are stored\n"
        "      -q, --quiet       no progress line (it is drawn only on a terminal)\n"
        "      --stream ENTRY:NAME=FILE  FILE's content as the alternate data stream NAME of "
        "ENTRY\n"
        "      --acl ENTRY=FILE  FILE (a binary self-relative security descriptor) as ENTRY's "
        "security\n"
        "      --filter=MODE     filters for compressed files: auto (default: x86 code in\n"
        "                        PE/ELF files; for 24-bit BMP images and 8/16-bit PCM WAV\n"
        "                        sounds their predictor or delta, elsewhere delta, where a\n"
        "                        trial packs smaller), off, x86 (every file), delta or\n"
        "                        delta:N (N channels, every file), rgb (the image predictor\n"
        "                        on every 24-bit BMP), audio (the sound predictor on every\n"
        "                        8/16-bit PCM WAV); rgb and audio leave other files alone\n"
        "      --all-times       also store creation and last-access times (where kept)\n"
        "      -t N, --threads=N compress files on N threads (default: one per processor;\n"
        "                        the archive is the same whatever N)\n"
        "    FOLDER stores the folder and its tree; FOLDER/. stores only what is inside.\n"
        "    Options with a value take it as --name VALUE or --name=VALUE (-v SIZE or -vSIZE);\n"
        "    --ppmd's is optional and written --ppmd=ORDER[:MB]. -- ends the options.\n";
    const std::string sfx =
        "  quzpack sfx [--module MODULE] [--admin] [-f] ARCHIVE OUT   make a self-extractor\n"
        "      --module MODULE   the module (sfx.exe or the Linux sfx); also --module=MODULE;\n"
        "                        -m MODULE is the old spelling and still works\n"
        "      --admin           the Windows module that asks for administrator rights\n"
        "      -f                replace an existing OUT\n"
        "      --lang TABLE      put a translation table in front of the archive: a file,\n"
        "                        or de, fr, ru, ja, ar for a table shipped with quzpack\n";
    const std::string list =
        "  quzpack l [-p | --password-env NAME] ARCHIVE         list an archive\n";
    const std::string reading =
        "  quzpack t [-p | --password-env NAME] [-q] ARCHIVE    test every entry with the "
        "module's reader\n"
        "  quzpack x [-p | --password-env NAME] [-f | -k] [-q] ARCHIVE [DEST]\n"
        "                                extract into DEST (default: here) with the module's "
        "reader;\n"
        "                                names never leave DEST\n"
        "      -p                ask for the password on the terminal (else an encrypted\n"
        "                        archive is refused)\n"
        "      -f                replace existing files\n"
        "      -k, --keep        keep existing files (without -f or -k an existing file\n"
        "                        is an error and stays as it is)\n"
        "      -q, --quiet       no per-file lines and no progress line\n"
        "    t and x never run the programs of a script.\n";
    const std::string readingExits =
        "exit codes (t, x: the module's):\n"
        "  0  success\n"
        "  1  warning: nothing to test or extract (no archive, or an empty one)\n"
        "  2  fatal error: the archive could not be read on\n"
        "  3  damaged data, or a wrong password\n"
        "  5  write error\n"
        "  6  the archive or a volume cannot be opened\n"
        "  7  the command line was not understood\n"
        "  8  out of memory\n"
        "  9  a file or folder cannot be created (also: it exists, without -f or -k)\n"
        "  255  stopped: no password given, or Ctrl+C\n";
    const std::string exits =
        "exit codes (a, sfx, l):\n"
        "  0  success\n"
        "  1  done, with warnings (on standard error); l: the archive is damaged\n"
        "  2  failed: nothing was written (a partial output is removed)\n"
        "  7  the command line was not understood\n";
    // t and x get the reading section and the module's exit codes only. a, sfx and l get their
    // section and the packer's exit codes. Any other name gets the full text.
    std::string text = "usage:\n";
    if (command == "a")
        text += add;
    else if (command == "sfx")
        text += sfx;
    else if (command == "l")
        text += list;
    else if (command == "t" || command == "x")
        return text + reading + readingExits;
    else
        text += add + sfx +
                "  quzpack lang-template                          print a translation table to "
                "fill in\n" +
                list + reading +
                "  quzpack --version                                    the packer's version\n"
                "  quzpack COMMAND --help                               one command's options\n";
    // Only the full text reaches here besides a, sfx and l (t and x have already returned), and it
    // lists both tables of exit codes.
    if (command != "a" && command != "sfx" && command != "l") return text + exits + readingExits;
    return text + exits;
}

// The name and version come from foundation/product_version.hpp.
std::string VersionText() {
    return std::string("quzpack (") + kProductName + ") " + kProductVersion + "\n";
}
