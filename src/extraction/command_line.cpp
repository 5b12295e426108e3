#include "extraction/command_line.hpp"

#include "extraction/settings.hpp"
#include "foundation/strings.hpp"

namespace {

bool IsSwitchStart(const char* tail, int index) {
    if (tail[index] == '/') return true;
    return tail[index] == '-' && (index == 0 || tail[index - 1] == ' ');
}

// Silent mode is given by a switch letter s followed by a space or the end of the text.
void FindSilentSwitch(const char* tail) {
    int quotes = 0;
    for (int i = 0; tail[i] != 0; ++i) {
        if (tail[i] == '"') ++quotes;
        if ((quotes & 1) != 0 || !IsSwitchStart(tail, i)) continue;
        char letter = tail[i + 1];
        if ((letter == 's' || letter == 'S') && (tail[i + 2] == ' ' || tail[i + 2] == 0)) {
            sfxSettings.silentMode = 1;
            sfxSettings.silentFromCommandLine = true;
            return;
        }
    }
}

}  // namespace

void ParseCommandLine(const char* commandLine) {
    char* tail = sfxSettings.commandTail;
    tail[0] = 0;
    if (commandLine == nullptr) return;

    const char* pos = commandLine;
    if (*pos == '"') {
        pos = StrChr(pos + 1, '"');
        if (pos == nullptr) return;  // the program name never ends: no tail, no switch
    }
    while (*pos != 0 && *pos != ' ' && *pos != '/') ++pos;
    if (*pos == 0) return;
    StrCopyBounded(tail, pos, sizeof(sfxSettings.commandTail));

    FindSilentSwitch(tail);

    bool onlySpaces = true;
    for (const char* p = tail; *p != 0; ++p) {
        if (*p != ' ') onlySpaces = false;
    }
    if (onlySpaces) tail[0] = 0;
}
