// Whether a file can be started as a program, and making extracted programs runnable.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/posix/system_path.hpp"
#include "foundation/strings.hpp"
#include "setup/posix/runnable_file.hpp"

bool IsExecutableFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

// Programs come out of the archive without execute permission (the archive keeps only
// the read-only attribute). A file below the current folder (the destination) that
// starts like a program, with "#!" or the ELF signature, and belongs to this user gets
// the user's execute bit, as its author meant it to run.
bool MakeRunnable(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) return false;
    static char folder[kSystemPathSize];
    if (getcwd(folder, sizeof(folder)) == nullptr) return false;
    size_t folderLength = StrLen(folder);
    if (folderLength == 0 || !StrEqualN(path, folder, folderLength) ||
        (folder[folderLength - 1] != '/' && path[folderLength] != '/'))
        return false;
    char head[4] = {0, 0, 0, 0};
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    ssize_t got = read(fd, head, sizeof(head));
    bool program = (got >= 2 && head[0] == '#' && head[1] == '!') || (got == 4 && MemEqual(head,
                                                                                           "\x7f"
                                                                                           "ELF",
                                                                                           4));
    bool changed = program && fchmod(fd, (info.st_mode & 07777) | S_IXUSR) == 0;
    close(fd);
    return changed;
}
