// The remembered destinations on POSIX: one small file, velmora-sfx/saved-paths under the
// user's configuration folder. Each line holds a value name and its data separated by a
// tab; backslash, tab, CR and LF inside them are escaped. Updates replace the file whole.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/memory.hpp"
#include "foundation/strings.hpp"
#include "setup/shell_calls.hpp"

namespace {

constexpr size_t StorePathSize = 4096;
constexpr size_t MaxStoreSize = 1 << 20;  // far more than any number of destinations needs

bool StoreFolder(char* out) {
    const char* base = getenv("XDG_CONFIG_HOME");
    const char* tail = "/velmora-sfx";
    if (base == nullptr || base[0] != '/') {
        base = getenv("HOME");
        tail = "/.config/velmora-sfx";
        if (base == nullptr || base[0] != '/') return false;
    }
    size_t baseLength = StrLen(base);
    size_t tailLength = StrLen(tail);
    if (baseLength + tailLength + 32 > StorePathSize) return false;
    MemCopy(out, base, baseLength);
    MemCopy(out + baseLength, tail, tailLength + 1);
    return true;
}

bool StoreFile(char* out, const char* fileName) {
    if (!StoreFolder(out)) return false;
    StrCat(out, "/");
    StrCat(out, fileName);
    return true;
}

// Reads the whole store into a new terminated buffer (empty when there is none).
char* ReadStore(size_t* length) {
    *length = 0;
    char path[StorePathSize];
    if (!StoreFile(path, "saved-paths")) return nullptr;
    char* text = static_cast<char*>(MemAlloc(MaxStoreSize + 1));
    if (text == nullptr) return nullptr;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        while (*length < MaxStoreSize) {
            ssize_t got = read(fd, text + *length, MaxStoreSize - *length);
            if (got <= 0) break;
            *length += static_cast<size_t>(got);
        }
        close(fd);
    }
    text[*length] = 0;
    return text;
}

void AppendEscaped(char* out, size_t* used, size_t size, const char* text) {
    for (const char* p = text; *p != 0; p++) {
        const char* piece = nullptr;
        char single[2] = {*p, 0};
        switch (*p) {
        case '\\':
            piece = "\\\\";
            break;
        case '\t':
            piece = "\\t";
            break;
        case '\n':
            piece = "\\n";
            break;
        case '\r':
            piece = "\\r";
            break;
        default:
            piece = single;
            break;
        }
        for (; *piece != 0 && *used + 1 < size; piece++) out[(*used)++] = *piece;
    }
    out[*used] = 0;
}

// Decodes one escaped field from p up to stop (a tab or the line end) into out.
const char* DecodeField(const char* p, char stop, char* out, size_t size) {
    size_t used = 0;
    while (*p != 0 && *p != stop && *p != '\n') {
        char c = *p++;
        if (c == '\\' && *p != 0 && *p != '\n') {
            char e = *p++;
            c = e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        }
        if (used + 1 < size) out[used++] = c;
    }
    out[used] = 0;
    return p;
}

// Finds the line of valueName: its start and the start of the next line.
bool FindEntry(const char* text, const char* valueName, const char** lineStart,
               const char** lineEnd, char* data, size_t dataSize) {
    static char name[StorePathSize];
    for (const char* line = text; *line != 0;) {
        const char* p = DecodeField(line, '\t', name, sizeof(name));
        bool match = *p == '\t' && StrEqual(name, valueName);
        if (match) p = DecodeField(p + 1, '\n', data, dataSize);
        while (*p != 0 && *p != '\n') p++;
        if (*p == '\n') p++;
        if (match) {
            *lineStart = line;
            *lineEnd = p;
            return true;
        }
        line = p;
    }
    return false;
}

// The store as read once per run, its entries decoded and sorted by name: a script may
// propose thousands of destinations, and each lookup must not read the store again.
struct StoreEntry {
    const char* name;
    const char* data;
    uint32_t line;  // the first of several lines with one name wins, as in FindEntry
};

struct StoreIndex {
    bool loaded;
    char* fields;  // decoded names and data, each terminated
    StoreEntry* entries;
    size_t count;
};
StoreIndex storeIndex = {false, nullptr, nullptr, 0};
char indexedStore[StorePathSize];  // the file the index was read from

