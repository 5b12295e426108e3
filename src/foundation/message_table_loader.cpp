// The translation table inside the module file. The module's own image lies ahead of any
// table, so it must never hold the marker or the archive signature whole: both are kept
// here in pieces that are compared separately.
#include "foundation/message_table_loader.hpp"

#include "foundation/disk_file.hpp"
#include "foundation/memory.hpp"
#include "foundation/message_text.hpp"
#include "foundation/paths.hpp"
#include "foundation/platform.hpp"
#include "foundation/strings.hpp"

namespace {

// The marker is two asterisks and the first eleven bytes of the tail.
const char kMarkerHead[] = "**";
const char kMarkerTail[] = "*messages***";
constexpr int32_t kMarkerTailUsed = 11;
// The first six bytes of the archive signature, as two bytes and four.
const uint8_t kSignatureHead[] = {'Q', 'u'};
const uint8_t kSignatureNext[] = {'z', '!', 0x1A, 0x07};

bool IsMarkerAt(const uint8_t* at) {
    return at[0] == static_cast<uint8_t>(kMarkerHead[0]) &&
           at[1] == static_cast<uint8_t>(kMarkerHead[1]) &&
           MemEqual(at + 2, kMarkerTail, kMarkerTailUsed);
}

bool IsSignatureAt(const uint8_t* at) {
    return at[0] == kSignatureHead[0] && at[1] == kSignatureHead[1] &&
           MemEqual(at + 2, kSignatureNext, sizeof(kSignatureNext));
}

// The file to read: names with a folder are used as they are, a bare name is looked for
// in the running module's folder. false when there is no such folder.
bool TablePath(const char* fileName, char* path, uint32_t size) {
    for (const char* c = fileName; *c != 0; c++) {
        if (IsPathSeparator(static_cast<uint8_t>(*c))) {
            StrCopyBounded(path, fileName, size);
            return true;
        }
    }
    char module[kNameBufferSize];
    if (!ModuleFileName(module, sizeof(module))) return false;
    char* name = NameOfPath(module);
    if (name == module || !IsPathSeparator(static_cast<uint8_t>(name[-1]))) return false;
    *name = 0;
    if (StrLen(module) + StrLen(fileName) + 1 > size) return false;
    StrCopyBounded(path, module, size);
    StrCat(path, fileName);
    return true;
}

// The table's offset in the file, or -1. buffer holds at least kTableSearchStep bytes.
int64_t FindTable(DiskFile& file, uint8_t* buffer) {
    for (int32_t step = 0; step < kTableSearchSteps; step++) {
        const int64_t position = file.Tell();
        if (position < 0) return -1;
        const int32_t got = file.Read(buffer, kTableSearchStep);
        if (got < kTableSearchOverlap) return -1;
        bool stop = false;
        const int32_t at = ScanForTableMarker(buffer, got, &stop);
        if (at >= 0) return position + at;
        if (stop) return -1;
        if (!file.RawSeek(SeekStart, position + got - kTableSearchOverlap)) return -1;
    }
    return -1;
}

}  // namespace

int32_t ScanForTableMarker(const uint8_t* data, int32_t size, bool* stop) {
    *stop = false;
    for (int32_t i = 0; i + kTableSearchOverlap <= size; i++) {
        if (IsMarkerAt(data + i)) {
            *stop = true;
            return i;
        }
        if (IsSignatureAt(data + i)) {
            *stop = true;
            return -1;
        }
    }
    return -1;
}

int32_t DecodeMessageTable(char* text, int32_t size) {
    int32_t in = 0;
    int32_t out = 0;
    while (in < size && text[in] != 0) {
        char c = text[in++];
        if (c == '\\' && in < size) {
            const char next = text[in];
            char decoded = 0;
            switch (next) {
            case 'n':
                decoded = '\n';
                break;
            case 'r':
                decoded = '\r';
                break;
            case 't':
                decoded = '\t';
                break;
            case '"':
                decoded = '"';
                break;
            case '\\':
                decoded = '\\';
                break;
            default:
                break;
            }
            if (decoded != 0) {
                text[out++] = decoded;
                in++;
                continue;
            }
        } else if (c == '\r' || c == '\n') {
            c = 0x0C;
        }
        text[out++] = c;
    }
    text[out] = 0;
    return out;
}

void LoadMessageTable(const char* fileName) {
    if (fileName == nullptr || messageTable.text != nullptr) return;
    char path[kNameBufferSize];
    if (!TablePath(fileName, path, sizeof(path))) return;
    DiskFile file;
    file.reportErrors = false;
    if (!file.Open(path, nullptr)) return;
    char* buffer = static_cast<char*>(MemAlloc(kTableBufferSize));
    if (buffer == nullptr) return;
    const int64_t start = FindTable(file, reinterpret_cast<uint8_t*>(buffer));
    int32_t size = 0;
    if (start >= 0 && file.RawSeek(SeekStart, start)) {
        // The byte after what was read ends the text whatever the file holds.
        buffer[kTableMaxSize] = 0;
        size = file.Read(buffer, kTableMaxSize);
    }
    file.Close();
    if (size <= 0) {
        MemFree(buffer);
        return;
    }
    buffer[size] = 0;
    messageTable.size = DecodeMessageTable(buffer, size);
    messageTable.text = buffer;
}

void FreeMessageTable() {
    MemFree(messageTable.text);
    messageTable.text = nullptr;
    messageTable.size = 0;
}
