/*
 * Builds a self-extractor from the extraction module, an optional translation table and an
 * existing archive. These three, in that order, are written into one executable output, and every
 * further volume is copied under a name derived from the output's. BuildSelfExtractor first checks
 * the module: its size, that it holds no archive signature, room for the table and an optional
 * manifest change. It then reads the archive's main flags to learn the volume naming scheme,
 * follows the volumes to the last one, and refuses outputs that would overwrite an input.
 * WriteOutput assembles each output in a temporary file, so a failure leaves nothing under the
 * output's name.
 */
#include "sfx_builder.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "archive_lister.hpp"
#include "header_builder.hpp"
#include "input_scanner.hpp"
#include "foundation/message_table_loader.hpp"
#include "pack_error.hpp"
#include "packer_platform.hpp"
#include "translation_table.hpp"
#include "volume_names.hpp"

namespace {

// Chunk size for reading file starts and for copying volumes; each read or copy allocates one
// buffer of this size.
const size_t kCopyChunk = 1 << 20;

// Up to limit bytes from the start of a file.
std::string ReadFileStart(const std::string& path, const char* what, uint64_t limit) {
    packer_platform::SystemFile file;
    std::string error;
    if (!file.OpenForReading(path, error))
        throw PackError(std::string("cannot read the ") + what + " " + path + ": " + error);
    std::string content;
    std::unique_ptr<char[]> chunk(new char[kCopyChunk]);
    // Loops over short reads until limit bytes or end of file; n == 0 ends it.
    while (content.size() < limit) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(kCopyChunk, limit - content.size()));
        int64_t n = file.Read(chunk.get(), want, error);
        if (n < 0)
            throw PackError(std::string("cannot read the ") + what + " " + path + ": " + error);
        if (n == 0) break;
        content.append(chunk.get(), static_cast<size_t>(n));
    }
    return content;
}

// A piece of an output: bytes in memory, or a file copied in chunks.
struct Piece {
    // Non-null: these bytes are written; null: the file at path is copied in chunks.
    const std::string* bytes;
    std::string path;
};

// Writes the pieces into path through a temporary file renamed at the end.
void WriteOutput(const std::string& path, const std::vector<Piece>& pieces, bool executable) {
    const std::string temp =
        path + ".quzpack-" + std::to_string(packer_platform::ProcessId()) + ".tmp";
    packer_platform::SystemFile out;
    std::string error;
    if (!out.CreateNew(temp, executable, error))
        throw PackError("cannot create " + path + ": " + error);
    // Only the first error is kept; the file is still closed and the temporary removed before it
    // is thrown.
    std::string failure;
    for (const Piece& piece : pieces) {
        if (piece.bytes != nullptr) {
            if (!out.Write(piece.bytes->data(), piece.bytes->size(), error))
                failure = "cannot write " + path + ": " + error;
        } else {
            packer_platform::SystemFile in;
            if (!in.OpenForReading(piece.path, error)) {
                failure = "cannot read " + piece.path + ": " + error;
                break;
            }
            std::unique_ptr<char[]> chunk(new char[kCopyChunk]);
            for (;;) {
                int64_t n = in.Read(chunk.get(), kCopyChunk, error);
                if (n < 0) failure = "cannot read " + piece.path + ": " + error;
                if (n <= 0) break;
                if (!out.Write(chunk.get(), static_cast<size_t>(n), error)) {
                    failure = "cannot write " + path + ": " + error;
                    break;
                }
            }
        }
        if (!failure.empty()) break;
    }
    if (!out.Close(error) && failure.empty()) failure = "cannot write " + path + ": " + error;
    // The output appears under its name only after every piece went in; RenameReplacing puts it
    // over an existing file that CheckOutputName allowed.
    if (failure.empty() && !packer_platform::RenameReplacing(temp, path, error))
        failure = "cannot write " + path + ": " + error;
    if (!failure.empty()) {
        packer_platform::RemoveFile(temp);
        throw PackError(failure);
    }
}

void CheckOutputName(const std::string& path, bool overwrite,
                     const std::vector<FileIdentity>& inputs) {
    FileIdentity id;
    // A name that does not exist yet is free.
    if (!IdentityOf(path, id)) return;
    for (const FileIdentity& input : inputs)
        if (input == id) throw PackError(path + " would overwrite one of the inputs");
    if (!overwrite) throw PackError(path + " exists (use -f to replace it)");
}

