// MakeShortcut: the Shortcut command. Which folder, which target and which arguments are
// decided here; SaveShellLink writes the shortcut in the system's own form.
#include "setup/program_runner.hpp"

#include "foundation/file_system.hpp"
#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "setup/script_commands.hpp"
#include "setup/shell_calls.hpp"

namespace {

struct ShortcutWork {
    char target[CommandLineSize];
    char arguments[CommandLineSize];
    char fullTarget[kNameBufferSize];
    char folder[kNameBufferSize];
    char fileName[kNameBufferSize];
};
ShortcutWork shortcutWork;  // large; the module is single-threaded

bool FileExistsCut(char* text, char* cut) {
    char saved = *cut;
    *cut = 0;
    bool exists = FileExists(text, nullptr);
    *cut = saved;
    return exists;
}

const char* NullIfEmpty(const char* text) { return text[0] != 0 ? text : nullptr; }

}  // namespace

int32_t ShortcutFolderOf(const char* where) {
    switch (where[0]) {
    case 'P':
    case 'p':
        return CsidlPrograms;
    case 'S':
    case 's':
        return CsidlStartMenu;
    case 'T':
    case 't':
        return CsidlStartup;
    default:
        return CsidlDesktopDirectory;
    }
}

void SplitShortcutTarget(const char* text, char* target, char* arguments) {
    arguments[0] = 0;
    if (text[0] == '"') {
        StrCopyBounded(target, text + 1, CommandLineSize);
        char* close = target[0] != 0 ? FindCharMb(target + 1, '"') : nullptr;
        if (close != nullptr) {
            StrCopyBounded(arguments, close + 1, CommandLineSize);
            *close = 0;
        }
        return;
    }
    StrCopyBounded(target, text, CommandLineSize);
    if (FileExists(target, nullptr)) return;

    // Cut at every blank and "/" and keep the longest name before a cut that exists.
    char* cut = nullptr;
    char* argumentsStart = nullptr;
    char* p = target;
    while (*p != 0) {
        if ((*p == ' ' || *p == '/') && FileExistsCut(target, p)) {
            cut = p;
            if (*p == ' ') {
                char* q = p + 1;
                while (*q == ' ') q++;
                argumentsStart = q;
                p = q;
            } else {
                argumentsStart = p;
                p++;
            }
            continue;
        }
        p = NextChar(p);
    }
    if (cut != nullptr) {
        StrCopyBounded(arguments, argumentsStart, CommandLineSize);
        *cut = 0;
    }
}

void MakeShortcut(const char* where, const char* target, const char* subfolder,
                  const char* description, const char* fileName, const char* icon) {
    ShortcutWork* work = &shortcutWork;
    SplitShortcutTarget(target, work->target, work->arguments);
    if (StrLen(work->target) >= kNameBufferSize) return;
    GetFullName(work->target, work->fullTarget);

    work->folder[0] = 0;
    GetSpecialFolder(ShortcutFolderOf(where), work->folder);
    if (work->folder[0] == 0) return;  // an unknown special folder would put the shortcut at a root
    AddTrailingBackslash(work->folder, kNameBufferSize);
    if (subfolder[0] != 0) {
        // The subfolder stays below the special folder.
        const char* safe = MakeSafeRelative(subfolder, nullptr);
        if (safe[0] != 0) {
            size_t used = StrLen(work->folder);
            StrCopyBounded(work->folder + used, safe, kNameBufferSize - used);
            AddTrailingBackslash(work->folder, kNameBufferSize);
        }
    }

    // The name part of parameter 5, or of the target without its quotes and arguments.
    const char* name = NameOfPath(fileName[0] != 0 ? fileName : work->target);
    if (name[0] == 0) return;
    static const char linkExtension[] = ".lnk";
    size_t folderLength = StrLen(work->folder);
    size_t nameLength = StrLen(name);
    if (folderLength + nameLength + sizeof(linkExtension) > kNameBufferSize) return;
    MemCopy(work->fileName, work->folder, folderLength);
    StrCopy(work->fileName + folderLength, name);
    if (!ExtEquals(work->fileName, "lnk")) StrCat(work->fileName, linkExtension);

    MakeFolderChain(work->fileName, nullptr, true);
    SaveShellLink(work->fullTarget, NullIfEmpty(description), work->fileName,
                  NullIfEmpty(work->arguments), NullIfEmpty(icon));
    NotifyFolderChanged(work->folder);
}
