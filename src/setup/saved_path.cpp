// The remembered destination: with SavePath, the folder the user chose is kept under a
// name made from the destination the script proposed, and proposed again next time.
#include "setup/program_runner.hpp"

#include "extraction/settings.hpp"
#include "foundation/strings.hpp"
#include "setup/shell_calls.hpp"

void SavedPathValueName(const char* destination, char* name, uint32_t size) {
    if (size == 0) return;
    uint32_t i = 0;
    for (; destination[i] != 0 && i < size - 1; i++) {
        char c = destination[i];
        name[i] = (c == ':' || c == '\\' || c == '/') ? '%' : c;
    }
    name[i] = 0;
}

void LoadSavedPath(char* path) {
    if (!sfxSettings.savePath) return;
    char name[kNameBufferSize];
    char data[kNameBufferSize];
    SavedPathValueName(path, name, sizeof(name));
    if (ReadSavedPathValue(name, data, sizeof(data))) StrCopyBounded(path, data, kNameBufferSize);
}

void SaveChosenPath(const char* chosen) {
    if (!sfxSettings.savePath || sfxSettings.scriptDestination[0] == 0) return;
    char name[kNameBufferSize];
    SavedPathValueName(sfxSettings.scriptDestination, name, sizeof(name));
    WriteSavedPathValue(name, chosen);
}
