// Stored extraction speed: one 1 GiB file and a tree of 20,000 small files, extracted by
// the module's extraction core (in process) and by the native self-extractor (a child
// process, when build/.../sfx exists), next to `cp -r` and `tar -x` of the same data.
//
// usage: bench_stored_extract [WORK_FOLDER] [--big-mib N] [--files N] [--runs N]
// The work folder (default: a folder under the system's temporary folder) needs about
// five times the data size; it is removed at the end.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "extraction/extractor.hpp"
#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "report_figure.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_recorder.hpp"

namespace fs = std::filesystem;

namespace {

// `work` is left empty here and filled in by main, either with the temporary-folder default or
// from the command line.
struct Options {
    fs::path work;
    uint64_t bigMiB = 1024;
    int files = 20000;
    int runs = 3;
};

// Wraps a path in single quotes for the shell, turning each embedded quote into '\'' (close,
// escaped quote, reopen): it's becomes 'it'\''s'.
std::string Quote(const fs::path& path) {
    std::string out = "'";
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command; a failure ends the benchmark.
void RunOrExit(const std::string& command) {
    // std::system returns nonzero both for a nonzero exit status and for a shell that could not be
    // started, so either ends the benchmark.
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Pseudo-random bytes (xorshift), so the data is not trivially compressible and the same
// on every run.
void FillRandom(std::vector<char>& buffer, uint64_t& state) {
    // Works in 8-byte steps, so a tail shorter than 8 bytes keeps its old contents. Both callers
    // pass sizes that are multiples of 8 (1 MiB and 8192). `state` carries over between calls, so
    // successive chunks differ.
    for (size_t i = 0; i + 8 <= buffer.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(buffer.data() + i, &state, 8);
    }
}

// Writes `mib` chunks of 1 MiB each: --big-mib 16 gives a 16 MiB big.bin.
void MakeBigFile(const fs::path& folder, uint64_t mib) {
    fs::create_directories(folder);
    std::ofstream out(folder / "big.bin", std::ios::binary);
    std::vector<char> chunk(1 << 20);
    // A fixed starting state makes the file the same on every run.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (uint64_t i = 0; i < mib; ++i) {
        FillRandom(chunk, state);
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
}

void MakeSmallTree(const fs::path& folder, int files) {
    uint64_t state = 0x1234567887654321ULL;
    std::vector<char> chunk(8192);
    for (int i = 0; i < files; ++i) {
        // Files are grouped 200 per folder: d0 holds f0 to f199 and d1 holds f200 to f399. Each
        // folder is created at the first file of its group.
        fs::path sub = folder / ("d" + std::to_string(i / 200));
        if (i % 200 == 0) fs::create_directories(sub);
        FillRandom(chunk, state);
        // Sizes run from 100 to 4099 bytes and are taken from the front of the 8192-byte chunk
        // just filled, so they always fit. `state` here is the last word written into the chunk.
        size_t size = 100 + static_cast<size_t>(state % 4000);
        std::ofstream out(sub / ("f" + std::to_string(i) + ".dat"), std::ios::binary);
        out.write(chunk.data(), static_cast<std::streamsize>(size));
    }
}

// Sums regular files only, to give the data size behind the MiB and MiB/s figures.
uint64_t TreeBytes(const fs::path& folder) {
    uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

// Best of the runs, in seconds; the output folder is fresh for every run and the
// writes of the previous run are flushed before the clock starts.
double Time(const fs::path& out, int runs, const std::function<void()>& body) {
    // Starting at 1e30 means the first measured run always replaces it.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        fs::remove_all(out);
        fs::create_directories(out);
        // Flushes the previous run's writes before timing, so their write-back does not land in
        // this run's clock. The sync itself stays outside the timed body.
        sync();
        best = std::min(best, WallSecondsOf(body));
    }
    return best;
}

// Runs the extraction core inside this process. It switches into `out` for the call and back
// afterwards, then ends the benchmark if the error reporter's exit code is nonzero.
void ExtractInProcess(const fs::path& module, const fs::path& out) {
    Recorder().Reset();
    sfxSettings.overwriteAll = true;
    fs::path before = fs::current_path();
    fs::current_path(out);
    StartExtraction(ToModulePath(fs::absolute(module).string()).c_str());
    fs::current_path(before);
    if (errorReporter.exitCode != 0) {
        // The recorder was reset at the start of this call, so the dump holds only this
        // extraction's messages.
        std::fprintf(stderr, "extraction ended with %d\n%s", errorReporter.exitCode,
                     Recorder().Dump().c_str());
        std::exit(1);
    }
}

// A zero `sfx` means no self-extractor was built, and its lines are skipped. The self-extractor is
// the only figure reported, set against tar -x with lower better.
void Report(const char* what, uint64_t bytes, double module, double sfx, double cp, double tar) {
    double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    std::printf("%s (%.0f MiB)\n", what, mib);
    std::printf("  %-22s %8.3f s  %8.1f MiB/s\n", "module core", module, mib / module);
    if (sfx > 0) std::printf("  %-22s %8.3f s  %8.1f MiB/s\n", "sfx -s (process)", sfx, mib / sfx);
    std::printf("  %-22s %8.3f s  %8.1f MiB/s\n", "cp -r", cp, mib / cp);
    std::printf("  %-22s %8.3f s  %8.1f MiB/s\n", "tar -x", tar, mib / tar);
    std::printf("  ratio module/cp %.2f, module/tar %.2f", module / cp, module / tar);
    if (sfx > 0) std::printf(", sfx/cp %.2f, sfx/tar %.2f", sfx / cp, sfx / tar);
    std::printf("  (time ratios; below 1 is faster)\n");
    if (sfx > 0) ReportFigure("extraction", what, sfx, "s", "tar -x", tar, false);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.work = fs::temp_directory_path() / "velmora_stored_extract_bench";
    // Any argument that is not a known flag becomes the work folder. So does a flag with no value
    // after it: a trailing --runs sets the work folder to "--runs".
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--big-mib" && i + 1 < argc)
            options.bigMiB = std::stoull(argv[++i]);
        else if (arg == "--files" && i + 1 < argc)
            options.files = std::stoi(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            options.runs = std::stoi(argv[++i]);
        else
            options.work = arg;
    }
    // The packer and self-extractor are looked for next to this executable, found through
    // /proc/self/exe.
    fs::path tools = fs::read_symlink("/proc/self/exe").parent_path();
    fs::path quzpack = tools / "quzpack";
    fs::path sfx = tools / "sfx";
    if (!fs::exists(quzpack)) {
        std::fprintf(stderr, "needs the packer at %s\n", quzpack.c_str());
        return 1;
    }
    bool haveSfx = fs::exists(sfx);

    // Clears the work folder first, so files left from an earlier run cannot change the sizes or
    // times.
    fs::remove_all(options.work);
    fs::create_directories(options.work);
    const fs::path& w = options.work;
    std::printf("preparing %llu MiB and %d small files in %s\n",
                static_cast<unsigned long long>(options.bigMiB), options.files, w.c_str());
    MakeBigFile(w / "big", options.bigMiB);
    MakeSmallTree(w / "small", options.files);

    struct Set {
        const char* name;
        std::string folder;
    };
    for (const Set& set :
         {Set{"one large stored file", "big"}, Set{"small stored files", "small"}}) {
        fs::path src = w / set.folder;
        fs::path archive = w / (set.folder + ".quz");
        fs::path module = w / (set.folder + ".run");
        fs::path tarFile = w / (set.folder + ".tar");
        fs::path out = w / "out";
        // Packs src/. with -m0, so entries are relative to the tree's root, just as tar -C src .
        // and cp src/. see the same data.
        RunOrExit(Quote(quzpack) + " a -f -m0 " + Quote(archive) + " " + Quote(src / ".") +
                  " >/dev/null");
        RunOrExit("tar -cf " + Quote(tarFile) + " -C " + Quote(src) + " .");
        // The self-extractor is built from this same archive, so it extracts exactly what the
        // in-process core does.
        if (haveSfx)
            RunOrExit(Quote(quzpack) + " sfx -f --module " + Quote(sfx) + " " + Quote(archive) + " " +
                      Quote(module) + " >/dev/null");

        // All four methods write into the same `out` folder, which Time empties and recreates
        // before every run.
        double tModule = Time(out, options.runs, [&] { ExtractInProcess(archive, out); });
        double tSfx = 0;
        if (haveSfx)
            tSfx = Time(out, options.runs, [&] {
                // The self-extractor is started from inside `out`, so its files land there.
                RunOrExit("cd " + Quote(out) + " && " + Quote(module) + " -s >/dev/null");
            });
        // Copying src/. places its contents directly in `out` instead of a nested src folder.
        double tCp = Time(out, options.runs,
                          [&] { RunOrExit("cp -r " + Quote(src / ".") + " " + Quote(out)); });
        double tTar = Time(out, options.runs,
                           [&] { RunOrExit("tar -xf " + Quote(tarFile) + " -C " + Quote(out)); });
        // Bytes are counted from the source tree, so every method is measured against the same
        // amount of data.
        Report(set.name, TreeBytes(src), tModule, tSfx, tCp, tTar);
        std::fflush(stdout);
    }
    // Removes the generated data, archives, self-extractors and output along with the work folder.
    fs::remove_all(options.work);
    return 0;
}
