// The special folders of shortcuts on a freedesktop system: the desktop, the applications
// menu (for both the programs menu and the start menu) and the autostart folder.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "foundation/posix/system_path.hpp"
#include "foundation/strings.hpp"
#include "setup/program_runner.hpp"

namespace {

// Joins base (an absolute folder from the environment) and a relative tail into out.
bool Join(const char* base, const char* tail, char* out, size_t size) {
    // A null or relative base fails, so an unset or relative HOME gives no folder at all.
    if (base == nullptr || base[0] != '/') return false;
    size_t baseLength = StrLen(base);
    while (baseLength > 1 && base[baseLength - 1] == '/') baseLength--;
    size_t tailLength = StrLen(tail);
    // Room for the separator and the terminator.
    if (baseLength + 1 + tailLength + 1 > size) return false;
    MemCopy(out, base, baseLength);
    out[baseLength] = '/';
    MemCopy(out + baseLength + 1, tail, tailLength + 1);
    // With an empty tail the separator is replaced by the end, so "/home/u/" becomes "/home/u".
    if (tailLength == 0) out[baseLength] = 0;
    return true;
}

// $XDG_<name> when it is absolute, else $HOME/<fallback>.
bool XdgFolder(const char* variable, const char* fallback, char* out, size_t size) {
    const char* value = getenv(variable);
    // Joined with an empty tail only to copy the value and trim its trailing slashes.
    if (value != nullptr && value[0] == '/') return Join(value, "", out, size);
    return Join(getenv("HOME"), fallback, out, size);
}

// The desktop as named in user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"), else ~/Desktop.
bool DesktopFolder(char* out, size_t size) {
    char config[kNameBufferSize];
    char dirsFile[kNameBufferSize];
    const char* home = getenv("HOME");
    if (XdgFolder("XDG_CONFIG_HOME", ".config", config, sizeof(config)) &&
        Join(config, "user-dirs.dirs", dirsFile, sizeof(dirsFile))) {
        int fd = open(dirsFile, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            // A single read of at most 16383 bytes; anything beyond is not looked at.
            static char text[16384];
            ssize_t got = read(fd, text, sizeof(text) - 1);
            close(fd);
            // A failed read (-1) leaves the text empty, so the loop below finds nothing.
            text[got > 0 ? got : 0] = 0;
            static const char key[] = "XDG_DESKTOP_DIR=\"";
            for (const char* line = text; *line != 0;) {
                // The key must begin the line, so indented or commented lines never match; the
                // value ends at a quote, a newline or the end of the text.
                if (StrEqualN(line, key, sizeof(key) - 1)) {
                    const char* value = line + sizeof(key) - 1;
                    const char* end = value;
                    while (*end != 0 && *end != '"' && *end != '\n') end++;
                    char entry[kNameBufferSize];
                    size_t length = static_cast<size_t>(end - value);
                    if (length < sizeof(entry)) {
                        MemCopy(entry, value, length);
                        entry[length] = 0;
                        // Only a "$HOME/" prefix is expanded, e.g. "$HOME/Desktop" becomes HOME
                        // joined with "Desktop"; any other value that is not absolute is skipped
                        // and later lines are still searched.
                        if (StrEqualN(entry, "$HOME/", 6) && Join(home, entry + 6, out, size))
                            return true;
                        if (entry[0] == '/' && Join(entry, "", out, size)) return true;
                    }
                }
                while (*line != 0 && *line != '\n') line++;
                if (*line == '\n') line++;
            }
        }
    }
    // Reached when the file is missing or has no usable entry.
    return Join(home, "Desktop", out, size);
}

}  // namespace

// out must hold kNameBufferSize bytes; it is empty on any failure or unknown csidl.
void GetSpecialFolder(int32_t csidl, char* out) {
    out[0] = 0;
    bool found = false;
    switch (csidl) {
    case CsidlDesktopDirectory:
        found = DesktopFolder(out, kNameBufferSize);
        break;
    case CsidlPrograms:
    case CsidlStartMenu:
        // The programs menu and the start menu both map to one applications folder.
        found = XdgFolder("XDG_DATA_HOME", ".local/share", out, kNameBufferSize) &&
                StrLen(out) + 14 < kNameBufferSize;
        if (found) StrCat(out, "/applications");
        break;
    case CsidlStartup:
        found = XdgFolder("XDG_CONFIG_HOME", ".config", out, kNameBufferSize) &&
                StrLen(out) + 11 < kNameBufferSize;
        if (found) StrCat(out, "/autostart");
        break;
    default:
        break;
    }
    // Clears a folder that was found but had no room for its suffix, so a path without it is never
    // returned.
    if (!found) out[0] = 0;
    ToModuleSeparators(out);
}

// Does nothing; nothing is notified.
void NotifyFolderChanged(const char*) {
    // Desktops watch their folders themselves.
}
