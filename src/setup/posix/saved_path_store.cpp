// The remembered destinations on POSIX: one small file, velmora-sfx/saved-paths under the
// user's configuration folder. Each line holds a value name and its data separated by a
// tab; backslash, tab, CR and LF inside them are escaped. Updates replace the file whole.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/memory.hpp"
#include "foundation/strings.hpp"
#include "setup/shell_calls.hpp"

namespace {

constexpr size_t StorePathSize = 4096;
constexpr size_t MaxStoreSize = 1 << 20; // far more than any number of destinations needs

bool StoreFolder(char* out)
{
    const char* base = getenv("XDG_CONFIG_HOME");
    const char* tail = "/velmora-sfx";
    if (base == nullptr || base[0] != '/') {
        base = getenv("HOME");
        tail = "/.config/velmora-sfx";
        if (base == nullptr || base[0] != '/')
            return false;
    }
    size_t baseLength = StrLen(base);
    size_t tailLength = StrLen(tail);
    if (baseLength + tailLength + 32 > StorePathSize)
        return false;
    MemCopy(out, base, baseLength);
    MemCopy(out + baseLength, tail, tailLength + 1);
    return true;
}

bool StoreFile(char* out, const char* fileName)
{
    if (!StoreFolder(out))
        return false;
    StrCat(out, "/");
    StrCat(out, fileName);
    return true;
}

// Reads the whole store into a new terminated buffer (empty when there is none).
char* ReadStore(size_t* length)
{
    *length = 0;
    char path[StorePathSize];
    if (!StoreFile(path, "saved-paths"))
        return nullptr;
    char* text = static_cast<char*>(MemAlloc(MaxStoreSize + 1));
    if (text == nullptr)
        return nullptr;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        while (*length < MaxStoreSize) {
            ssize_t got = read(fd, text + *length, MaxStoreSize - *length);
            if (got <= 0)
                break;
            *length += static_cast<size_t>(got);
        }
        close(fd);
    }
    text[*length] = 0;
    return text;
}

void AppendEscaped(char* out, size_t* used, size_t size, const char* text)
{
    for (const char* p = text; *p != 0; p++) {
        const char* piece = nullptr;
        char single[2] = {*p, 0};
        switch (*p) {
        case '\\': piece = "\\\\"; break;
        case '\t': piece = "\\t"; break;
        case '\n': piece = "\\n"; break;
        case '\r': piece = "\\r"; break;
        default: piece = single; break;
        }
        for (; *piece != 0 && *used + 1 < size; piece++)
            out[(*used)++] = *piece;
    }
    out[*used] = 0;
}

// Decodes one escaped field from p up to stop (a tab or the line end) into out.
const char* DecodeField(const char* p, char stop, char* out, size_t size)
{
    size_t used = 0;
    while (*p != 0 && *p != stop && *p != '\n') {
        char c = *p++;
        if (c == '\\' && *p != 0 && *p != '\n') {
            char e = *p++;
            c = e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        }
        if (used + 1 < size)
            out[used++] = c;
    }
    out[used] = 0;
    return p;
}

// Finds the line of valueName: its start and the start of the next line.
bool FindEntry(const char* text, const char* valueName, const char** lineStart, const char** lineEnd, char* data,
               size_t dataSize)
{
    static char name[StorePathSize];
    for (const char* line = text; *line != 0;) {
        const char* p = DecodeField(line, '\t', name, sizeof(name));
        bool match = *p == '\t' && StrEqual(name, valueName) == 0;
        if (match)
            p = DecodeField(p + 1, '\n', data, dataSize);
        while (*p != 0 && *p != '\n')
            p++;
        if (*p == '\n')
            p++;
        if (match) {
            *lineStart = line;
            *lineEnd = p;
            return true;
        }
        line = p;
    }
    return false;
}

} // namespace

bool ReadSavedPathValue(const char* valueName, char* out, uint32_t size)
{
    size_t length = 0;
    char* text = ReadStore(&length);
    if (text == nullptr)
        return false;
    static char data[StorePathSize];
    const char* start = nullptr;
    const char* end = nullptr;
    bool found = FindEntry(text, valueName, &start, &end, data, sizeof(data));
    MemFree(text);
    if (found)
        StrCopyBounded(out, data, size);
    return found;
}

bool WriteSavedPathValue(const char* valueName, const char* data)
{
    char folder[StorePathSize];
    char path[StorePathSize];
    char temporary[StorePathSize];
    if (!StoreFolder(folder) || !StoreFile(path, "saved-paths") || !StoreFile(temporary, "saved-paths.new"))
        return false;

    // The configuration folder and ours, private to the user.
    char parent[StorePathSize];
    StrCopy(parent, folder);
    char* slash = StrRChr(parent, '/');
    if (slash != nullptr && slash != parent) {
        *slash = 0;
        mkdir(parent, 0700);
    }
    if (mkdir(folder, 0700) != 0 && errno != EEXIST)
        return false;

    size_t length = 0;
    char* text = ReadStore(&length);
    if (text == nullptr)
        return false;
    static char oldData[StorePathSize];
    const char* start = text + length;
    const char* end = text + length;
    FindEntry(text, valueName, &start, &end, oldData, sizeof(oldData));

    static char line[3 * StorePathSize];
    size_t used = 0;
    AppendEscaped(line, &used, sizeof(line), valueName);
    if (used + 1 < sizeof(line))
        line[used++] = '\t';
    line[used] = 0;
    AppendEscaped(line, &used, sizeof(line), data);
    if (used + 1 < sizeof(line))
        line[used++] = '\n';

    int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    auto put = [&](const char* bytes, size_t count) {
        while (ok && count > 0) {
            ssize_t n = write(fd, bytes, count);
            if (n <= 0) {
                ok = false;
                break;
            }
            bytes += n;
            count -= static_cast<size_t>(n);
        }
    };
    // Everything before the old entry, then the new line, then everything after it.
    put(text, static_cast<size_t>(start - text));
    if (ok && start > text && start[-1] != '\n')
        put("\n", 1);
    put(line, used);
    put(end, static_cast<size_t>(text + length - end));
    if (fd >= 0 && close(fd) != 0)
        ok = false;
    MemFree(text);
    if (!ok || rename(temporary, path) != 0) {
        unlink(temporary);
        return false;
    }
    return true;
}
