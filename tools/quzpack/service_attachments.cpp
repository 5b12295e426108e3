/*
 * Turns the --stream and --acl option values into attachments. Each value is split at its
 * separators, and its names become UTF-16 with backslash separators. The named file is then read
 * whole into memory. Stream attachments come first, in option order, then the security ones.
 */
#include "service_attachments.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "command_line.hpp"
#include "name_encoding.hpp"
#include "pack_error.hpp"

namespace {

// Largest descriptor a self-extractor takes into memory.
const size_t kSecurityLimit = 64u << 20;

std::u16string ToStoredName(const std::string& utf8, const std::string& option) {
    std::u16string out;
    // Invalid UTF-8 is a usage error that names the option it came from.
    if (!Utf8ToUtf16(utf8, out)) throw UsageError(option + ": " + utf8 + " is not valid UTF-8");
    for (char16_t& c : out)
        if (c == u'/') c = u'\\';
    return out;
}

Bytes ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PackError("cannot read " + path + ": " + std::strerror(errno));
    // Reads to end of file; a failure after opening shows only as bad().
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw PackError("cannot read " + path);
    return data;
}

}  // namespace

Bytes StreamNameBytes(const std::u16string& streamName) {
    Bytes out;
    // Two bytes per UTF-16 unit through PutU16, with no terminator added.
    for (char16_t u : streamName) PutU16(out, static_cast<uint16_t>(u));
    return out;
}

std::vector<ServiceAttachment> LoadAttachments(const std::vector<std::string>& streams,
                                               const std::vector<std::string>& securityFiles) {
    std::vector<ServiceAttachment> out;
    for (const std::string& value : streams) {
        size_t colon = value.find(':');
        // The '=' is looked for after the first colon: "a.txt:s=x=y" gives entry a.txt, stream
        // ":s" and file "x=y".
        size_t equals = colon == std::string::npos ? std::string::npos : value.find('=', colon);
        // Rejected: a leading colon (no entry), no '=', an empty stream name or an empty file
        // path.
        if (colon == 0 || equals == std::string::npos || equals == colon + 1 ||
            equals + 1 == value.size())
            throw UsageError("--stream takes ENTRY:NAME=FILE, not " + value);
        ServiceAttachment attachment;
        attachment.entryName = ToStoredName(value.substr(0, colon), "--stream");
        // The stream name keeps its leading colon: "a.txt:info=f" gives entry "a.txt" and stream
        // ":info".
        attachment.streamName = ToStoredName(value.substr(colon, equals - colon), "--stream");
        attachment.data = ReadWholeFile(value.substr(equals + 1));
        out.push_back(std::move(attachment));
    }
    for (const std::string& value : securityFiles) {
        size_t equals = value.find('=');
        // Split at the first '=', so the file path may contain '=' but the entry name may not.
        if (equals == 0 || equals == std::string::npos || equals + 1 == value.size())
            throw UsageError("--acl takes ENTRY=FILE, not " + value);
        ServiceAttachment attachment;
        attachment.security = true;
        attachment.entryName = ToStoredName(value.substr(0, equals), "--acl");
        attachment.data = ReadWholeFile(value.substr(equals + 1));
        // The size is checked only after the whole file has been read.
        if (attachment.data.size() > kSecurityLimit)
            throw PackError(value.substr(equals + 1) + " is too large");
        out.push_back(std::move(attachment));
    }
    return out;
}
