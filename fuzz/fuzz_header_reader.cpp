// Arbitrary bytes as an archive: locate it, walk every block header, unpack the
// service data that is stored, and load the comment. Besides "no crash" it checks
// that the block chain only ever moves forward and that decoded names stay
// terminated inside their buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/archive_file.hpp"
#include "extraction/comments.hpp"
#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/crc32.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_recorder.hpp"

namespace {

// Encrypted headers cost a key derivation per new salt: keep such walks short.
const int kMaxBlocks = 4096;
const int kMaxEncryptedBlocks = 16;

void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "invariant broken: %s\n", what);
        abort();
    }
}

bool Terminated(const char* text, size_t size) { return memchr(text, 0, size) != nullptr; }

bool Terminated(const wchar16* text, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == 0) return true;
    }
    return false;
}

void WalkBlocks(ArchiveFile& archive) {
    int limit = archive.encryptedHeaders ? kMaxEncryptedBlocks : kMaxBlocks;
    for (int i = 0; i < limit; ++i) {
        if (archive.ReadBlockHeader() <= 0) break;
        Check(archive.nextBlock > archive.blockStart, "the next block follows the current one");
        for (const EntryHeader* header : {&archive.fileHeader, &archive.serviceHeader}) {
            Check(Terminated(header->name, sizeof(header->name)), "narrow name terminated");
            Check(Terminated(header->wideName, kNameBufferSize), "wide name terminated");
        }
        if (archive.currentType == BlockType::Service && archive.serviceHeader.method == 0x30) {
            GrowArray<uint8_t> data;
            UnpackServiceData(archive, &data, nullptr);
            Check(data.count >= 0 &&
                      static_cast<uint32_t>(data.count) <= archive.serviceHeader.unpackedSize,
                  "service data within its size");
        }
        archive.SkipToNextBlock();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Destroyed at exit, so that a replay leaves no folder behind.
    static TempDir dir;
    static const std::string path = dir.Join("input.quz");
    dir.WriteFile("input.quz", std::string(reinterpret_cast<const char*>(data), size));

    FillCrc32Table();
    Recorder().Reset();
    errorReporter.Reset();
    {
        ArchiveFile archive;
        // A password at hand, so that encrypted headers never stop the walk at a prompt.
        strcpy(archive.Password(), "fuzz");
        if (archive.OpenAndLocate(path.c_str(), nullptr)) {
            WalkBlocks(archive);
            GrowArray<uint8_t> comment;
            GrowArray<wchar16> wide;
            if (archive.IsOpen() && LoadComment(archive, comment, &wide)) {
                Check(comment.count > 0, "a comment has text");
            }
        }
    }
    return 0;
}
