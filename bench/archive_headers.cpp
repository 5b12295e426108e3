// Block-header reading: headers per second over an archive of many small stored
// entries (names, times, checks), and the time to find an archive appended at the
// far end of the search window. Best of three passes.
#include <cstdio>
#include <string>

#include "archive/archive_file.hpp"
#include "bench_support.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/crc32.hpp"
#include "support/archive_bytes.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_recorder.hpp"

using namespace archive_bytes;

namespace {

// The header loop must see exactly this many file headers; any other count makes the program exit
// with 1 instead of printing a rate.
const int kEntries = 100000;
const int kPasses = 3;

Bytes ManyEntries() {
    Bytes out = Signature();
    PutBytes(out, Build(MainBlock()));
    for (int i = 0; i < kEntries; ++i) {
        Entry entry = FileEntry("folder\\sub\\file" + std::to_string(i) + ".txt", "", 0x1000);
        Put16(entry.timeExtension, 0xB000);  // modification time with 3 remainder bytes
        PutBytes(entry.timeExtension, Bytes{1, 2, 3});
        PutBytes(out, Build(EntryBlock(entry)));
    }
    PutBytes(out, Build(EndOfArchive()));
    return out;
}

}  // namespace

int main() {
    FillCrc32Table();
    TempDir dir;
    // Built and written once, before any timing, so each pass measures only opening, locating and
    // header reading.
    Bytes many = ManyEntries();
    dir.WriteFile("many.quz", std::string(many.begin(), many.end()));
    std::string manyPath = dir.Join("many.quz");

    double best = 1e30;
    for (int pass = 0; pass < kPasses; ++pass) {
        Recorder().Reset();
        ArchiveFile archive;
        Clock::time_point start = Clock::now();
        // Opening and locating fall inside the timed span, so the figure is the whole cost from
        // file name to last header.
        if (!archive.OpenAndLocate(manyPath.c_str(), nullptr)) return 1;
        int count = 0;
        // Stops at the first header read that returns zero or less or that is not a file block; in
        // this archive that is the end-of-archive block.
        while (archive.ReadBlockHeader() > 0 && archive.currentType == BlockType::File) {
            ++count;
            archive.SkipToNextBlock();
        }
        double seconds = Since(start);
        if (count != kEntries) return 1;
        // Only the fastest of the kPasses passes is kept and reported.
        if (seconds < best) best = seconds;
    }
    printf("headers: %d file headers (%.1f MB) in %.3f s: %.0f headers/s, %.1f MB/s\n", kEntries,
           static_cast<double>(many.size()) / 1e6, best, kEntries / best,
           static_cast<double>(many.size()) / 1e6 / best);

    // 524272 filler bytes followed by a one-entry archive. The search passes only when sfxOffset
    // reports exactly where the filler ends.
    Bytes module(524272, 0x90);
    PutBytes(module, SimpleArchive({EntryBlock(FileEntry("a", "b"))}));
    dir.WriteFile("module.exe", std::string(module.begin(), module.end()));
    std::string modulePath = dir.Join("module.exe");
    best = 1e30;
    for (int pass = 0; pass < kPasses; ++pass) {
        ArchiveFile archive;
        Clock::time_point start = Clock::now();
        if (!archive.OpenAndLocate(modulePath.c_str(), nullptr) || archive.sfxOffset != 524272)
            return 1;
        double seconds = Since(start);
        if (seconds < best) best = seconds;
    }
    printf("search: archive at offset 524272 found in %.3f ms\n", best * 1000);
    return 0;
}
