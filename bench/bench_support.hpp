#pragma once
// The small helpers every benchmark needs: files, the number of runs, clocks, heap use,
// shell commands and the rates the tables print. Each clock says what it counts: wall
// time, processor time from getrusage (user + system) or from the process's CPU clock,
// so a table keeps the figure it has always measured.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef HAVE_ZLIB
#include <zlib.h>
#endif

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// BENCH_RUNS when it is a positive number, else `fallback`.
inline int Runs(int fallback) {
    const char* env = std::getenv("BENCH_RUNS");
    return env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : fallback;
}

// The whole file; empty when it is missing or unreadable.
inline Bytes ReadFile(const std::string& path) {
    Bytes data;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return data;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    return data;
}

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline bool WriteFile(const std::string& path, const Bytes& data) {
    return WriteFile(path, data.data(), data.size());
}

// Runs a shell command; false when it failed.
inline bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// ---- wall time

inline double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class F>
double WallSecondsOf(F&& f) {
    const auto start = Clock::now();
    f();
    return Since(start);
}

template <class F>
double BestWallSeconds(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) best = std::min(best, WallSecondsOf(f));
    return best;
}

// ---- processor time: on a machine shared with other work it varies far less than wall time

inline double UserPlusSystemSeconds(const struct rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User + system seconds of this process (RUSAGE_SELF) or of its finished children
// (RUSAGE_CHILDREN), in microseconds as getrusage counts them.
inline double CpuSeconds(int who) {
    struct rusage usage {};
    getrusage(who, &usage);
    return UserPlusSystemSeconds(usage);
}

// Processor time of f, in this process or (RUSAGE_CHILDREN) in the programs it runs.
template <class F>
double CpuSecondsOf(int who, F&& f) {
    const double start = CpuSeconds(who);
    f();
    return CpuSeconds(who) - start;
}

// Best of the runs in user + system seconds of this process and its children together,
// so a tool run through Run() counts the same way as our own code.
template <class F>
double BestCpuSecondsWithChildren(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double start = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN);
        f();
        best = std::min(best, CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN) - start);
    }
    return best;
}

// Processor time of this process from its CPU clock: nanoseconds, for work that lasts
// only milliseconds.
inline double CpuClockSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ---- memory

// Bytes the allocator has handed out and not taken back (small blocks and mapped ones).
inline size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// ---- rates; MB = 10^6 bytes

// 0 when nothing was timed, so a missing measurement never reads as a fast one.
inline double MBps(size_t bytes, double seconds) {
    return seconds > 0 ? double(bytes) / 1e6 / seconds : 0;
}

// For byte counts that are products (a block times its repetitions); a zero time gives
// infinity, which the filter table shows as "inf".
inline double MBpsOrInfinity(double bytes, double seconds) { return bytes / seconds / 1e6; }

inline double Percent(size_t packed, size_t original) {
    return original ? 100.0 * double(packed) / double(original) : 0;
}

// ---- the corpus (scripts/make-corpus.sh makes build/corpus/{text,binary}.bin)

// The files named on the command line, else the two corpus files.
inline std::vector<std::string> CorpusFiles(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) files.push_back(argv[i]);
    if (files.empty()) files = {"build/corpus/text.bin", "build/corpus/binary.bin"};
    return files;
}

// The corpus a file stands for in the @figure lines: "text", "binaries" or its path.
inline std::string CorpusLabel(const std::string& path) {
    return path.find("text") != std::string::npos     ? "text"
           : path.find("binary") != std::string::npos ? "binaries"
                                                      : path;
}

// The file's bytes; empty, with a line that says how to make it, when it is missing or empty.
inline Bytes ReadCorpusFile(const std::string& path) {
    Bytes bytes = ReadFile(path);
    if (bytes.empty())
        std::printf("%s: missing or empty (run scripts/make-corpus.sh)\n", path.c_str());
    return bytes;
}

inline void PrintPeakResidentSize() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "\npeak resident size of the benchmark process: %ld KiB (corpus and packed copies "
        "included)\n",
        usage.ru_maxrss);
}

#ifdef HAVE_ZLIB
// zlib's deflate at `level` with a gzip wrapper, in one call.
inline Bytes GzipCompress(const Bytes& input, int level) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, uLong(input.size())) + 64);
    z.next_in = const_cast<Bytes::value_type*>(input.data());
    z.avail_in = uInt(input.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}
#endif
