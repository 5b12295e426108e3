// PPMd benchmark: on each corpus file, our PPMd encoder and decoder (several orders and
// memory sizes) and our LZ at -m3, side by side with bzip2 -9 and xz -6 (their command-line
// tools, timed as whole runs on the same file): packed size, encode and decode MB/s, and
// the decoder's memory (window, model heap and objects as allocated; the resident part
// is what the model touches).
//
//   bench_ppmd [corpus files...]    default: build/corpus/text.bin build/corpus/binary.bin
//                                   (scripts/make-corpus.sh makes them)
// Environment: BENCH_RUNS (decode repetitions, best time kept; default 3),
//              BENCH_PPMD (order:MiB list, default "4:32,5:32,6:32,7:32,8:32"),
//              BENCH_TOOLS=0 (skip LZ, bzip2 and xz: a quicker run for profiling).
// The headline figures (@figure lines) compare the packer's default order on the first
// file with xz -6 (size) and bzip2 -d (decode speed) from the same run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "lz_memory_decode.hpp"
#include "quzpack/lz_encoder.hpp"
#include "quzpack/ppmd_encoder.hpp"
#include "report_figure.hpp"

namespace {

// Prints one table row. Both MB/s columns are computed from the original size, so encode and
// decode speeds measure the same bytes.
void Row(const std::string& label, size_t packed, size_t original, double encodeSeconds,
         double decodeSeconds, const std::string& note) {
    std::printf("%-18s %10zu %7.2f %9.2f %9.2f  %s\n", label.c_str(), packed,
                Percent(packed, original), MBps(original, encodeSeconds),
                MBps(original, decodeSeconds), note.c_str());
}

struct ToolFigures {
    size_t packed = 0;
    double decodeSeconds = 0;
};

// `compress` and `decompress` are whole command lines that read stdin and write stdout. A missing
// tool prints its own "not available" line and returns zeros, which the callers test before
// reporting.
ToolFigures MeasureTool(const std::string& label, const std::string& compress,
                        const std::string& decompress, const std::string& input,
                        size_t originalSize, int runs) {
    const std::string packed = "/tmp/bench_ppmd_" + std::to_string(getpid()) + ".packed";
    // Only the first word is looked up: "xz -6 -T1 -c" checks for xz.
    if (!Run("command -v " + compress.substr(0, compress.find(' ')) + " >/dev/null 2>&1")) {
        std::printf("%-18s not available\n", label.c_str());
        return {};
    }
    // Processor time of this process plus its children covers the shell and the whole tool run,
    // pipe reading and writing included.
    const double encodeSeconds = BestCpuSecondsWithChildren(
        1, [&] { Run(compress + " < '" + input + "' > '" + packed + "'"); });
    const size_t size = ReadFile(packed).size();
    const double decodeSeconds = BestCpuSecondsWithChildren(
        runs, [&] { Run(decompress + " < '" + packed + "' > /dev/null"); });
    std::remove(packed.c_str());
    Row(label, size, originalSize, encodeSeconds, decodeSeconds,
        "(whole tool runs, reading and writing pipes)");
    return {size, decodeSeconds};
}

struct Setting {
    int order;
    uint32_t megabytes;
};

// Parses a comma list of order:MiB items. "6:64,9,3:512" yields {6,64} and {9,32} if IsPpmdOrder
// accepts 9, because a missing colon means 32 MiB. It drops {3,512} as above 256. Bad items are
// skipped, not reported.
std::vector<Setting> Settings() {
    const char* env = std::getenv("BENCH_PPMD");
    // An empty variable falls back to the default list, as does an unset one.
    std::string list = env != nullptr && *env != 0 ? env : "4:32,5:32,6:32,7:32,8:32";
    std::vector<Setting> settings;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(at, end - at);
        const size_t colon = item.find(':');
        const int order = std::atoi(item.c_str());
        const int megabytes = colon == std::string::npos ? 32 : std::atoi(item.c_str() + colon + 1);
        if (IsPpmdOrder(order) && megabytes >= 1 && megabytes <= 256)
            settings.push_back({order, uint32_t(megabytes)});
        // Steps past the comma. A trailing comma leaves `at` equal to the size, which ends the
        // loop.
        at = end + 1;
    }
    return settings;
}

bool ToolsWanted() {
    const char* env = std::getenv("BENCH_TOOLS");
    // Any value other than exactly "0" keeps the tool rows.
    return env == nullptr || std::string(env) != "0";
}

