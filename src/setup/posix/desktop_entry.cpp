// Shortcuts on POSIX are desktop entries: the ".lnk" name becomes ".desktop", the target
// and its arguments the Exec line (documents open through xdg-open). Every value from the
// script is escaped, so no text can add keys or reach a command interpreter.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_system.hpp"
#include "foundation/memory.hpp"
#include "foundation/paths.hpp"
#include "foundation/posix/system_path.hpp"
#include "foundation/strings.hpp"
#include "setup/command_arguments.hpp"
#include "setup/posix/runnable_file.hpp"
#include "setup/program_runner.hpp"

namespace {

// A growing text in MemAlloc'd memory; a failed allocation marks it broken.
struct Text {
    char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    bool broken = false;

    ~Text() { MemFree(data); }

    void Add(char c) {
        if (broken) return;
        if (length + 2 > capacity) {
            size_t grown = capacity < 256 ? 512 : capacity * 2;
            char* bigger = static_cast<char*>(MemRealloc(data, grown));
            if (bigger == nullptr) {
                broken = true;
                return;
            }
            data = bigger;
            capacity = grown;
        }
        data[length++] = c;
        data[length] = 0;
    }
    void Add(const char* s) {
        while (*s != 0) Add(*s++);
    }
};

// A string value of a desktop entry: control characters cannot end the line.
void AddValue(Text* out, const char* value) {
    for (const char* p = value; *p != 0; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\')
            out->Add("\\\\");
        else if (c == '\n')
            out->Add("\\n");
        else if (c == '\r')
            out->Add("\\r");
        else if (c == '\t')
            out->Add("\\t");
        else if (c < 0x20)
            out->Add(' ');
        else
            out->Add(*p);
    }
}

// One argument of the Exec key: always quoted, with the characters the key reserves
// escaped, then escaped again as a string value; "%" is doubled (field codes).
void AddExecArgument(Text* out, const char* argument) {
    out->Add('"');
    for (const char* p = argument; *p != 0; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '`' || c == '$') {
            out->Add("\\\\");
            out->Add(*p);
        } else if (c == '\\')
            out->Add("\\\\\\\\");
        else if (c == '%')
            out->Add("%%");
        else if (c == '\n')
            out->Add("\\n");
        else if (c < 0x20)
            out->Add(' ');
        else
            out->Add(*p);
    }
    out->Add('"');
}

bool WriteAll(const char* path, const Text& text) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0755);
    if (fd < 0) return false;
    fchmod(fd, 0755);  // desktops start only trusted (executable) entries
    size_t written = 0;
    while (written < text.length) {
        ssize_t n = write(fd, text.data + written, text.length - written);
        if (n <= 0) {
            close(fd);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return close(fd) == 0;
}

}  // namespace

bool SaveShellLink(const char* target, const char* description, const char* fileName,
                   const char* arguments, const char* icon) {
    static char entryPath[kNameBufferSize + 16];
    static char targetPath[kSystemPathSize];
    static char workPath[kSystemPathSize];
    static char iconPath[kSystemPathSize];
    static char folder[kNameBufferSize];
    static char name[kNameBufferSize];

    // "<name>.lnk" is the Windows form; the desktop wants "<name>.desktop".
    StrCopyBounded(entryPath, fileName, kNameBufferSize);
    char* extension = ExtensionOf(entryPath);
    if (extension != nullptr && ExtEquals(entryPath, "lnk")) *extension = 0;
    StrCopyBounded(name, NameOfPath(entryPath), sizeof(name));
    StrCat(entryPath, ".desktop");

    static char entrySystemPath[kSystemPathSize];
    if (!SystemPath(entryPath, nullptr, false, entrySystemPath) ||
        !SystemPath(target, nullptr, false, targetPath))
        return false;
    StrCopyBounded(folder, target, sizeof(folder));
    RemoveName(folder);
    if (!SystemPath(folder, nullptr, false, workPath)) return false;

    Text text;
    text.Add("[Desktop Entry]\nType=Application\nVersion=1.0\nName=");
    AddValue(&text, name);
    text.Add('\n');
    if (description != nullptr) {
        text.Add("Comment=");
        AddValue(&text, description);
        text.Add('\n');
    }
    text.Add("Exec=");
    if (!IsExecutableFile(targetPath) &&
        !(MakeRunnable(targetPath) && IsExecutableFile(targetPath))) {
        text.Add("xdg-open ");
    }
    AddExecArgument(&text, targetPath);
    if (arguments != nullptr) {
        ArgumentList list;
        if (!SplitArguments(arguments, &list, 0)) return false;
        for (int32_t i = 0; i < list.count; i++) {
            text.Add(' ');
            AddExecArgument(&text, list.items[i]);
        }
        FreeArguments(&list);
    }
    text.Add('\n');
    if (workPath[0] != 0) {
        text.Add("Path=");
        AddValue(&text, workPath);
        text.Add('\n');
    }
    // An icon file in the destination is named by its full path; other names are
    // taken as icon names of the desktop's theme.
    static char iconName[kNameBufferSize];
    if (icon != nullptr) {
        StrCopyBounded(iconName, icon, sizeof(iconName));
        if (FileExists(iconName, nullptr)) GetFullName(iconName, iconName);
    }
    if (icon != nullptr && SystemPath(iconName, nullptr, false, iconPath)) {
        text.Add("Icon=");
        AddValue(&text, iconPath);
        text.Add('\n');
    }
    text.Add("Terminal=false\n");
    if (text.broken) return false;
    return WriteAll(entrySystemPath, text);
}
