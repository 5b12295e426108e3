// LZ benchmark: on each corpus file, our decode throughput and compression ratio next to
// zlib (gzip -6/-9, through its library), xz -6 and zstd -19 (through their command-line
// tools, timed as whole runs), plus the decoder's heap use.
//
//   bench_lz [corpus files...]      default: build/corpus/text.bin build/corpus/binary.bin
//                                   (scripts/make-corpus.sh makes them)
// Environment: BENCH_RUNS (decode repetitions, best time kept; default 5).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "lz_memory_decode.hpp"
#include "quzpack/lz_encoder.hpp"
#include "report_figure.hpp"

#ifdef HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

#ifdef HAVE_ZLIB
// Inflates the whole gzip stream in one Z_FINISH call into a buffer already sized to the original,
// so inflate never runs short of output room. Only the best wall time of the `runs` passes is
// returned, and `*exact` compares the output of the last pass with the original.
double GzipDecodeSeconds(const Bytes& packed, const Bytes& original, int runs, bool* exact) {
    Bytes output(original.size());
    const double seconds = BestWallSeconds(runs, [&] {
        z_stream z{};
        // In zlib, windowBits 15 plus 16 makes inflate expect a gzip header and trailer rather
        // than a bare zlib stream, which matches what GzipCompress hands in here.
        inflateInit2(&z, 15 + 16);
        z.next_in = const_cast<Bytes::value_type*>(packed.data());
        z.avail_in = uInt(packed.size());
        z.next_out = output.data();
        z.avail_out = uInt(output.size());
        // The result code is not inspected. A stream that stops short is caught only by the output
        // comparison after timing, and shows up in the table as OUTPUT DIFFERS.
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
    });
    *exact = output == original;
    return seconds;
}
#endif

// With available false, the tool was missing or its compression run failed, and packedSize and
// decodeSeconds stay zero.
struct ToolFigures {
    bool available = false;
    size_t packedSize = 0;
    double decodeSeconds = 0;
};

// Compresses with a command-line tool into a scratch file and times whole decode runs.
ToolFigures MeasureTool(const std::string& tool, const std::string& level, const std::string& input,
                        const std::string& scratch, int runs) {
    ToolFigures figures;
    // `command -v` succeeds only when the tool is found on PATH. A missing tool returns before any
    // scratch file is made.
    if (!Run("command -v " + tool + " >/dev/null 2>&1")) return figures;
    // The tool name is appended, as in /tmp/bench_lz_1234.xz, so the xz and zstd runs get
    // different scratch files.
    const std::string packed = scratch + "." + tool;
    if (!Run(tool + " " + level + " -T1 -q -c '" + input + "' > '" + packed + "' 2>/dev/null"))
        return figures;
    figures.available = true;
    figures.packedSize = ReadFile(packed).size();
    // Each timed pass is a whole process run, start-up and reading the scratch file included.
    // Output goes to /dev/null, so writing the result costs nothing.
    figures.decodeSeconds = BestWallSeconds(
        runs, [&] { Run(tool + " -d -q -c -T1 '" + packed + "' > /dev/null 2>&1"); });
    std::remove(packed.c_str());
    return figures;
}

