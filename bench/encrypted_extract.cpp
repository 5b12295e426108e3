// What the packer's salt policy costs at extraction: milliseconds per key derivation,
// then the native module extracting an archive of 1,000 small files, unencrypted, with
// one salt for the whole run, and with a salt per file (one derivation each).
// The packer and the module are taken from the folder of this program (build them
// first: targets quzpack and sfx), or from the arguments: bench_encrypted_extract
// [QUZPACK MODULE [RUNS]].
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "integrity/key_derivation.hpp"

namespace fs = std::filesystem;

namespace {

// Given to the packer through an environment variable and typed to the extracting program on
// standard input.
const char kPassword[] = "bench password 1";
// MakeTree writes this many files, SameTree requires exactly this many, and the per-file figures
// divide by it.
const int kFiles = 1000;

// A default Timing marks failure: Run returns it on any error, and the callers test wall < 0.
struct Timing {
    double wall = -1;  // seconds; negative when the run failed
    double cpu = -1;   // user and system seconds of the child
};

// Times DeriveKey five times for each keepInput value. The best wall time and the best processor
// time are each kept separately, so they can come from different runs.
void BenchDerivation() {
    const uint8_t salt[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    // Widens each character of the password to one UTF-16 unit. The - 1 leaves out the terminating
    // zero, which gives 16 units for the 16-character password.
    std::u16string units(kPassword, kPassword + sizeof kPassword - 1);
    std::printf("Key derivation (%zu-character password with a salt), best of 5:\n", units.size());
    for (bool keepInput : {true, false}) {
        double best = 1e30, bestCpu = 1e30;
        uint8_t key[16], iv[16];
        for (int run = 0; run < 5; run++) {
            auto start = Clock::now();
            double cpu = CpuClockSeconds();
            DeriveKey(reinterpret_cast<const wchar16*>(units.data()),
                      static_cast<uint32_t>(units.size()), salt, keepInput, key, iv);
            best = std::min(best, Since(start));
            bestCpu = std::min(bestCpu, CpuClockSeconds() - cpu);
        }
        std::printf("  %-34s %8.1f ms per derivation (%.1f ms processor time)\n",
                    keepInput ? "version 36 (input kept)" : "version 29", best * 1e3,
                    bestCpu * 1e3);
    }
}

// Runs args in folder with input as standard input; output discarded.
Timing Run(const std::vector<std::string>& args, const std::string& folder,
           const std::string& input) {
    // The pipe carries input to the child's standard input. The timer starts before fork, so
    // process creation and exec are counted in the wall time.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return Timing{};
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        // In the child, the pipe's read end becomes standard input, and standard output and
        // standard error go to /dev/null, so the program's messages never reach the table.
        dup2(pipeEnds[0], STDIN_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // A failed chdir exits with 126 and a failed exec with 127. Both are non-zero, so the
        // parent reports the run as failed.
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv uses argv[0] as a path, with no PATH search, so args must name the program file.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes the read end, writes the input, and then closes the write end, so the
    // child reads end-of-file after the password line.
    close(pipeEnds[0]);
    if (pid > 0 && !input.empty()) {
        ssize_t put = write(pipeEnds[1], input.data(), input.size());
        (void)put;
    }
    close(pipeEnds[1]);
    int status = 0;
    rusage usage = {};
    // wait4 collects the child's resource use along with its status. A failed wait, an exit by
    // signal or a non-zero exit code all return the failed Timing.
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return Timing{};
    Timing timing;
    timing.wall = Since(start);
    timing.cpu = UserPlusSystemSeconds(usage);
    return timing;
}

// The file's bytes as a string; a file that cannot be opened reads as empty.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 1,000 files of 100 to 2,000 bytes of text in 10 folders.
void MakeTree(const fs::path& tree) {
    // A fixed seed gives the same tree, and so the same archive, on every run.
    std::mt19937 rng(1234);
    const char* words[] = {"alpha ", "beta ",   "gamma ",  "delta ",
                           "setup ", "module ", "volume ", "data "};
    for (int i = 0; i < kFiles; i++) {
        // Files are spread round-robin over ten folders; for example, file 23 goes to folder3.
        fs::path folder = tree / ("folder" + std::to_string(i % 10));
        fs::create_directories(folder);
        std::string text;
        // The size lies in [100, 2000]: 100 plus a remainder from 0 to 1900.
        size_t size = 100 + rng() % 1901;
        while (text.size() < size) text += words[rng() % 8];
        // Cuts off the overshoot of the last appended word, so the file has exactly the drawn
        // size.
        text.resize(size);
        std::ofstream(folder / ("file" + std::to_string(i) + ".txt"), std::ios::binary) << text;
    }
}

// Walks a, compares each regular file with the file at the same relative path under b, and counts
// the matches. Files that exist only in b are never looked at. The result is true only when all
// kFiles files matched.
bool SameTree(const fs::path& a, const fs::path& b) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(a)) {
        if (!entry.is_regular_file()) continue;
        fs::path other = b / fs::relative(entry.path(), a);
        if (!fs::exists(other) || ReadAll(entry.path()) != ReadAll(other)) return false;
        files++;
    }
    return files == kFiles;
}

struct Case {
    const char* what;
    std::vector<std::string> options;
    int runs;
};

}  // namespace

