#include "sfx_builder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "archive_lister.hpp"
#include "header_builder.hpp"
#include "input_scanner.hpp"
#include "foundation/message_table_loader.hpp"
#include "pack_error.hpp"
#include "translation_table.hpp"
#include "volume_names.hpp"

namespace {

std::string ReadWholeFile(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PackError(std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw PackError(std::string("cannot read the ") + what + " " + path);
    return content.str();
}

// A piece of an output: bytes in memory, or a file copied in chunks.
struct Piece {
    const std::string* bytes;
    std::string path;
};

void WriteAllOrThrow(int fd, const char* p, size_t left, int& error) {
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Writes the pieces into path through a temporary file renamed at the end.
void WriteOutput(const std::string& path, const std::vector<Piece>& pieces, bool executable) {
    std::string temp = path + ".quzpack-" + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, executable ? 0777 : 0666);
    if (fd < 0) throw PackError("cannot create " + path + ": " + std::strerror(errno));
    int error = 0;
    std::string readError;
    for (const Piece& piece : pieces) {
        if (error != 0 || !readError.empty()) break;
        if (piece.bytes != nullptr) {
            WriteAllOrThrow(fd, piece.bytes->data(), piece.bytes->size(), error);
            continue;
        }
        std::ifstream in(piece.path, std::ios::binary);
        if (!in) {
            readError = "cannot read " + piece.path + ": " + std::strerror(errno);
            break;
        }
        std::unique_ptr<char[]> chunk(new char[1 << 20]);
        while (error == 0 && in) {
            in.read(chunk.get(), 1 << 20);
            WriteAllOrThrow(fd, chunk.get(), static_cast<size_t>(in.gcount()), error);
        }
        if (in.bad()) readError = "cannot read " + piece.path;
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && readError.empty() && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0 || !readError.empty()) {
        ::unlink(temp.c_str());
        throw PackError(!readError.empty() ? readError : "cannot write " + path + ": " + std::strerror(error));
    }
}

void CheckOutputName(const std::string& path, bool overwrite, const std::vector<FileIdentity>& inputs) {
    FileIdentity id;
    if (!IdentityOf(path, id)) return;
    for (const FileIdentity& input : inputs)
        if (input == id) throw PackError(path + " would overwrite one of the inputs");
    if (!overwrite) throw PackError(path + " exists (use -f to replace it)");
}

// The table goes right after the module; both must leave it where the module looks.
void CheckTablePlace(const std::string& module, const std::string& modulePath, const std::string& table) {
    const std::string signatureStart("Quz!\x1a\x07", 6);
    size_t at = module.find(signatureStart);
    if (at != std::string::npos)
        throw PackError("the module " + modulePath + " holds the start of an archive signature at offset " +
                        std::to_string(at) + "; it would not find a translation table after it");
    at = module.find(TableMarkerLine().substr(0, 13));
    if (at != std::string::npos)
        throw PackError("the module " + modulePath + " holds a translation table marker at offset " +
                        std::to_string(at) + "; it would read its table from there");
    if (module.size() > LastTableStart())
        throw PackError("the module " + modulePath + " is " + std::to_string(module.size()) +
                        " bytes; a translation table is found only when it starts within the first " +
                        std::to_string(LastTableStart()) + " bytes");
    if (module.size() + table.size() > kMaxModuleSize)
        throw PackError("the module (" + std::to_string(module.size()) + " bytes) and the translation table (" +
                        std::to_string(table.size()) + " bytes) leave the archive beyond the first " +
                        std::to_string(kMaxModuleSize) + " bytes, where the self-extractor would not find it");
}

}  // namespace

size_t LastTableStart() {
    return static_cast<size_t>(kTableSearchSteps) * (kTableSearchStep - kTableSearchOverlap);
}

std::string DefaultModulePath() {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "sfx";
    std::string path(self, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "sfx";
}

bool RequestAdministrator(std::string& module) {
    const std::string word = "requireAdministrator";
    for (char quote : {'"', '\''}) {
        const std::string needle = std::string("level=") + quote + "asInvoker" + quote;
        size_t at = module.find(needle);
        while (at != std::string::npos) {
            size_t valueStart = at + 7;
            size_t end = at + needle.size();
            size_t spaces = 0;
            while (end + spaces < module.size() && module[end + spaces] == ' ') ++spaces;
            const size_t extra = word.size() - std::strlen("asInvoker");
            if (spaces >= extra) {
                std::string replacement = word + quote + std::string(spaces - extra, ' ');
                module.replace(valueStart, replacement.size(), replacement);
                return true;
            }
            at = module.find(needle, at + 1);
        }
    }
    return false;
}

std::vector<std::string> BuildSelfExtractor(const SfxRequest& request) {
    const std::string modulePath = request.module.empty() ? DefaultModulePath() : request.module;
    std::string module = ReadWholeFile(modulePath, "module");
    if (module.size() > kMaxModuleSize)
        throw PackError("the module " + modulePath + " is " + std::to_string(module.size()) +
                        " bytes; the archive must start within the first " + std::to_string(kMaxModuleSize) +
                        " bytes of a self-extractor (strip the module?)");
    int64_t own = FindSignature(reinterpret_cast<const uint8_t*>(module.data()), module.size());
    if (own >= 0)
        throw PackError("the module " + modulePath + " contains an archive signature at offset " +
                        std::to_string(own) + "; the self-extractor would not find its own archive");
    const std::string table = request.languageTable.empty() ? std::string() : TableBytes(request.languageTable);
    if (!table.empty()) CheckTablePlace(module, modulePath, table);
    if (request.admin) {
        if (module.compare(0, 2, "MZ") != 0)
            throw PackError("--admin applies to Windows modules only");
        if (!RequestAdministrator(module))
            throw PackError("the module's manifest leaves no room to ask for administrator rights");
    }

    // The signature and the main header's common part, up to its flags.
    const size_t kMainFlagsOffset = kSignatureSize + 3;  // after the header CRC and the block type
    std::string first(kMainFlagsOffset + 2, '\0');
    {
        std::ifstream in(request.archive, std::ios::binary);
        if (!in) throw PackError("cannot read the archive " + request.archive + ": " + std::strerror(errno));
        in.read(&first[0], static_cast<std::streamsize>(first.size()));
        first.resize(static_cast<size_t>(in.gcount()));
    }
    if (first.size() < sizeof kSignature || std::memcmp(first.data(), kSignature, sizeof kSignature) != 0)
        throw PackError(request.archive + " does not start with a QUZ archive (already a self-extractor?)");

    // The volumes that follow, in the scheme the archive was written with.
    const uint16_t mainFlags = first.size() >= kMainFlagsOffset + 2
                                   ? static_cast<uint16_t>(static_cast<uint8_t>(first[kMainFlagsOffset]) |
                                                           (static_cast<uint8_t>(first[kMainFlagsOffset + 1]) << 8))
                                   : 0;
    const bool oldScheme = (mainFlags & MainFlag::NewNumbering) == 0;
    std::vector<std::string> sources{request.archive};
    for (;;) {
        bool continues = false;
        bool known = false;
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
        if (!exists) throw PackError("the volume " + next + " is missing");
        sources.push_back(next);
        if (sources.size() > 100000) throw PackError("too many volumes");
    }

    std::vector<std::string> outputs{request.output};
    if (sources.size() > 1) {
        for (size_t i = 1; i < sources.size(); ++i) outputs.push_back(NextVolumeName(outputs.back(), oldScheme));
    }

    std::vector<FileIdentity> inputs;
    FileIdentity id;
    if (IdentityOf(modulePath, id)) inputs.push_back(id);
    for (const std::string& source : sources)
        if (IdentityOf(source, id)) inputs.push_back(id);
    // A further volume whose name does not change (old.quz -> old.exe keeps old.q00)
    // is already in place.
    std::vector<bool> inPlace(outputs.size(), false);
    for (size_t i = 1; i < outputs.size(); ++i) {
        FileIdentity source, output;
        inPlace[i] = IdentityOf(sources[i], source) && IdentityOf(outputs[i], output) && source == output;
    }
    for (size_t i = 0; i < outputs.size(); ++i)
        if (!inPlace[i]) CheckOutputName(outputs[i], request.overwrite, inputs);

    WriteOutput(outputs[0], {Piece{&module, ""}, Piece{&table, ""}, Piece{nullptr, sources[0]}}, true);
    for (size_t i = 1; i < sources.size(); ++i)
        if (!inPlace[i]) WriteOutput(outputs[i], {Piece{nullptr, sources[i]}}, false);
    return outputs;
}
