#include "extraction/output_file.hpp"

#include "extraction/settings.hpp"
#include "foundation/disk_file.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/code_pages.hpp"
#include "foundation/file_system.hpp"
#include "foundation/paths.hpp"
#include "foundation/ui_operations.hpp"

namespace {

// Written into the answer before asking: a front end that cannot show the question
// leaves it, and the file is then kept rather than asked about forever.
const char kNoAnswer = 0;

// Takes the name the user typed for a rename. A bare name replaces only the name part
// of the output name; a path replaces the whole output name. The typed text is
// reduced like an archived name, so a rename cannot leave the destination either.
// false when nothing usable is left.
bool TakeRenamedName(char* name, const char* typed) {
    char reduced[kNameBufferSize];
    MakeSafeRelative(typed, reduced);
    if (reduced[0] == 0) return false;
    if (NameOfPath(typed) == typed) {
        char* namePart = NameOfPath(name);
        size_t folderLength = static_cast<size_t>(namePart - name);
        if (folderLength + StrLen(reduced) >= kNameBufferSize) return false;
        StrCopy(namePart, reduced);
    } else {
        StrCopy(name, reduced);
    }
    return true;
}

// The folders along one form of the name, from `from` on, one prefix at a time.
bool NarrowPartIsLink(const char* name, size_t from, bool wholeName) {
    char prefix[kNameBufferSize];
    const char* p = name + from;
    for (;;) {
        bool end = *p == 0;
        if (end && !wholeName) return false;
        if ((end || IsPathSeparator(static_cast<uint8_t>(*p))) && p > name + from) {
            size_t length = static_cast<size_t>(p - name);
            if (length >= sizeof(prefix)) return false;
            MemCopy(prefix, name, length);
            prefix[length] = 0;
            uint32_t attributes = AttributesOf(prefix, nullptr);
            if (attributes != kNoAttributes && (attributes & kAttrReparsePoint) != 0) return true;
        }
        if (end) return false;
        p = IsMultiByteAnsi() ? NextChar(p) : p + 1;
    }
}

bool WidePartIsLink(const wchar16* name, size_t from, bool wholeName) {
    wchar16 prefix[kNameBufferSize];
    for (size_t i = from;; ++i) {
        bool end = name[i] == 0;
        if (end && !wholeName) return false;
        if ((end || IsPathSeparator(name[i])) && i > from) {
            if (i >= kNameBufferSize) return false;
            MemCopy(prefix, name, i * sizeof(wchar16));
            prefix[i] = 0;
            // An empty narrow name: only the wide form is looked at, and only where it is
            // the form that is used for the file.
            uint32_t attributes = AttributesOf("", prefix);
            if (attributes != kNoAttributes && (attributes & kAttrReparsePoint) != 0) return true;
        }
        if (end) return false;
    }
}

// The full look at every folder along the name (and the name itself with wholeName).
bool FindsLink(const ExtractionOptions& options, const char* name, const wchar16* wideName,
               bool wholeName) {
    size_t skip = StrLen(options.destination);
    if (skip == 0 || !StrEqualN(name, options.destination, skip)) skip = 0;
    if (NarrowPartIsLink(name, skip, wholeName)) return true;
    if (wideName == nullptr || wideName[0] == 0) return false;
    size_t wideSkip = WideLen(options.wideDestination);
    if (wideSkip == 0) {
        wchar16 converted[kNameBufferSize];
        if (skip != 0 && NarrowToWide(options.destination, converted, kNameBufferSize))
            wideSkip = WideLen(converted);
    }
    if (wideSkip > WideLen(wideName)) wideSkip = 0;
    return WidePartIsLink(wideName, wideSkip, wholeName);
}

size_t WideFolderPartLength(const wchar16* name) {
    size_t length = 0;
    for (size_t i = 0; name[i] != 0; ++i)
        if (IsPathSeparator(name[i])) length = i + 1;
    return length;
}

// Whether the folders of name were found free of links for the name before. Only this
// program writes below the destination during a run, and it makes no links.
bool InLinkFreeFolder(const ExtractionOptions& options, const char* name, const wchar16* wide) {
    size_t length = static_cast<size_t>(NameOfPath(name) - name);
    if (options.linkFreeFolder[0] == 0 || options.linkFreeBelow != StrLen(options.destination) ||
        length != StrLen(options.linkFreeFolder) ||
        !StrEqualN(name, options.linkFreeFolder, length))
        return false;
    size_t wideLength = WideFolderPartLength(wide);
    return wideLength == WideLen(options.wideLinkFreeFolder) &&
           MemEqual(wide, options.wideLinkFreeFolder, wideLength * sizeof(wchar16));
}

void NoteLinkFreeFolder(ExtractionOptions& options, const char* name, const wchar16* wide) {
    size_t length = static_cast<size_t>(NameOfPath(name) - name);
    size_t wideLength = WideFolderPartLength(wide);
    options.linkFreeFolder[0] = 0;
    if (length == 0) return;
    MemCopy(options.wideLinkFreeFolder, wide, wideLength * sizeof(wchar16));
    options.wideLinkFreeFolder[wideLength] = 0;
    MemCopy(options.linkFreeFolder, name, length);
    options.linkFreeFolder[length] = 0;
    options.linkFreeBelow = StrLen(options.destination);
}

}  // namespace

