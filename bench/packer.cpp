// Packer benchmark: encode speed (per second of processor time) and packed size of the LZ encoder
// at -m1, -m3 and -m5 on each corpus file, next to gzip -6 (zlib, in process), xz -6 and zstd -3 /
// -19 (their command-line tools, one thread, timed as whole runs) measured in the same run; then
// the wall time of `quzpack` packing a tree of many files with 1 and with 2 threads.
//
//   bench_packer [corpus files...]   default: build/corpus/text.bin build/corpus/binary.bin
// Environment: BENCH_LEVELS (default "1 3 5"), BENCH_QUZPACK (default build/native/quzpack),
//   BENCH_TREE_FILES (files in the threaded run; default 48, cut from the corpus).
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "lz_memory_decode.hpp"
#include "quzpack/lz_encoder.hpp"
#include "report_figure.hpp"

namespace {

// Holds one table line. `packed` in bytes and `seconds` of processor time; a gzip row whose packed
// stays 0 marks zlib as absent.
struct Row {
    std::string label;
    size_t packed = 0;
    double seconds = 0;
};

// Both the ratio and MB/s are taken against the input size `size`, not against the packed size.
void PrintRow(const Row& row, size_t size) {
    std::printf("%-16s %10zu %8.2f %12.2f\n", row.label.c_str(), row.packed,
                Percent(row.packed, size), MBps(size, row.seconds));
}

// A command-line tool: one single-threaded compression run into a scratch file.
bool MeasureTool(const std::string& tool, const std::string& level, const std::string& input,
                 Row& row) {
    // A tool that is not on PATH returns false, and the caller then prints "not available" instead
    // of a row.
    if (!Run("command -v " + tool + " >/dev/null 2>&1")) return false;
    const std::string packed = "/tmp/bench_packer_" + std::to_string(getpid()) + "." + tool;
    const std::string command =
        tool + " " + level + " -T1 -q -c '" + input + "' > '" + packed + "' 2>/dev/null";
    bool ok = true;
    // The time is the processor time charged to finished child processes over the run. It covers
    // the shell started by Run and the tool it launches, but not time spent waiting.
    row.seconds = CpuSecondsOf(RUSAGE_CHILDREN, [&] { ok = Run(command); });
    // The size is read even if the run failed. The caller prints the row only when this returns
    // true.
    row.packed = ReadFile(packed).size();
    std::remove(packed.c_str());
    return ok;
}

// Reads whitespace-separated integers and stops at the first token that is not one: "1 3 x 5"
// gives {1, 3}, and an empty variable gives no levels at all.
std::vector<int> Levels() {
    const char* env = std::getenv("BENCH_LEVELS");
    std::istringstream in(env != nullptr ? env : "1 3 5");
    std::vector<int> levels;
    for (int level; in >> level;) levels.push_back(level);
    return levels;
}

void BenchFile(const std::string& path) {
    const Bytes original = ReadCorpusFile(path);
    if (original.empty()) return;
    const std::string corpus = CorpusLabel(path);
    std::printf("\n== %s: %zu bytes\n", path.c_str(), original.size());
    std::printf("%-16s %10s %8s %12s\n", "coder", "packed", "ratio%",
                "encode MB/s (processor time)");
    // The row exists even without zlib. Its packed size then stays 0, which skips the @figure
    // lines further down.
    Row gzip6{"zlib gzip -6"};
#ifdef HAVE_ZLIB
    // zlib runs inside this process, so its time comes from RUSAGE_SELF rather than from children.
    gzip6.seconds =
        CpuSecondsOf(RUSAGE_SELF, [&] { gzip6.packed = GzipCompress(original, 6).size(); });
    PrintRow(gzip6, original.size());
#endif
    // zstd appears twice. Both entries use the same scratch name, which is safe only because each
    // MeasureTool call removes its file before the next begins.
    for (const auto& tool :
         {std::pair<const char*, const char*>{"xz", "-6"}, {"zstd", "-3"}, {"zstd", "-19"}}) {
        Row row{std::string(tool.first) + " " + tool.second + " (cli)"};
        if (MeasureTool(tool.first, tool.second, path, row))
            PrintRow(row, original.size());
        else
            std::printf("%-16s not available\n", row.label.c_str());
    }
    for (int level : Levels()) {
        Row row{"ours -m" + std::to_string(level)};
        Bytes packed;
        row.seconds = CpuSecondsOf(RUSAGE_SELF, [&] {
            packed = EncodeLz(original.data(), original.size(), level, nullptr);
        });
        row.packed = packed.size();
        // Checked after the timed block, so decoding never counts toward encode time. A mismatch
        // still prints the row, followed by the warning.
        const bool exact = DecodesBack(packed, original);
        PrintRow(row, original.size());
        if (!exact) std::printf("  OUTPUT DIFFERS at -m%d\n", level);
        // Without the zlib anchor there is nothing to compare against, so no @figure lines are
        // printed for this level.
        if (gzip6.packed == 0) continue;
        const std::string area = "packer, " + corpus;
        const std::string what = "encode -m" + std::to_string(level);
        ReportFigure(area.c_str(), what.c_str(), MBps(original.size(), row.seconds), "MB/s",
                     "zlib -6 encode", MBps(original.size(), gzip6.seconds), true);
        const std::string size = "size -m" + std::to_string(level);
        ReportFigure(area.c_str(), size.c_str(), Percent(row.packed, original.size()), "% of input",
                     "zlib -6", Percent(gzip6.packed, original.size()), false);
    }
}

// quzpack on a tree cut from the corpus files, with 1 and 2 threads: wall times and
// whether the two archives are the same bytes.
void BenchThreads(const std::vector<std::string>& files) {
    const char* env = std::getenv("BENCH_QUZPACK");
    const std::string quzpack = env != nullptr ? env : "build/native/quzpack";
    // The packer must exist and be executable. Otherwise the whole thread section is skipped and
    // no tree is built.
    if (access(quzpack.c_str(), X_OK) != 0) {
        std::printf("\nthreads: %s not built\n", quzpack.c_str());
        return;
    }
    const char* countEnv = std::getenv("BENCH_TREE_FILES");
    // A missing, zero, negative or non-numeric value falls back to 48 pieces per corpus file.
    const size_t pieces =
        countEnv != nullptr && std::atoi(countEnv) > 0 ? size_t(std::atoi(countEnv)) : 48;
    const std::string root = "/tmp/bench_packer_tree_" + std::to_string(getpid());
    Run("rm -rf '" + root + "' && mkdir -p '" + root + "/in'");
    size_t total = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        const Bytes data = ReadFile(files[f]);
        // Each corpus file is cut into `pieces` equal slices and the remainder is dropped. For
        // example, 1,000,000 bytes into 48 pieces gives 20,833 bytes each, leaving 16 bytes
        // unused. A file shorter than `pieces` gives 0 and adds no slices, though the printed file
        // count still includes it.
        const size_t each = data.size() / pieces;
        for (size_t i = 0; each > 0 && i < pieces; ++i) {
            // The corpus index leads the name, so slices from different corpus files never
            // collide.
            WriteFile(root + "/in/" + std::to_string(f) + "-" + std::to_string(i) + ".dat",
                      data.data() + i * each, each);
            total += each;
        }
    }
    std::printf("\n== quzpack -m3 on %zu files, %zu bytes (non-solid)\n", pieces * files.size(),
                total);
    double seconds[2] = {0, 0};
    for (int threads = 1; threads <= 2; ++threads) {
        const std::string archive = root + "/t" + std::to_string(threads) + ".quz";
        // Both runs get the same QUZPACK_TEST_TIME and QUZPACK_TEST_SALT values, so the archives
        // differ only in thread count, and the byte comparison below relies on that. Because the
        // command first changes into the tree, a relative packer path is joined to PWD.
        const std::string command =
            "cd '" + root +
            "/in' && QUZPACK_TEST_TIME=1700000000 "
            "QUZPACK_TEST_SALT=20261213 '" +
            (quzpack[0] == '/' ? quzpack : std::string(getenv("PWD")) + "/" + quzpack) +
            "' a -m3 -t" + std::to_string(threads) + " '" + archive + "' . >/dev/null 2>&1";
        bool ok = true;
        double cpu = 0;
        // Wall time wraps processor time of the children. With two threads the processor figure
        // can exceed the wall figure.
        seconds[threads - 1] =
            WallSecondsOf([&] { cpu = CpuSecondsOf(RUSAGE_CHILDREN, [&] { ok = Run(command); }); });
        std::printf("%-16s %10.2f s wall %10.2f s processor  %s\n",
                    ("-t" + std::to_string(threads)).c_str(), seconds[threads - 1], cpu,
                    ok ? "" : "FAILED");
    }
    const Bytes one = ReadFile(root + "/t1.quz");
    // An empty -t1 archive counts as different, so two failed runs cannot pass as identical.
    const bool same = !one.empty() && one == ReadFile(root + "/t2.quz");
    std::printf("archives from -t1 and -t2 are %s\n", same ? "byte-identical" : "DIFFERENT");
    // Lower is better here: the 2-thread wall time set against the 1-thread one.
    ReportFigure("packer", "-m3 tree, 2 threads", seconds[1], "s", "1 thread", seconds[0], false);
    Run("rm -rf '" + root + "'");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<std::string> files = CorpusFiles(argc, argv);
    std::printf("Packer benchmark: one run each; MB = 10^6 bytes of input\n");
    for (const std::string& file : files) BenchFile(file);
    // Runs after all the per-file tables and cuts its tree from every corpus file given.
    BenchThreads(files);
    return 0;
}
