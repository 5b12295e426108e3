#include "command_line.hpp"

#include "ppmd_encoder.hpp"

#include <cctype>
#include <string>

#include "encryption.hpp"

#include "foundation/product_version.hpp"

namespace {

class ArgumentCursor {
public:
    explicit ArgumentCursor(const std::vector<std::string>& args) : args_(args) {}
    bool Done() const { return index_ >= args_.size(); }
    const std::string& Next() { return args_[index_++]; }
    // The value of an option: the rest of this argument, or the next argument.
    std::string ValueOf(const std::string& option, size_t prefixLength) {
        if (option.size() > prefixLength) return option.substr(prefixLength);
        if (Done()) throw UsageError("option " + option + " needs a value");
        return Next();
    }

private:
    const std::vector<std::string>& args_;
    size_t index_ = 0;
};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A decimal number of at most 3 digits, or -1.
int SmallNumber(const std::string& text) {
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

void ParseAdd(ArgumentCursor& cursor, CommandLine& line) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    while (!cursor.Done()) {
        const std::string arg = cursor.Next();
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg.size() == 3 && arg[1] == 'm' && arg[2] >= '0' && arg[2] <= '5') {
            line.level = arg[2] - '0';
        } else if (arg == "--ppmd" || StartsWith(arg, "--ppmd=")) {
            ParsePpmd(arg, line);
        } else if (arg == "-s") {
            line.solid = true;
        } else if (arg == "-p") {
            line.encrypt = true;
        } else if (arg == "-hp") {
            line.encrypt = true;
            line.encryptHeaders = true;
        } else if (StartsWith(arg, "-p") || StartsWith(arg, "-hp")) {
            throw UsageError(
                "passwords are never taken from the command line; use -p (prompt) or "
                "--password-env NAME");
        } else if (arg == "--password-env" || StartsWith(arg, "--password-env=")) {
            line.passwordEnv =
                arg == "--password-env" ? cursor.ValueOf(arg, arg.size()) : arg.substr(15);
        } else if (arg == "--salt-per-file") {
            line.saltPerFile = true;
        } else if (StartsWith(arg, "-v")) {
            line.volumeSize = ParseSize(cursor.ValueOf(arg, 2));
        } else if (arg == "--old-names") {
            line.oldVolumeNames = true;
        } else if (StartsWith(arg, "-z")) {
            line.commentFile = cursor.ValueOf(arg, 2);
        } else if (StartsWith(arg, "--comment-form=")) {
            std::string form = arg.substr(15);
            if (form == "auto")
                line.commentForm = CommentForm::Auto;
            else if (form == "narrow")
                line.commentForm = CommentForm::Narrow;
            else if (form == "utf16")
                line.commentForm = CommentForm::Utf16;
            else
                throw UsageError("--comment-form takes auto, narrow or utf16");
        } else if (StartsWith(arg, "--names=")) {
            std::string form = arg.substr(8);
            if (form == "compact")
                line.nameForm = UnicodeNameForm::Compact;
            else if (form == "utf8")
                line.nameForm = UnicodeNameForm::Utf8;
            else
                throw UsageError("--names takes compact or utf8");
        } else if (arg == "-f") {
            line.overwrite = true;
        } else if (StartsWith(arg, "--filter=")) {
            if (!ParseFilterMode(arg.substr(9), &line.filterMode, &line.filterChannels))
                throw UsageError(
                    "--filter takes auto, off, x86, delta, delta:N (N = 1..32), rgb or audio");
        } else if (arg == "--verbose") {
            line.verbose = true;
        } else if (arg == "--stream" || StartsWith(arg, "--stream=")) {
            line.streams.push_back(arg == "--stream" ? cursor.ValueOf(arg, arg.size())
                                                     : arg.substr(9));
        } else if (arg == "--acl" || StartsWith(arg, "--acl=")) {
            line.securityFiles.push_back(arg == "--acl" ? cursor.ValueOf(arg, arg.size())
                                                        : arg.substr(6));
        } else if (arg == "--all-times") {
            line.allTimes = true;
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    if (positional.size() < 2)
        throw UsageError("quzpack a needs an archive name and at least one input");
    line.archive = positional[0];
    line.inputs.assign(positional.begin() + 1, positional.end());
    if (!line.passwordEnv.empty() && !line.encrypt)
        throw UsageError("--password-env needs -p or -hp");
    if (line.oldVolumeNames && line.volumeSize == 0) throw UsageError("--old-names needs -v SIZE");
}

void ParseSfx(ArgumentCursor& cursor, CommandLine& line) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    while (!cursor.Done()) {
        const std::string arg = cursor.Next();
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-")
            positional.push_back(arg);
        else if (arg == "--")
            optionsEnded = true;
        else if (arg == "--module")
            line.module = cursor.ValueOf(arg, arg.size());
        else if (StartsWith(arg, "--module="))
            line.module = arg.substr(9);
        else if (StartsWith(arg, "-m")) {
            // The old spelling, kept for build scripts; in quzpack a, -m0..-m5 are levels.
            line.module = cursor.ValueOf(arg, 2);
            line.notes.push_back("-m in quzpack sfx names the module; write --module " +
                                 line.module + " (in quzpack a, -m0..-m5 are compression levels)");
        } else if (arg == "--admin")
            line.admin = true;
        else if (arg == "-f")
            line.overwrite = true;
        else if (arg == "--lang" || StartsWith(arg, "--lang="))
            line.languageTable = arg == "--lang" ? cursor.ValueOf(arg, arg.size()) : arg.substr(7);
        else
            throw UsageError("unknown option " + arg);
    }
    if (positional.size() != 2) throw UsageError("quzpack sfx needs an archive and an output name");
    line.archive = positional[0];
    line.output = positional[1];
}

void ParseList(ArgumentCursor& cursor, CommandLine& line) {
    std::vector<std::string> positional;
    while (!cursor.Done()) {
        const std::string arg = cursor.Next();
        if (arg.empty() || arg[0] != '-' || arg == "-")
            positional.push_back(arg);
        else if (arg == "-p")
            line.encrypt = true;
        else if (StartsWith(arg, "-p"))
            throw UsageError(
                "passwords are never taken from the command line; use -p (prompt) or "
                "--password-env NAME");
        else if (arg == "--password-env" || StartsWith(arg, "--password-env=")) {
            line.passwordEnv =
                arg == "--password-env" ? cursor.ValueOf(arg, arg.size()) : arg.substr(15);
            line.encrypt = true;
        } else
            throw UsageError("unknown option " + arg);
    }
    if (positional.size() != 1) throw UsageError("quzpack l needs one archive name");
    line.archive = positional[0];
}

}  // namespace

