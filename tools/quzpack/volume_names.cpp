#include "volume_names.hpp"

#include <strings.h>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

// Index of the last digit of the volume number in a name part (FindVolumeNumber of the
// reader).
size_t FindVolumeNumberAt(const std::string& name) {
    if (name.empty()) return 0;
    size_t p = name.size() - 1;
    while (!IsDigit(name[p]) && p > 0) --p;
    size_t q = p;
    while (IsDigit(name[q]) && q > 0) --q;
    while (!IsDigit(name[q]) && name[q] != '.' && q > 0) --q;
    if (name[q] == '.' || q == 0 || !IsDigit(name[q])) return p;
    const size_t start = NamePartStart(name);
    for (size_t i = start; i < q; ++i)
        if (name[i] == '.') return q;
    return p;
}

}  // namespace

std::string NextVolumeName(const std::string& original, bool oldScheme) {
    std::string name = original;
    size_t dot = ExtensionDot(name);
    if (dot == std::string::npos) {
        name += ".quz";
        dot = ExtensionDot(name);
    }
    std::string ext = name.substr(dot + 1);
    if (ext.empty() || strcasecmp(ext.c_str(), "exe") == 0 || strcasecmp(ext.c_str(), "sfx") == 0) {
        name.replace(dot + 1, std::string::npos, "quz");
    }

    if (!oldScheme) {
        const size_t start = NamePartStart(name);
        bool hasDigit = false;
        for (size_t i = start; i < name.size(); ++i) hasDigit = hasDigit || IsDigit(name[i]);
        if (!hasDigit) {
            // A name without a number is the first volume: the next one is number 2.
            name.insert(dot, ".part2");
            return name;
        }
        size_t p = start + FindVolumeNumberAt(name.substr(start));
        for (;;) {
            if (name[p] != '9') {
                ++name[p];
                break;
            }
            name[p] = '0';
            if (p == start || !IsDigit(name[p - 1])) {
                name.insert(p, "1");
                break;
            }
            --p;
        }
        return name;
    }

    if (name.size() < dot + 4 || !IsDigit(name[dot + 2]) || !IsDigit(name[dot + 3])) {
        name.replace(dot + 2, std::string::npos, "00");
        return name;
    }
    size_t j = name.size() - 1;
    for (;;) {
        if (j == dot + 1) {
            name[j] = name[j] == '9' ? 'A' : static_cast<char>(name[j] + 1);
            break;
        }
        if (name[j] != '9') {
            ++name[j];
            break;
        }
        name[j] = '0';
        --j;
    }
    return name;
}

std::string FirstVolumeName(const std::string& archive, bool oldScheme) {
    if (oldScheme) return archive;
    size_t dot = ExtensionDot(archive);
    std::string stem = dot == std::string::npos ? archive : archive.substr(0, dot);
    std::string ext = dot == std::string::npos ? ".quz" : archive.substr(dot);
    // Already numbered ("setup.part1.quz"): keep it.
    size_t partDot = ExtensionDot(stem);
    if (partDot != std::string::npos && strncasecmp(stem.c_str() + partDot, ".part", 5) == 0 &&
        stem.size() > partDot + 5) {
        bool digits = true;
        for (size_t i = partDot + 5; i < stem.size(); ++i) digits = digits && IsDigit(stem[i]);
        if (digits) return stem + ext;
    }
    return stem + ".part1" + ext;
}