// Prints one table per corpus file: our levels 3 and 5, zlib levels 6 and 9, then the command-line
// tools. The -m3 figures are held back until the zlib -6 row exists, so each headline line can
// pair the two.
void BenchFile(const std::string& path, int runs) {
    const Bytes original = ReadCorpusFile(path);
    // An empty or unreadable file is skipped without even a header line.
    if (original.empty()) return;
    std::printf("\n== %s: %zu bytes\n", path.c_str(), original.size());
    std::printf("%-14s %10s %8s %12s %12s\n", "coder", "packed", "ratio%", "encode MB/s",
                "decode MB/s");

    const std::string corpus = CorpusLabel(path);
    double oursEncode = 0, oursDecode = 0, oursPercent = 0;
    for (int level : {3, 5}) {
        Bytes packed;
        LzEncoderStats stats;
        LzEncoderOptions options;
        options.level = level;
        options.stats = &stats;
        // Encoding is timed once, while decoding takes the best of `runs`, so encode MB/s is a
        // single wall-clock sample.
        const double encodeSeconds = BestWallSeconds(
            1, [&] { packed = EncodeLz(original.data(), original.size(), options, nullptr); });
        const LzDecodeFigures decode = DecodeLzTimed(packed, original, runs, DecodeClock::Wall);
        std::printf("%-14s %10zu %8.2f %12.2f %12.1f%s\n",
                    ("ours -m" + std::to_string(level)).c_str(), packed.size(),
                    Percent(packed.size(), original.size()), MBps(original.size(), encodeSeconds),
                    MBps(original.size(), decode.seconds), decode.exact ? "" : "  OUTPUT DIFFERS");
        // Only -m3 feeds the headline figures. Level 3 comes first in the loop, so these values
        // are set before the zlib rows read them.
        if (level == 3) {
            oursEncode = MBps(original.size(), encodeSeconds);
            oursDecode = MBps(original.size(), decode.seconds);
            oursPercent = Percent(packed.size(), original.size());
        }
        // The heap line sits under the -m5 row with a blank label column. It comes from the single
        // decoder object reused for every timed run.
        if (level == 5)
            std::printf(
                "%-14s decoder heap %zu bytes (window + input buffer + object), growth while "
                "decoding %zu\n",
                "", decode.heapAfterInit, decode.heapGrowthAfterFirstRun);
    }
#ifdef HAVE_ZLIB
    for (int level : {6, 9}) {
        Bytes packed;
        const double encodeSeconds =
            BestWallSeconds(1, [&] { packed = GzipCompress(original, level); });
        bool exact = false;
        const double decodeSeconds = GzipDecodeSeconds(packed, original, runs, &exact);
        std::printf("%-14s %10zu %8.2f %12.2f %12.1f%s\n",
                    ("zlib gzip -" + std::to_string(level)).c_str(), packed.size(),
                    Percent(packed.size(), original.size()), MBps(original.size(), encodeSeconds),
                    MBps(original.size(), decodeSeconds), exact ? "" : "  OUTPUT DIFFERS");
        // zlib -6 is the anchor for three @figure lines. Decode and encode MB/s use
        // higher-is-better, and the size percentage uses lower-is-better: ours at 40% against zlib
        // at 36% reads as worse.
        if (level == 6) {
            const std::string area = "LZ, " + corpus;
            ReportFigure(area.c_str(), "decode -m3", oursDecode, "MB/s", "zlib -6 decode",
                         MBps(original.size(), decodeSeconds), true);
            ReportFigure(area.c_str(), "encode -m3", oursEncode, "MB/s", "zlib -6 encode",
                         MBps(original.size(), encodeSeconds), true);
            ReportFigure(area.c_str(), "size -m3", oursPercent, "% of input", "zlib -6",
                         Percent(packed.size(), original.size()), false);
        }
    }
#else
    std::printf("zlib: not built in\n");
#endif
    // The process id in the scratch name keeps benchmark processes that run at the same time from
    // sharing files.
    const std::string scratch = "/tmp/bench_lz_" + std::to_string(getpid());
    const struct {
        const char* tool;
        const char* level;
        const char* label;
    } tools[] = {{"xz", "-6", "xz -6 (cli)"}, {"zstd", "-19", "zstd -19 (cli)"}};
    for (const auto& t : tools) {
        // Decode runs per tool are capped at 3 because each one is a whole process. BENCH_RUNS=5
        // gives 3 runs, and BENCH_RUNS=2 gives 2.
        const ToolFigures figures = MeasureTool(t.tool, t.level, path, scratch, std::min(runs, 3));
        if (!figures.available) {
            std::printf("%-14s not available\n", t.label);
            continue;
        }
        // The encode column shows "-" because MeasureTool times only decompression.
        std::printf("%-14s %10zu %8.2f %12s %12.1f\n", t.label, figures.packedSize,
                    Percent(figures.packedSize, original.size()), "-",
                    MBps(original.size(), figures.decodeSeconds));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // lines appear as they are measured
    const std::vector<std::string> files = CorpusFiles(argc, argv);
    const int runs = Runs(5);
    std::printf("LZ benchmark: best of %d decode runs; MB = 10^6 bytes of output\n", runs);
    for (const std::string& file : files) BenchFile(file, runs);
    // Printed once for the whole process, after every file, so it is the peak over all of them.
    PrintPeakResidentSize();
    return 0;
}
