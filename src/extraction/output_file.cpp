#include "extraction/output_file.hpp"

#include "extraction/settings.hpp"
#include "foundation/disk_file.hpp"
#include "foundation/error_reporter.hpp"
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
    char reduced[NameBufferSize];
    MakeSafeRelative(typed, reduced);
    if (reduced[0] == 0) return false;
    if (NameOfPath(typed) == typed) {
        char* namePart = NameOfPath(name);
        size_t folderLength = static_cast<size_t>(namePart - name);
        if (folderLength + StrLen(reduced) >= NameBufferSize) return false;
        StrCopy(namePart, reduced);
    } else {
        StrCopy(name, reduced);
    }
    return true;
}

}  // namespace

bool CreateOutputFile(ExtractionOptions& options, DiskFile* file, char* name, uint32_t dosTime,
                      uint64_t unpackedSize, bool* userRefused, wchar16* wideName) {
    (void)options;  // the overwrite mode of this program is always "ask"
    *userRefused = false;

    bool firstTime = true;
    while (FileExists(name, wideName)) {
        if (firstTime) {
            firstTime = false;
            if (FreeShortName(name, wideName)) continue;
        }
        char typed[NameBufferSize];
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

    if (file != nullptr && file->Create(name, wideName)) return true;

    // A read-only file can then be replaced, and missing folders exist.
    ClearAttributesOf(name, wideName);
    MakeFolderChain(name, wideName, true);

    if (file != nullptr) return file->Create(name, wideName);
    // No file object: the existing file goes so that a folder can take its place.
    return RemoveFile(name, wideName);
}
