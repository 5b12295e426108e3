// The portable part of the file-system operations: the ones built from the others.
#include "foundation/code_pages.hpp"
#include "foundation/file_system.hpp"
#include "foundation/paths.hpp"
#include "foundation/platform.hpp"

// True for any name whose attributes can be read, so a folder counts as existing as well as a
// file.
bool FileExists(const char* name, const wchar16* wideName) {
    return AttributesOf(name, wideName) != kNoAttributes;
}

// The kNoAttributes test comes first so that a failed lookup is never taken for a folder, whatever
// bits that value carries.
bool IsFolderAttr(uint32_t attributes) {
    return attributes != kNoAttributes && (attributes & kAttrDirectory) != 0;
}

bool ClearAttributesOf(const char* name, const wchar16* wideName) {
    return SetAttributesOf(name, wideName, 0);
}

// Creates each folder named by a prefix that ends at a backslash, then the whole path unless
// skipLast is set or the path ends with a separator; MakeFolder results are ignored, so folders
// that already exist do not stop the walk. Example: "a\b\c" makes "a", "a\b", then "a\b\c"; with
// skipLast only the first two.
void MakeFolderChain(const char* name, const wchar16* wideName, bool skipLast) {
    const int32_t kLimit = static_cast<int32_t>(kNameBufferSize);
    char narrowPrefix[kNameBufferSize];
    wchar16 widePrefix[kNameBufferSize];
    const char* narrow = name != nullptr ? name : "";
    // The wide name drives the walk only when it is non-empty; otherwise the narrow name, or ""
    // for null, is walked alone.
    bool wideForm = wideName != nullptr && wideName[0] != 0;

    if (wideForm) {
        // Walk the wide name; the narrow name moves along one character per unit.
        const char* narrowPos = narrow;
        // Stopping at kLimit - 1 keeps every prefix, plus its terminator, inside the
        // kNameBufferSize buffers.
        for (int32_t i = 0; i < kLimit - 1 && wideName[i] != 0; ++i) {
            if (wideName[i] == '\\') {
                MemCopy(widePrefix, wideName, static_cast<size_t>(i) * sizeof(wchar16));
                widePrefix[i] = 0;
                // While the narrow name still has characters, its prefix up to the matching
                // position is used; once it has run out, the prefix is converted from the wide
                // one, and a failed conversion leaves the narrow prefix empty.
                if (*narrowPos != 0) {
                    size_t length = static_cast<size_t>(narrowPos - narrow);
                    MemCopy(narrowPrefix, narrow, length);
                    narrowPrefix[length] = 0;
                } else if (!WideToNarrow(widePrefix, narrowPrefix, sizeof(narrowPrefix))) {
                    narrowPrefix[0] = 0;
                }
                MakeFolder(narrowPrefix, widePrefix, 0);
            }
            // The narrow position moves one character for each wide unit, so the two prefixes line
            // up only while each narrow character matches one wide unit.
            if (*narrowPos != 0)
                narrowPos = IsMultiByteAnsi() ? NextChar(narrowPos) : narrowPos + 1;
        }
    } else {
        const char* p = narrow;
        while (*p != 0 && p - narrow < kLimit - 1) {
            if (*p == '\\') {
                size_t length = static_cast<size_t>(p - narrow);
                MemCopy(narrowPrefix, narrow, length);
                narrowPrefix[length] = 0;
                MakeFolder(narrowPrefix, nullptr, 0);
            }
            // Under a multi-byte code page NextChar steps a whole character, so the backslash test
            // looks only at character starts.
            p = IsMultiByteAnsi() ? NextChar(p) : p + 1;
        }
    }

    if (skipLast) return;
    // A path that ends with a separator names only folders that were made above.
    bool endsWithSeparator =
        narrow[0] != 0 && IsPathSeparator(static_cast<uint8_t>(*LastCharOf(narrow)));
    if (wideForm) {
        // wideForm guarantees a non-empty wide name, so length - 1 is a valid index.
        size_t length = WideLen(wideName);
        if (IsPathSeparator(wideName[length - 1])) endsWithSeparator = true;
    }
    if (!endsWithSeparator) MakeFolder(narrow, wideName, 0);
}

void DirScanner::SetPattern(const char* narrowMask) { SetPatternPair(narrowMask, nullptr); }

// Ends any search in progress and stores both masks, filling whichever is missing from the other;
// first is reset so the next scan starts a new search.
void DirScanner::SetPatternPair(const char* narrowMask, const wchar16* wideGiven) {
    CloseSearch();
    StrCopyBounded(mask, narrowMask != nullptr ? narrowMask : "", sizeof(mask));
    // The wide mask always follows the new pattern, so a scanner can be reused.
    if (wideGiven != nullptr && wideGiven[0] != 0)
        WideCopyBounded(wideMask, wideGiven, kNameBufferSize);
    else if (!NarrowToWide(mask, wideMask, kNameBufferSize))
        wideMask[0] = 0;
    // With only a wide mask given, the narrow mask is derived from it; a failed conversion leaves
    // it empty.
    if (mask[0] == 0 && wideMask[0] != 0 && !WideToNarrow(wideMask, mask, sizeof(mask)))
        mask[0] = 0;
    first = true;
}

// Names with wildcards are refused, so a true result describes exactly the given name, with entry
// filled by the scan.
bool FindOne(const char* name, const wchar16* wideName, FoundEntry* entry) {
    if (HasWildcards(name, wideName)) return false;
    DirScanner scanner;
    scanner.SetPatternPair(name, wideName);
    return scanner.Next(entry);
}
