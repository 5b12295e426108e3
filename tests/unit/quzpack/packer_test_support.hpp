#pragma once
// Helpers of the packer suites: sample trees on disk and one call that packs them the
// way `quzpack a` does.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "quzpack/archive_writer.hpp"
#include "quzpack/input_scanner.hpp"
#include "support/temp_dir.hpp"

namespace packer_test {

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

// Sets a modification time with an odd second and a sub-second part.
inline void SetTime(const std::string& path, time_t seconds, long nanoseconds) {
    struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// <root>/tree: nested folders, an empty file, a 100,000-byte file, names in several
// scripts, a read-only file. Returns the system path of the tree.
inline std::string MakeSampleTree(const std::string& root) {
    const std::string tree = root + "/tree";
    mkdir(tree.c_str(), 0755);
    mkdir((tree + "/sub").c_str(), 0755);
    mkdir((tree + "/sub/deeper").c_str(), 0755);
    mkdir((tree + "/empty folder").c_str(), 0755);
    WriteBytes(tree + "/hello.txt", "hello");
    WriteBytes(tree + "/sub/big.bin", RandomBytes(100000, 7));
    WriteBytes(tree + "/sub/deeper/zero", "");
    WriteBytes(tree + "/Привет.txt", "cyrillic");
    WriteBytes(tree + "/日本語.txt", "cjk");
    WriteBytes(tree + "/😀.txt", "emoji");
    WriteBytes(tree + "/readonly.txt", "keep");
    chmod((tree + "/readonly.txt").c_str(), 0444);
    SetTime(tree + "/hello.txt", 1700000001, 123456700);
    SetTime(tree + "/sub/big.bin", 1700000000, 0);
    return tree;
}

inline PackSummary Pack(const std::vector<std::string>& inputs, PackOptions options) {
    std::set<FileIdentity> skip;
    ScanResult scan = ScanInputs(inputs, skip);
    return WriteArchive(scan, options);
}

inline PackOptions OptionsFor(const std::string& archive) {
    PackOptions options;
    options.volumes.firstName = archive;
    return options;
}

}  // namespace packer_test
