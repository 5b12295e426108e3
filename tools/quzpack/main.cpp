// quzpack: writes QUZ archives, lists, tests and extracts them, and builds self-extractors.

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "archive_lister.hpp"
#include "archive_writer.hpp"
#include "header_protection.hpp"
#include "command_line.hpp"
#include "input_scanner.hpp"
#include "pack_error.hpp"
#include "packer_platform.hpp"
#include "password_source.hpp"
#include "progress_line.hpp"
#include "quzpack/reader/module_reader.hpp"
#include "sfx_builder.hpp"
#include "shipped_translations.hpp"
#include "translation_table.hpp"
#include "volume_names.hpp"

namespace {

// Compression unless -m0 asks for stored entries.
const int kDefaultLevel = 3;

// Any warning at all makes the exit code PackExit::Warning.
int ReportWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings)
        std::cerr << "quzpack: warning: " << warning << "\n";
    return warnings.empty() ? PackExit::Success : PackExit::Warning;
}

// Copies the command-line choices into PackOptions, scans the inputs and writes the archive. The
// password is wiped on both the normal and the exception path.
int RunAdd(const CommandLine& line) {
    PackOptions options;
    options.nameForm = line.nameForm;
    // A negative level means none was given, so the default applies.
    options.level = line.level < 0 ? kDefaultLevel : line.level;
    options.solid = line.solid;
    options.solidBytes = line.solidSize;
    options.filterMode = line.filterMode;
    options.filterChannels = line.filterChannels;
    options.ppmd = line.ppmd;
    // Zero keeps the default PPMd setting.
    if (line.ppmdOrder != 0) options.ppmdSettings.order = line.ppmdOrder;
    if (line.ppmdMegabytes != 0) options.ppmdSettings.megabytes = line.ppmdMegabytes;
    options.saltPerFile = line.saltPerFile;
    options.encryptHeaders = line.encryptHeaders;
    options.verbose = line.verbose;
    options.allTimes = line.allTimes;
    options.threads = line.threads;
    // A positive volume size turns on splitting, and the first volume's name then comes from
    // FirstVolumeName instead of the archive name.
    options.volumes.split = line.volumeSize > 0;
    options.volumes.volumeSize = line.volumeSize;
    options.volumes.oldScheme = line.oldVolumeNames;
    options.volumes.overwrite = line.overwrite;
    options.volumes.firstName =
        options.volumes.split ? FirstVolumeName(line.archive, line.oldVolumeNames) : line.archive;
    if (!line.commentFile.empty()) {
        options.hasComment = true;
        options.comment = LoadCommentFile(line.commentFile, line.commentForm);
    }
    options.attachments = LoadAttachments(line.streams, line.securityFiles);
    // Progress is drawn only when not quiet and the outputs are terminals.
    ProgressLine progress(!line.quiet && packer_platform::OutputsAreTerminals(), stdout,
                          packer_platform::TerminalColumns());
    options.progress = &progress;
    std::vector<std::string> notes;
    if (line.encrypt) {
        options.password = ObtainPassword(line.passwordEnv, true);
        // With an encrypted header, a comment triggers a note that later joins the archive's
        // warnings.
        if (options.hasComment && line.encryptHeaders)
            notes.push_back("the comment is the self-extractor's script and is stored unencrypted");
    }

    // The archive being replaced is not packed into itself.
    std::set<FileIdentity> skip;
    FileIdentity id;
    // Something is skipped only when IdentityOf succeeds for the output name.
    if (IdentityOf(options.volumes.firstName, id)) skip.insert(id);
    ScanResult scan = ScanInputs(line.inputs, skip);
    // An empty scan stops the command before anything is written.
    if (scan.entries.empty()) throw PackError("nothing to pack");

    PackSummary summary;
    // The catch only wipes the password and rethrows, so main still reports the error.
    try {
        summary = WriteArchive(scan, options);
    } catch (...) {
        WipePassword(options.password);
        throw;
    }
    WipePassword(options.password);
    // Notes are merged with the writer's warnings, so they also set the Warning exit code.
    summary.warnings.insert(summary.warnings.end(), notes.begin(), notes.end());
    std::cout << "wrote " << summary.volumes.front();
    if (summary.volumes.size() > 1)
        std::cout << " and " << summary.volumes.size() - 1 << " more volumes";
    std::cout << ": " << summary.files << " files, " << summary.folders << " folders, "
              << summary.unpackedBytes << " bytes packed into " << summary.packedBytes;
    if (summary.ppmdFiles > 0) std::cout << " (" << summary.ppmdFiles << " with PPMd)";
    std::cout << "\n";
    return ReportWarnings(summary.warnings);
}

// Reads and checks a translation table: warnings are printed, errors refuse it.
// The table of that file, or else the table of that name shipped with the packer ("de").
std::string TableFileOrShipped(const std::string& path) {
    // A path that cannot be opened is looked up as a shipped table name; if no name matches, the
    // error lists every shipped name. An opened file is read whole in 64 KiB chunks, where a read
    // of 0 ends the file and a negative read fails.
    packer_platform::SystemFile in;
    std::string error;
    if (!in.OpenForReading(path, error)) {
        std::string names;
        for (size_t i = 0; i < kShippedTranslationCount; ++i) {
            if (path == kShippedTranslations[i].name)
                return std::string(kShippedTranslations[i].bytes, kShippedTranslations[i].size);
            names += std::string(names.empty() ? "" : ", ") + kShippedTranslations[i].name;
        }
        throw PackError("cannot read the translation table " + path + ": " + error +
                        " (tables shipped with quzpack: " + names + ")");
    }
    std::string table;
    char chunk[65536];
    for (int64_t n; (n = in.Read(chunk, sizeof chunk, error)) != 0;) {
        if (n < 0) throw PackError("cannot read the translation table " + path + ": " + error);
        table.append(chunk, static_cast<size_t>(n));
    }
    return table;
}

