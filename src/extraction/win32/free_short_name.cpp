#include "extraction/output_file.hpp"

#include "foundation/disk_file.hpp"
#include "foundation/file_system.hpp"
#include "foundation/memory.hpp"
#include "foundation/paths.hpp"

namespace {

// The temporary names tried: "rtmp0", "rtmp123", ... below 10,000 (82 candidates).
const int kTempNameStep = 123;
const int kTempNameLimit = 10000;

// Copies path into out with its name part replaced by namePart; false when it does not fit.
bool ReplaceNamePart(const char* path, const char* namePart, char* out) {
    size_t folderLength = static_cast<size_t>(NameOfPath(path) - path);
    if (folderLength + StrLen(namePart) >= kNameBufferSize) return false;
    MemCopy(out, path, folderLength);
    StrCopy(out + folderLength, namePart);
    return true;
}

}  // namespace

bool FreeShortName(const char* name, const wchar16* wideName) {
    FoundEntry* found = MemNew<FoundEntry>();
    if (found == nullptr) return false;
    bool result = false;
    do {
        if (!FindOne(name, wideName, found) || found->name[0] == 0 || found->shortName[0] == 0)
            break;
        // The file found has no other long name: its alias is its name.
        if (CompareNoCase(NameOfPath(found->name), found->shortName) == 0) break;
        // The requested name is a real long name, not the alias.
        if (CompareNoCase(NameOfPath(name), found->shortName) != 0) break;

        char tempName[kNameBufferSize];
        bool haveTemp = false;
        for (int n = 0; n < kTempNameLimit && !haveTemp; n += kTempNameStep) {
            char part[32];
            FormatN(part, sizeof(part), "rtmp%d", n);
            if (ReplaceNamePart(name, part, tempName) && !FileExists(tempName, nullptr))
                haveTemp = true;
        }
        if (!haveTemp) break;

        char longName[kNameBufferSize];
        if (!ReplaceNamePart(name, NameOfPath(found->name), longName)) break;
        if (!RenameFile(longName, nullptr, tempName, nullptr)) break;

        // Reserve the alias while the file comes back, so it receives another one.
        DiskFile* placeholder = MemNew<DiskFile>();
        bool reserved = false;
        if (placeholder != nullptr && !FileExists(name, nullptr))
            reserved = placeholder->Create(name, nullptr);
        RenameFile(tempName, nullptr, longName, nullptr);
        if (reserved) placeholder->CloseAndDelete();
        MemDelete(placeholder);
        result = true;
    } while (false);
    MemDelete(found);
    return result;
}