// The table goes right after the module; both must leave it where the module looks.
void CheckTablePlace(const std::string& module, const std::string& modulePath,
                     const std::string& table) {
    const std::string signatureStart("Quz!\x1a\x07", 6);
    size_t at = module.find(signatureStart);
    if (at != std::string::npos)
        throw PackError("the module " + modulePath +
                        " holds the start of an archive signature at offset " + std::to_string(at) +
                        "; it would not find a translation table after it");
    at = module.find(TableMarkerLine().substr(0, 13));
    if (at != std::string::npos)
        throw PackError("the module " + modulePath +
                        " holds a translation table marker at offset " + std::to_string(at) +
                        "; it would read its table from there");
    // The table starts right at the module's end, so the module's size is the table's offset.
    if (module.size() > LastTableStart())
        throw PackError(
            "the module " + modulePath + " is " + std::to_string(module.size()) +
            " bytes; a translation table is found only when it starts within the first " +
            std::to_string(LastTableStart()) + " bytes");
    // The archive starts after both, so together they must stay within kMaxModuleSize.
    if (module.size() + table.size() > kMaxModuleSize)
        throw PackError(
            "the module (" + std::to_string(module.size()) + " bytes) and the translation table (" +
            std::to_string(table.size()) + " bytes) leave the archive beyond the first " +
            std::to_string(kMaxModuleSize) + " bytes, where the self-extractor would not find it");
}

}  // namespace

size_t LastTableStart() {
    // The product steps × (step − overlap); for example 10 steps of 4096 bytes overlapping by 16
    // give 10 × 4080 = 40800.
    return static_cast<size_t>(kTableSearchSteps) * (kTableSearchStep - kTableSearchOverlap);
}

std::string DefaultModulePath() {
    return packer_platform::ProgramFolder() + packer_platform::ModuleFileName();
}

// Changes a manifest's level="asInvoker" (single or double quotes) to requireAdministrator in
// place, keeping the module's size. The 11 extra characters must fit into spaces after the closing
// quote. Example: level="asInvoker" followed by 12 spaces becomes level="requireAdministrator"
// followed by 1 space. Returns false when no occurrence has room.
bool RequestAdministrator(std::string& module) {
    const std::string word = "requireAdministrator";
    for (char quote : {'"', '\''}) {
        const std::string needle = std::string("level=") + quote + "asInvoker" + quote;
        size_t at = module.find(needle);
        while (at != std::string::npos) {
            // Skips level= and the opening quote, to the value's first character.
            size_t valueStart = at + 7;
            size_t end = at + needle.size();
            size_t spaces = 0;
            while (end + spaces < module.size() && module[end + spaces] == ' ') ++spaces;
            const size_t extra = word.size() - std::strlen("asInvoker");
            if (spaces >= extra) {
                // Same length as the value, quote and spaces it replaces: 20 + 1 + (spaces − 11) =
                // 9 + 1 + spaces.
                std::string replacement = word + quote + std::string(spaces - extra, ' ');
                module.replace(valueStart, replacement.size(), replacement);
                return true;
            }
            // An occurrence without room is passed over for the next one.
            at = module.find(needle, at + 1);
        }
    }
    return false;
}