int CompareEntries(const void* a, const void* b) {
    const StoreEntry* left = static_cast<const StoreEntry*>(a);
    const StoreEntry* right = static_cast<const StoreEntry*>(b);
    int order = strcmp(left->name, right->name);
    if (order != 0) return order;
    return left->line < right->line ? -1 : left->line > right->line ? 1 : 0;
}

void DropStoreIndex() {
    MemFree(storeIndex.fields);
    MemFree(storeIndex.entries);
    storeIndex = StoreIndex{false, nullptr, nullptr, 0};
}

void LoadStoreIndex() {
    char path[StorePathSize];
    if (!StoreFile(path, "saved-paths")) path[0] = 0;
    if (storeIndex.loaded && StrEqual(path, indexedStore)) return;
    DropStoreIndex();
    StrCopy(indexedStore, path);
    storeIndex.loaded = true;
    size_t length = 0;
    char* text = ReadStore(&length);
    if (text == nullptr) return;
    size_t lines = 1;
    for (size_t i = 0; i < length; i++) lines += text[i] == '\n';
    storeIndex.fields = static_cast<char*>(MemAlloc(length + 2 * lines + 2));
    storeIndex.entries = static_cast<StoreEntry*>(MemAlloc(lines * sizeof(StoreEntry)));
    if (storeIndex.fields == nullptr || storeIndex.entries == nullptr) {
        MemFree(text);
        DropStoreIndex();
        storeIndex.loaded = true;
        return;
    }
    char* out = storeIndex.fields;
    uint32_t lineNumber = 0;
    for (const char* line = text; *line != 0; lineNumber++) {
        const char* lineEnd = line;
        while (*lineEnd != 0 && *lineEnd != '\n') lineEnd++;
        size_t room = static_cast<size_t>(lineEnd - line) + 1;
        char* name = out;
        const char* p = DecodeField(line, '\t', name, room);
        out += StrLen(name) + 1;
        if (*p == '\t') {
            char* data = out;
            DecodeField(p + 1, '\n', data, room);
            out += StrLen(data) + 1;
            storeIndex.entries[storeIndex.count++] = StoreEntry{name, data, lineNumber};
        }
        line = *lineEnd == '\n' ? lineEnd + 1 : lineEnd;
    }
    MemFree(text);
    qsort(storeIndex.entries, storeIndex.count, sizeof(StoreEntry), CompareEntries);
}

}  // namespace

bool ReadSavedPathValue(const char* valueName, char* out, uint32_t size) {
    LoadStoreIndex();
    // The first entry not below valueName.
    size_t low = 0;
    size_t high = storeIndex.count;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (strcmp(storeIndex.entries[middle].name, valueName) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == storeIndex.count || strcmp(storeIndex.entries[low].name, valueName) != 0)
        return false;
    StrCopyBounded(out, storeIndex.entries[low].data, size);
    return true;
}

bool WriteSavedPathValue(const char* valueName, const char* data) {
    char folder[StorePathSize];
    char path[StorePathSize];
    char temporary[StorePathSize];
    if (!StoreFolder(folder) || !StoreFile(path, "saved-paths") ||
        !StoreFile(temporary, "saved-paths.new"))
        return false;

    // The configuration folder and ours, private to the user.
    char parent[StorePathSize];
    StrCopy(parent, folder);
    char* slash = StrRChr(parent, '/');
    if (slash != nullptr && slash != parent) {
        *slash = 0;
        mkdir(parent, 0700);
    }
    if (mkdir(folder, 0700) != 0 && errno != EEXIST) return false;

    size_t length = 0;
    char* text = ReadStore(&length);
    if (text == nullptr) return false;
    static char oldData[StorePathSize];
    const char* start = text + length;
    const char* end = text + length;
    FindEntry(text, valueName, &start, &end, oldData, sizeof(oldData));

    static char line[3 * StorePathSize];
    size_t used = 0;
    AppendEscaped(line, &used, sizeof(line), valueName);
    if (used + 1 < sizeof(line)) line[used++] = '\t';
    line[used] = 0;
    AppendEscaped(line, &used, sizeof(line), data);
    if (used + 1 < sizeof(line)) line[used++] = '\n';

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
    if (ok && start > text && start[-1] != '\n') put("\n", 1);
    put(line, used);
    put(end, static_cast<size_t>(text + length - end));
    if (fd >= 0 && close(fd) != 0) ok = false;
    MemFree(text);
    DropStoreIndex();  // read again when next asked
    if (!ok || rename(temporary, path) != 0) {
        unlink(temporary);
        return false;
    }
    return true;
}
