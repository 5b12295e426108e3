// The Path command: the destination the script proposes, relative, absolute or below the
// program-files folder, replaced by the remembered choice when SavePath is on.
#include "extraction/settings.hpp"
#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "setup/program_runner.hpp"
#include "setup/script_commands.hpp"
#include "setup/script_window.hpp"
#include "setup/shell_calls.hpp"

// An empty text becomes "\"; with fewer than two bytes free (size 4 holding "abc") the text stays
// unchanged.
void AddTrailingBackslash(char* text, uint32_t size) {
    size_t length = StrLen(text);
    if (length > 0 && *LastCharOf(text) == '\\') return;
    if (length + 1 < size) {
        text[length] = '\\';
        text[length + 1] = 0;
    }
}

// A leading ".\" is dropped, a root, drive or host-absolute path is kept, and anything else goes
// below the program-files folder: "Tools\App" becomes "C:\Program Files\Tools\App" when that
// folder reads "C:\Program Files".
void BuildProposedDestination(const char* value, char* out) {
    const char* path = value[0] == '"' ? value + 1 : value;
    out[0] = 0;
    if (path[0] == '.' && path[1] == '\\') {
        StrCopyBounded(out, path + 2, kNameBufferSize);
    } else if (path[0] == '\\' || (path[0] != 0 && path[1] == ':') || IsHostAbsolutePath(path)) {
        StrCopyBounded(out, path, kNameBufferSize);
    } else {
        // Without a program-files folder the value stays relative.
        if (ReadProgramFilesFolder(out, kNameBufferSize))
            AddTrailingBackslash(out, kNameBufferSize);
        else
            out[0] = 0;
        size_t used = StrLen(out);
        StrCopyBounded(out + used, path, kNameBufferSize - used);
    }
    // A value in quotes loses its closing quote too.
    size_t length = StrLen(out);
    if (length > 0 && out[length - 1] == '"') out[length - 1] = 0;
}

void RunPathCommand(void* window, const char* value) {
    char destination[kNameBufferSize];
    BuildProposedDestination(value, destination);
    // The proposal is kept before LoadSavedPath replaces it, because SaveChosenPath names the
    // saved value after it.
    StrCopyBounded(sfxSettings.scriptDestination, destination,
                   sizeof(sfxSettings.scriptDestination));
    LoadSavedPath(destination);
    SetDestinationText(window, destination);
    AddDestinationChoice(window, sfxSettings.scriptDestination);
    // The remembered folder is offered as a second choice only when it differs from the proposal.
    if (!StrEqual(destination, sfxSettings.scriptDestination))
        AddDestinationChoice(window, destination);
}