std::vector<std::string> BuildSelfExtractor(const SfxRequest& request,
                                            std::vector<std::string>* warnings) {
    const std::string modulePath = request.module.empty() ? DefaultModulePath() : request.module;
    // The whole module, since all of it is written into the output and may be patched.
    std::string module = ReadFileStart(modulePath, "module", UINT64_MAX);
    if (module.size() > kMaxModuleSize)
        throw PackError("the module " + modulePath + " is " + std::to_string(module.size()) +
                        " bytes; the archive must start within the first " +
                        std::to_string(kMaxModuleSize) +
                        " bytes of a self-extractor (strip the module?)");
    int64_t own = FindSignature(reinterpret_cast<const uint8_t*>(module.data()), module.size());
    if (own >= 0)
        throw PackError("the module " + modulePath + " contains an archive signature at offset " +
                        std::to_string(own) +
                        "; the self-extractor would not find its own archive");
    // A module starting with "MZ" gets the Windows form of the table, and only such a module
    // accepts --admin.
    const bool windowsModule = module.compare(0, 2, "MZ") == 0;
    std::vector<std::string> notes;
    const std::string table = request.languageTable.empty() ? std::string()
                              : windowsModule ? TableBytesForWindows(request.languageTable, notes)
                                              : TableBytes(request.languageTable);
    // Notes from building the table reach the caller only when it asked for warnings.
    if (warnings != nullptr) warnings->insert(warnings->end(), notes.begin(), notes.end());
    if (!table.empty()) CheckTablePlace(module, modulePath, table);
    if (request.admin) {
        if (module.compare(0, 2, "MZ") != 0)
            throw PackError("--admin applies to Windows modules only");
        if (!RequestAdministrator(module))
            throw PackError("the module's manifest leaves no room to ask for administrator rights");
    }

    // The signature and the main header's common part, up to its flags.
    const size_t kMainFlagsOffset = kSignatureSize + 3;  // after the header CRC and the block type
    // Only the signature and the two flag bytes are needed; a shorter archive is handled below.
    const std::string first = ReadFileStart(request.archive, "archive", kMainFlagsOffset + 2);
    if (first.size() < sizeof kSignature ||
        std::memcmp(first.data(), kSignature, sizeof kSignature) != 0)
        throw PackError(request.archive +
                        " does not start with a QUZ archive (already a self-extractor?)");

    // The volumes that follow, in the scheme the archive was written with.
    const uint16_t mainFlags =
        first.size() >= kMainFlagsOffset + 2
            ? static_cast<uint16_t>(static_cast<uint8_t>(first[kMainFlagsOffset]) |
                                    (static_cast<uint8_t>(first[kMainFlagsOffset + 1]) << 8))
            : 0;
    // An archive too short to hold the flags got 0 above, which means the old naming scheme and
    // readable headers.
    const bool oldScheme = (mainFlags & MainFlag::NewNumbering) == 0;
    std::vector<std::string> sources{request.archive};
    for (;;) {
        bool continues = false;
        bool known = false;
        // With readable headers the listing says whether the volume continues; encrypted headers
        // are not read, and the next file's existence decides instead.
        if (!(mainFlags & MainFlag::EncryptedHeaders)) {
            ArchiveListing listing = ReadArchiveListing(sources.back(), nullptr);
            continues = listing.continuesInNext;
            known = true;
        }
        std::string next = NextVolumeName(sources.back(), oldScheme);
        FileIdentity id;
        const bool exists = IdentityOf(next, id);
        if (!known) continues = exists;  // headers unreadable: the files on disk tell
        if (!continues) break;
        // A volume whose headers say it continues needs its successor on disk.
        if (!exists) throw PackError("the volume " + next + " is missing");
        sources.push_back(next);
        // Bounds the loop, for instance when volume names keep resolving to existing files.
        if (sources.size() > 100000) throw PackError("too many volumes");
    }

    std::vector<std::string> outputs{request.output};
    // Further outputs follow the output's name in the archive's own scheme, one per source volume.
    if (sources.size() > 1) {
        for (size_t i = 1; i < sources.size(); ++i)
            outputs.push_back(NextVolumeName(outputs.back(), oldScheme));
    }

    std::vector<FileIdentity> inputs;
    FileIdentity id;
    // The module and every source, by identity, so that CheckOutputName can refuse to overwrite
    // them.
    if (IdentityOf(modulePath, id)) inputs.push_back(id);
    for (const std::string& source : sources)
        if (IdentityOf(source, id)) inputs.push_back(id);
    // A further volume whose name does not change (old.quz -> old.exe keeps old.q00)
    // is already in place.
    std::vector<bool> inPlace(outputs.size(), false);
    for (size_t i = 1; i < outputs.size(); ++i) {
        FileIdentity source, output;
        // Compared by identity, so both names must resolve to the same file.
        inPlace[i] =
            IdentityOf(sources[i], source) && IdentityOf(outputs[i], output) && source == output;
    }
    for (size_t i = 0; i < outputs.size(); ++i)
        if (!inPlace[i]) CheckOutputName(outputs[i], request.overwrite, inputs);

    // Module bytes, then the table (possibly empty), then the first volume copied from disk; only
    // this output is made executable.
    WriteOutput(outputs[0], {Piece{&module, ""}, Piece{&table, ""}, Piece{nullptr, sources[0]}},
                true);
    for (size_t i = 1; i < sources.size(); ++i)
        if (!inPlace[i]) WriteOutput(outputs[i], {Piece{nullptr, sources[i]}}, false);
    // The names of all outputs, the ones in place included.
    return outputs;
}