bool LeadsThroughLink(ExtractionOptions& options, const char* name, const wchar16* wideName,
                      bool wholeName) {
    const wchar16* wide = EmptyIfNull(wideName);
    if (!wholeName && InLinkFreeFolder(options, name, wide)) return false;
    bool throughLink = FindsLink(options, name, wideName, wholeName);
    if (!throughLink && !wholeName) NoteLinkFreeFolder(options, name, wide);
    return throughLink;
}

bool CreateOutputFile(ExtractionOptions& options, DiskFile* file, char* name, uint32_t dosTime,
                      uint64_t unpackedSize, bool* userRefused, wchar16* wideName) {
    // The overwrite mode of this program is always "ask"; options give the destination.
    *userRefused = false;

    // Nothing is asked about, written or made through a link below the destination
    // (checked again below: a rename may lead elsewhere).
    if (LeadsThroughLink(options, name, wideName, false)) return false;

    // The usual case, nothing under the name: made in one step, with nothing to ask.
    if (file != nullptr && file->CreateNew(name, wideName)) return true;

    bool firstTime = true;
    bool metExisting = false;
    while (FileExists(name, wideName)) {
        metExisting = true;
        if (firstTime) {
            firstTime = false;
            if (FreeShortName(name, wideName)) continue;
        }
        char typed[kNameBufferSize];
        StrCopyBounded(typed, name, sizeof(typed));
        char answer = kNoAnswer;
        AskReplace(&answer, typed, static_cast<uint32_t>(unpackedSize), dosTime);
        if (answer == kReplaceYes) break;
        if (answer == kReplaceNo || answer == kNoAnswer) {
            *userRefused = true;
            return false;
        }
        if (answer == kReplaceRename) {
            if (TakeRenamedName(name, typed) && wideName != nullptr) wideName[0] = 0;
            continue;
        }
        if (answer == kReplaceCancel) errorReporter.Fatal(ExitCode::UserBreak);
        // Any other answer: test the name again, which asks again.
    }

    if (metExisting) {
        // Time has passed and the name may have changed: look at every folder again.
        options.linkFreeFolder[0] = 0;
        if (FindsLink(options, name, wideName, false)) return false;
    }
    if (file != nullptr && file->Create(name, wideName)) return true;

    // A read-only file can then be replaced, and missing folders exist.
    ClearAttributesOf(name, wideName);
    MakeFolderChain(name, wideName, true);

    if (file != nullptr) return file->Create(name, wideName);
    // No file object: the existing file goes so that a folder can take its place.
    return RemoveFile(name, wideName);
}