uint64_t ParseSize(const std::string& text) {
    size_t i = 0;
    uint64_t value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        uint64_t digit = static_cast<uint64_t>(text[i] - '0');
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
    if (shift > 0 && value > (UINT64_MAX >> shift))
        throw UsageError("size " + text + " is too large");
    value <<= shift;
    if (value == 0) throw UsageError("a volume size of 0");
    return value;
}

namespace {

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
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
        if (IsHelp(arg) && (command == "a" || command == "sfx" || command == "l")) {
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
    } else if (command == "l") {
        line.kind = CommandKind::List;
        ParseList(cursor, line);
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
    const std::string add =
        "  quzpack a [options] ARCHIVE FILES/FOLDERS...   write a new archive\n"
        "      -m0..-m5          method: 0 stores, 1 (fastest) to 5 (best) compress\n"
        "      -s                solid: compress all files as one stream\n"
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
        "    FOLDER stores the folder and its tree; FOLDER/. stores only what is inside.\n";
    const std::string sfx =
        "  quzpack sfx [--module MODULE] [--admin] [-f] ARCHIVE OUT   make a self-extractor\n"
        "      --module MODULE   the module (sfx.exe or the Linux sfx); also --module=MODULE;\n"
        "                        -m MODULE is the old spelling and still works\n"
        "      --admin           the Windows module that asks for administrator rights\n"
        "      -f                replace an existing OUT\n"
        "      --lang TABLE      put a translation table in front of the archive\n";
    const std::string list =
        "  quzpack l [-p | --password-env NAME] ARCHIVE         list an archive\n";
    const std::string exits =
        "exit codes:\n"
        "  0  success\n"
        "  1  done, with warnings (on standard error); l: the archive is damaged\n"
        "  2  failed: nothing was written (a partial output is removed)\n"
        "  7  the command line was not understood\n";
    std::string text = "usage:\n";
    if (command == "a")
        text += add;
    else if (command == "sfx")
        text += sfx;
    else if (command == "l")
        text += list;
    else
        text += add + sfx +
                "  quzpack lang-template                          print a translation table to "
                "fill in\n" +
                list +
                "  quzpack --version                                    the packer's version\n"
                "  quzpack COMMAND --help                               one command's options\n";
    return text + exits;
}

std::string VersionText() {
    return std::string("quzpack (") + kProductName + ") " + kProductVersion + "\n";
}