// Reads and checks a translation table: warnings are printed, errors refuse it.
std::string ReadTranslationTable(const std::string& path, bool& warned) {
    const std::string table = TableFileOrShipped(path);
    const TableCheck check = CheckTranslationTable(table);
    warned = !check.warnings.empty();
    for (const std::string& warning : check.warnings)
        std::cerr << "quzpack: warning: " << path << ": " << warning << "\n";
    // Every error is printed before the throw, not only the summary.
    if (!check.errors.empty()) {
        for (const std::string& error : check.errors)
            std::cerr << "quzpack: " << path << ": " << error << "\n";
        throw PackError("the translation table " + path + " has errors; nothing written");
    }
    return table;
}

// The exit code is Warning when the table had warnings or the builder returned notes.
int RunSfx(const CommandLine& line) {
    SfxRequest request;
    request.module = line.module;
    request.archive = line.archive;
    request.output = line.output;
    request.admin = line.admin;
    request.overwrite = line.overwrite;
    bool warned = false;
    if (!line.languageTable.empty())
        request.languageTable = ReadTranslationTable(line.languageTable, warned);
    std::vector<std::string> notes;
    std::vector<std::string> written = BuildSelfExtractor(request, &notes);
    for (const std::string& name : written) std::cout << "wrote " << name << "\n";
    // The builder's notes are attributed to the language table path given on the command line.
    for (const std::string& note : notes)
        std::cerr << "quzpack: warning: " << line.languageTable << ": " << note << "\n";
    return warned || !notes.empty() ? PackExit::Warning : PackExit::Success;
}

int RunList(const CommandLine& line) {
    // A decryptor exists only when line.encrypt is set; the password is wiped right after
    // construction, and null is passed otherwise.
    std::unique_ptr<PasswordHeaderDecryptor> decryptor;
    if (line.encrypt) {
        std::string password = ObtainPassword(line.passwordEnv, false);
        decryptor.reset(new PasswordHeaderDecryptor(password, false));
        WipePassword(password);
    }
    ArchiveListing listing = ReadArchiveListing(line.archive, decryptor.get());
    PrintListing(line.archive, listing, std::cout);
    // Listing problems give a Warning exit code, not a failure.
    return listing.problems.empty() ? PackExit::Success : PackExit::Warning;
}

// t and x: the password only when asked for on the command line; without it an
// encrypted archive is refused.
int RunWithModule(const CommandLine& line) {
    ReaderRequest request;
    request.archive = line.archive;
    request.destination = line.destination;
    request.ui.quiet = line.quiet;
    request.ui.testing = line.kind == CommandKind::Test;
    // Replace wins when both flags are set; with neither, existing files are refused.
    request.ui.existing = line.overwrite      ? ExistingFiles::Replace
                          : line.keepExisting ? ExistingFiles::Keep
                                              : ExistingFiles::Refuse;
    if (line.encrypt) request.password = ObtainPassword(line.passwordEnv, false);
    // The module's own result becomes the exit code.
    const int code = request.ui.testing ? TestWithModule(request) : ExtractWithModule(request);
    WipePassword(request.password);
    return code;
}

}  // namespace

// Prints parser notes, then runs one command. Usage errors exit with Usage and the help text, and
// PackError or any other standard exception exits with Failure.
int main(int argc, char** argv) {
    packer_platform::PrepareConsole();
    std::vector<std::string> args = packer_platform::ProgramArguments(argc, argv);
    try {
        CommandLine line = ParseCommandLine(args);
        for (const std::string& note : line.notes) std::cerr << "quzpack: note: " << note << "\n";
        switch (line.kind) {
        case CommandKind::Add:
            return RunAdd(line);
        case CommandKind::Sfx:
            return RunSfx(line);
        case CommandKind::List:
            return RunList(line);
        case CommandKind::LangTemplate:
            std::cout << TranslationTemplate();
            return PackExit::Success;
        case CommandKind::Help:
            std::cout << UsageText(line.helpFor);
            return PackExit::Success;
        case CommandKind::Version:
            std::cout << VersionText();
            return PackExit::Success;
        case CommandKind::Test:
        case CommandKind::Extract:
            return RunWithModule(line);
        }
    } catch (const UsageError& error) {
        // The usage of the command that was meant (all of them for an unknown one).
        std::cerr << "quzpack: " << error.what() << "\n" << UsageText(args.empty() ? "" : args[0]);
        return PackExit::Usage;
    } catch (const PackError& error) {
        std::cerr << "quzpack: " << error.what() << "\n";
        return PackExit::Failure;
    } catch (const std::exception& error) {
        std::cerr << "quzpack: " << error.what() << "\n";
        return PackExit::Failure;
    }
    // Reached only if line.kind matches none of the cases.
    return PackExit::Failure;
}
