// Names of further volumes: the new scheme counts the last digit group of the name part
// ("setup.part1.quz" -> "setup.part2.quz"), the old one the extension ("setup.q00" ->
// "setup.q01"). The packer names its volumes with the same rule.
#include "archive/volumes.hpp"

#include "foundation/paths.hpp"
#include "foundation/strings.hpp"

namespace {

// Room left in the name buffer after length bytes of text and the terminator.
bool Fits(size_t length) { return length + 1 <= static_cast<size_t>(kNameBufferSize); }

// Replaces everything from `from` (inside name) by text, when it fits.
bool ReplaceTail(char* name, char* from, const char* text) {
    size_t head = static_cast<size_t>(from - name);
    if (!Fits(head + StrLen(text))) return false;
    StrCopy(from, text);
    return true;
}

// The extension of the name part: the first volume may be "exe" or "sfx" (or have
// none); the volumes after it are "quz" archives.
bool PrepareExtension(char* name) {
    char* dot = ExtensionOf(name);
    if (dot == nullptr) {
        size_t length = StrLen(name);
        if (!Fits(length + 4)) return false;
        StrCopy(name + length, ".quz");
        return true;
    }
    if (dot[1] == 0 || CompareNoCase(dot + 1, "exe") == 0 || CompareNoCase(dot + 1, "sfx") == 0) {
        return ReplaceTail(name, dot + 1, "quz");
    }
    return true;
}

bool NextNewScheme(char* name) {
    char* part = NameOfPath(name);
    bool hasDigit = false;
    for (const char* c = part; *c != 0; ++c) {
        if (IsDigit(static_cast<uint8_t>(*c))) hasDigit = true;
    }
    if (!hasDigit) {
        // A name without a number is the first volume: the next one is number 2.
        char* dot = ExtensionOf(name);
        char extension[kNameBufferSize];
        StrCopyBounded(extension, dot, sizeof(extension));
        size_t head = static_cast<size_t>(dot - name);
        if (!Fits(head + 6 + StrLen(extension))) return false;
        StrCopy(StrCopy(dot, ".part2"), extension);
        return true;
    }
    int32_t start = static_cast<int32_t>(part - name);
    int32_t p = start + FindVolumeNumber(part);
    // The number grows by a digit only when all its digits are 9.
    int32_t first = p;
    while (first > start && IsDigit(static_cast<uint8_t>(name[first - 1]))) --first;
    bool grows = true;
    for (int32_t i = first; i <= p; ++i) {
        if (name[i] != '9') grows = false;
    }
    if (grows && !Fits(StrLen(name) + 1)) return false;
    for (;;) {
        if (name[p] != '9') {
            ++name[p];
            return true;
        }
        name[p] = '0';
        --p;
        if (p < start || !IsDigit(static_cast<uint8_t>(name[p]))) {
            char* at = name + p + 1;
            MemMove(at + 1, at, StrLen(at) + 1);
            *at = '1';
            return true;
        }
    }
}

void NextOldScheme(char* name) {
    char* dot = ExtensionOf(name);
    if (!IsDigit(static_cast<uint8_t>(dot[2])) || !IsDigit(static_cast<uint8_t>(dot[3]))) {
        // dot[1] is never the terminator here, so "00" replaces at most what was there
        // plus one byte; ".q" grows to ".q00" and PrepareExtension left room for that.
        StrCopy(dot + 2, "00");
        return;
    }
    char* p = dot + StrLen(dot) - 1;
    for (;;) {
        ++*p;
        if (*p != '9' + 1) return;
        if (p == dot + 1) {
            *p = 'A';
            return;
        }
        *p = '0';
        --p;
    }
}

// Whether the old scheme's first step would grow the name (".q" -> ".q00").
bool OldSchemeFits(char* name) {
    char* dot = ExtensionOf(name);
    size_t extension = StrLen(dot);
    if (extension >= 4) return true;
    return Fits(static_cast<size_t>(dot - name) + 4);
}

}  // namespace

int32_t FindVolumeNumber(const char* name) {
    int32_t length = static_cast<int32_t>(StrLen(name));
    if (length == 0) return 0;
    int32_t p = length - 1;
    while (p > 0 && !IsDigit(static_cast<uint8_t>(name[p]))) --p;
    int32_t q = p;
    while (q > 0 && IsDigit(static_cast<uint8_t>(name[q]))) --q;
    while (q > 0 && !IsDigit(static_cast<uint8_t>(name[q])) && name[q] != '.') --q;
    if (q == 0 || name[q] == '.') return p;
    // An earlier digit group: it is the number when a dot of the name part comes before it.
    int32_t partStart = static_cast<int32_t>(NameOfPath(name) - name);
    for (int32_t i = partStart; i < q; ++i) {
        if (name[i] == '.') return q;
    }
    return p;
}

bool MakeNextVolumeName(char* name, bool oldScheme) {
    char work[kNameBufferSize];
    StrCopyBounded(work, name, sizeof(work));
    if (!PrepareExtension(work)) return false;
    if (oldScheme) {
        if (!OldSchemeFits(work)) return false;
        NextOldScheme(work);
    } else if (!NextNewScheme(work)) {
        return false;
    }
    StrCopy(name, work);
    return true;
}