void BenchFile(const std::string& path, int runs, bool headline) {
    const Bytes original = ReadCorpusFile(path);
    if (original.empty()) return;
    // Default construction gives the packer's own order and memory, which identifies the setting
    // that feeds the headline figures.
    const PpmdSettings packerDefault;
    size_t defaultPacked = 0;
    double defaultSeconds = 0;
    std::printf("\n== %s: %zu bytes\n", path.c_str(), original.size());
    std::printf("%-18s %10s %7s %9s %9s  %s\n", "coder", "packed", "ratio%", "enc MB/s", "dec MB/s",
                "decoder memory");
    for (const Setting& s : Settings()) {
        PpmdSettings ppmd;
        ppmd.order = s.order;
        ppmd.megabytes = s.megabytes;
        Bytes packed;
        PpmdEncodeStats stats;
        const double encodeSeconds = BestCpuSecondsWithChildren(1, [&] {
            packed = EncodePpmd(original.data(), original.size(), ppmd, nullptr, &stats);
        });
        // The PPMd output goes through the same DataPipe decoding as LZ, and the decoder object is
        // reused across runs. The heap read after the first run therefore includes the model.
        const LzDecodeFigures decode =
            DecodeLzTimed(packed, original, runs, DecodeClock::CpuWithChildren);
        char note[160];
        // Decoder memory is shown in MiB, so 35,651,584 bytes prints 34.0. The model size and the
        // restart count come from the encoder's stats.
        std::snprintf(note, sizeof note, "%.1f MiB (model heap %u MiB), %u restarts%s",
                      double(decode.heapAfterFirstRun) / 1048576.0, stats.megabytes, stats.restarts,
                      decode.exact ? "" : "  OUTPUT DIFFERS");
        Row("ours PPMd " + std::to_string(s.order) + ":" + std::to_string(s.megabytes),
            packed.size(), original.size(), encodeSeconds, decode.seconds, note);
        // Kept only when the output decodes exactly, so a wrong result can never become a headline
        // figure.
        if (s.order == packerDefault.order && s.megabytes == packerDefault.megabytes &&
            decode.exact) {
            defaultPacked = packed.size();
            defaultSeconds = decode.seconds;
        }
    }
    // With BENCH_TOOLS=0 the file ends after the PPMd rows, and no headline is printed.
    if (!ToolsWanted()) return;
    {
        Bytes packed;
        const double encodeSeconds = BestCpuSecondsWithChildren(
            1, [&] { packed = EncodeLz(original.data(), original.size(), 3, nullptr); });
        const LzDecodeFigures decode =
            DecodeLzTimed(packed, original, runs, DecodeClock::CpuWithChildren);
        char note[96];
        std::snprintf(note, sizeof note, "%.1f MiB%s", double(decode.heapAfterFirstRun) / 1048576.0,
                      decode.exact ? "" : "  OUTPUT DIFFERS");
        Row("ours LZ -m3", packed.size(), original.size(), encodeSeconds, decode.seconds, note);
    }
    const ToolFigures bzip2 =
        MeasureTool("bzip2 -9 (cli)", "bzip2 -9 -c", "bzip2 -d -c", path, original.size(), runs);
    const ToolFigures xz =
        MeasureTool("xz -6 (cli)", "xz -6 -T1 -c", "xz -d -T1 -c", path, original.size(), runs);
    // Headlines come only from the first file, and only when the packer's default setting was in
    // the list and decoded exactly.
    if (!headline || defaultPacked == 0) return;
    const std::string what = "PPMd " + std::to_string(packerDefault.order) + ":" +
                             std::to_string(packerDefault.megabytes) + " on text, ";
    // Each figure needs its own tool: a missing xz drops only the size line, and a missing bzip2
    // drops only the decode line.
    if (xz.packed != 0)
        ReportFigure("ppmd", (what + "packed size").c_str(), double(defaultPacked), "bytes",
                     "xz -6", double(xz.packed), false);
    if (bzip2.decodeSeconds > 0)
        ReportFigure("ppmd", (what + "decode").c_str(), MBps(original.size(), defaultSeconds),
                     "MB/s", "bzip2 -d", MBps(original.size(), bzip2.decodeSeconds), true);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<std::string> files = CorpusFiles(argc, argv);
    const int runs = Runs(3);
    std::printf(
        "PPMd benchmark: best of %d decode runs; MB = 10^6 bytes of output per CPU second (user +\n"
        "system, of this process or of the tool), which a shared machine disturbs far less than\n"
        "wall time\n",
        runs);
    // Only the first file, with i equal to 0, may print headline figures.
    for (size_t i = 0; i < files.size(); ++i) BenchFile(files[i], runs, i == 0);
    PrintPeakResidentSize();
    return 0;
}
