#include "volume_names.hpp"

#include <cstring>

#include "archive/volumes.hpp"
#include "pack_error.hpp"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ASCII letters compared without case ("setup.PART1.quz" too).
bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
    for (size_t i = 0; prefix[i] != 0; ++i) {
        if (at + i >= text.size()) return false;
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != prefix[i]) return false;
    }
    return true;
}

size_t NamePartStart(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// Index of the dot that starts the extension of the name part, npos when there is none.
size_t ExtensionDot(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < NamePartStart(name)) return std::string::npos;
    return dot;
}

}  // namespace

std::string NextVolumeName(const std::string& original, bool oldScheme) {
    // The module's own rule, so that every name written is the one it looks for.
    char name[kNameBufferSize];
    if (original.size() >= sizeof(name) ||
        !MakeNextVolumeName(std::strcpy(name, original.c_str()), oldScheme))
        throw PackError("volume name too long for the self-extractor: " + original);
    return name;
}

std::string FirstVolumeName(const std::string& archive, bool oldScheme) {
    if (oldScheme) return archive;
    size_t dot = ExtensionDot(archive);
    std::string stem = dot == std::string::npos ? archive : archive.substr(0, dot);
    std::string ext = dot == std::string::npos ? ".quz" : archive.substr(dot);
    // Already numbered ("setup.part1.quz"): keep it.
    size_t partDot = ExtensionDot(stem);
    if (partDot != std::string::npos && StartsWithNoCase(stem, partDot, ".part") &&
        stem.size() > partDot + 5) {
        bool digits = true;
        for (size_t i = partDot + 5; i < stem.size(); ++i) digits = digits && IsDigit(stem[i]);
        if (digits) return stem + ext;
    }
    return stem + ".part1" + ext;
}
