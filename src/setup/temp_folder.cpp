// Temporary mode's folder: made when the TempMode command proposes it, entered by the start
// dialog, removed after the run. Only the folder this run made is ever removed.
#include "setup/program_runner.hpp"

#include "extraction/settings.hpp"
#include "foundation/file_system.hpp"
#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "setup/script_commands.hpp"

const char TempFolderPrefix[] = "QuzSFX";

namespace {

char proposedTempFolder[kNameBufferSize];

bool HasTempPrefix(const char* name) {
    for (int i = 0; TempFolderPrefix[i] != 0; i++) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        char p = TempFolderPrefix[i];
        if (p >= 'a' && p <= 'z') p = static_cast<char>(p - 'a' + 'A');
        if (c != p) return false;
    }
    return true;
}

// Whether current (the current folder) is the folder proposed for this run. The system
// may spell the same folder differently (short names, links in the temporary folder's
// path), so the proposed folder is entered once to learn its spelling.
bool IsThisRunsTempFolder(const char* current) {
    if (proposedTempFolder[0] == 0) return false;
    if (CompareNoCase(current, proposedTempFolder) == 0) return true;
    char spelled[kNameBufferSize];
    bool same = false;
    if (SetCurrentFolder(proposedTempFolder)) {
        same = GetCurrentFolder(spelled, sizeof(spelled)) && CompareNoCase(current, spelled) == 0;
        SetCurrentFolder(current);
    }
    return same;
}

// The folder proposed earlier in this run goes while it is still empty (a later TempMode
// line proposes again; a run that never extracted leaves nothing behind).
void DropEmptyProposedFolder() {
    if (proposedTempFolder[0] != 0 && RemoveFolder(proposedTempFolder, nullptr))
        proposedTempFolder[0] = 0;
}

}  // namespace

bool ProposeTempFolder(char* out) {
    const int32_t maxNumber = 100000;
    char temp[kNameBufferSize];
    out[0] = 0;
    DropEmptyProposedFolder();
    if (!GetTempFolder(temp, sizeof(temp)) || temp[0] == 0) return false;
    AddTrailingBackslash(temp, sizeof(temp));
    for (int32_t n = 0; n < maxNumber; n++) {
        int length = FormatN(out, kNameBufferSize, "%s%s%d", temp, TempFolderPrefix, n);
        if (length <= 0 || static_cast<size_t>(length) >= kNameBufferSize - 1) break;
        // Made at once, and only when new: the temporary folder may be shared with other
        // users, and a name that is merely free now could be taken (or planted as a link)
        // before Install enters it. Install passes over the folder that is already there.
        if (MakeFolder(out, nullptr, 0) == 0) {
            StrCopyBounded(proposedTempFolder, out, sizeof(proposedTempFolder));
            return true;
        }
        if (!FileExists(out, nullptr))
            break;  // not a name in use: the folder cannot be made at all
    }
    out[0] = 0;
    return false;
}

const char* ProposedTempFolder() { return proposedTempFolder; }

void RemoveTempFolder() {
    char current[kNameBufferSize];
    if (!GetCurrentFolder(current, sizeof(current)) || sfxSettings.tempDeclined ||
        !HasTempPrefix(NameOfPath(current)) || !IsThisRunsTempFolder(current)) {
        // Nothing was extracted into this run's folder: only the empty folder goes.
        DropEmptyProposedFolder();
        return;
    }
    SetCurrentFolder("..");
    RemoveFolderTree(current);
}
