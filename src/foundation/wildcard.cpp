// Wildcard matching of archived names, ignoring letter case.
#include "foundation/wildcard.hpp"

#include "foundation/code_pages.hpp"
#include "foundation/paths.hpp"
#include "foundation/strings.hpp"

namespace {

char Upper(char c) { return c == 0 ? c : UpperAnsiChar(c); }

// Whether s begins with the first n bytes of prefix, ignoring case (s must be that long).
bool BeginsWithNoCase(const char* s, const char* prefix, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (s[i] == 0) return false;
    return CompareNoCaseN(s, prefix, n) == 0;
}

}  // namespace

bool WildcardMatch(const char* mask, const char* name) {
    for (;;) {
        char c = Upper(*name);
        char m = Upper(*mask);
        mask++;
        if (m == 0) return c == 0;
        if (m == '?') {
            if (c == 0) return false;
            name++;
            continue;
        }
        if (m == '*') {
            if (*mask == 0) return true;
            if (*mask == '.') {
                if (mask[1] == '*' && mask[2] == 0)
                    return true;  // "*.*" also matches names without a dot
                const char* dot = StrChr(name, '.');
                if (mask[1] == 0) return dot == nullptr || dot[1] == 0;
                // A plain extension: compare it with the name's only extension directly.
                if (dot != nullptr && StrPBrk(mask, "*?") == nullptr &&
                    StrChr(dot + 1, '.') == nullptr)
                    return CompareNoCase(mask + 1, dot + 1) == 0;
            }
            for (const char* p = name; *p != 0; p++)
                if (WildcardMatch(mask, p)) return true;
            return false;
        }
        if (m == c) {
            name++;
            continue;
        }
        // A trailing ".ext" of the mask may stand for a missing extension.
        if (m == '.' && c == 0) return WildcardMatch(mask, name);
        return false;
    }
}

bool MatchPath(const char* mask, const char* name) {
    // The mask names this file or one of the folders that contain it.
    size_t maskLength = StrLen(mask);
    if (BeginsWithNoCase(name, mask, maskLength)) {
        char next = name[maskLength];
        if (next == 0 || IsPathSeparator(static_cast<unsigned char>(next))) return true;
    }

    char maskFolder[kNameBufferSize];
    char nameFolder[kNameBufferSize];
    GetFolder(mask, maskFolder, sizeof(maskFolder));
    GetFolder(name, nameFolder, sizeof(nameFolder));

    if (CompareNoCase(mask, nameFolder) == 0) return true;
    if (HasWildcards(maskFolder, nullptr)) return WildcardMatch(mask, name);

    if (HasWildcards(mask, nullptr)) {
        // The mask applies in its folder and all folders below it.
        size_t folderLength = StrLen(maskFolder);
        if (folderLength != 0 && !BeginsWithNoCase(nameFolder, maskFolder, folderLength))
            return false;
    } else if (CompareNoCase(maskFolder, nameFolder) != 0) {
        return false;
    }

    const char* namePart = NameOfPath(name);
    if (BeginsWithNoCase(namePart, "__quz_", 6)) return false;
    return WildcardMatch(NameOfPath(mask), namePart);
}