int main(int argc, char** argv) {
    // The folder holding this benchmark's own executable, where the packer and module are looked
    // for by default.
    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    // Both paths come from the arguments only when both are given (argc > 2); otherwise both are
    // defaults.
    const std::string quzpack = argc > 2 ? argv[1] : (self / "quzpack").string();
    const std::string module = argc > 2 ? argv[2] : (self / "sfx").string();
    // A zero or unreadable RUNS argument still gives one run.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    BenchDerivation();

    if (!fs::exists(quzpack) || !fs::exists(module)) {
        std::printf("Extraction: build the targets quzpack and sfx first (looked for %s and %s)\n",
                    quzpack.c_str(), module.c_str());
        return 1;
    }
    char scratch[] = "/tmp/velmora-bench-encrypted-XXXXXX";
    if (mkdtemp(scratch) == nullptr) return 1;
    const fs::path root = scratch;
    const fs::path tree = root / "tree";
    MakeTree(tree);
    // The name passed after --password-env, through which the packer reads the password.
    setenv("BENCH_QUZ_PASSWORD", kPassword, 1);

    // The salt-per-file case runs once, since each run pays one key derivation per file.
    const Case cases[] = {
        {"not encrypted", {}, runs},
        {"encrypted, one salt per run", {"-p", "--password-env", "BENCH_QUZ_PASSWORD"}, runs},
        {"encrypted, --salt-per-file",
         {"-p", "--password-env", "BENCH_QUZ_PASSWORD", "--salt-per-file"},
         1},
    };
    std::printf(
        "Native module extracting %d small files (-m3, the password typed as an input line), best "
        "of "
        "the runs, wall clock and the module's processor time:\n",
        kFiles);
    Timing perRun, perFile;
    int status = 0;
    for (const Case& c : cases) {
        // The same three paths are reused for every case, so the old archive and program are
        // removed first.
        const fs::path archive = root / "bench.quz", program = root / "bench.run",
                       out = root / "out";
        fs::remove(archive);
        fs::remove(program);
        std::vector<std::string> pack = {quzpack, "a", "-m3"};
        pack.insert(pack.end(), c.options.begin(), c.options.end());
        pack.push_back(archive.string());
        pack.push_back((tree / ".").string());
        Timing packed = Run(pack, "", "");
        // Packs the tree, then wraps the archive with the module into a program. If either step
        // fails, the case is reported and skipped, and the exit status becomes 1.
        if (packed.wall < 0 ||
            Run({quzpack, "sfx", "--module", module, archive.string(), program.string()}, "", "")
                    .wall < 0) {
            std::printf("  %-30s packing failed\n", c.what);
            status = 1;
            continue;
        }
        Timing best;
        bool same = true;
        // best starts at -1, so the first successful run sets both figures; after that each keeps
        // its own minimum.
        for (int run = 0; run < c.runs; run++) {
            fs::remove_all(out);
            fs::create_directories(out);
            // Each run extracts into a freshly emptied out folder, with -s and the password line
            // on standard input.
            Timing t = Run({program.string(), "-s"}, out.string(), std::string(kPassword) + "\n");
            if (t.wall < 0) {
                // One failed run discards the case's earlier timings and marks it as failed.
                best = Timing{};
                break;
            }
            if (best.wall < 0 || t.wall < best.wall) best.wall = t.wall;
            if (best.cpu < 0 || t.cpu < best.cpu) best.cpu = t.cpu;
            // The extracted tree is compared after every run, so a difference in any run is
            // reported.
            same = same && SameTree(tree, out);
        }
        if (best.wall < 0) {
            std::printf("  %-30s extraction failed\n", c.what);
            status = 1;
            continue;
        }
        std::printf(
            "  %-30s %9.1f ms wall %9.1f ms processor  (%.3f ms per file; packing %.0f ms)%s\n",
            c.what, best.wall * 1e3, best.cpu * 1e3, best.wall * 1e3 / kFiles, packed.wall * 1e3,
            same ? "" : "   OUTPUT DIFFERS");
        if (!same) status = 1;
        // The cases are told apart by their option count: 3 is the one-salt case and 4 is the
        // salt-per-file case.
        if (c.options.size() == 3) perRun = best;
        if (c.options.size() == 4) perFile = best;
    }
    // The difference is divided by kFiles - 1 = 999, because the one-salt case also derives once.
    // For example, 3000 ms against 500 ms gives 2500 / 999, about 2.5 ms per further file.
    if (perRun.wall > 0 && perFile.wall > 0)
        std::printf(
            "  a salt per file costs %.1f ms wall, %.1f ms processor, per further file (%d "
            "derivations "
            "instead of 1)\n",
            (perFile.wall - perRun.wall) * 1e3 / (kFiles - 1),
            (perFile.cpu - perRun.cpu) * 1e3 / (kFiles - 1), kFiles);
    fs::remove_all(root);
    return status;
}
