#pragma once
// Helpers of the packer suites: sample trees on disk and one call that packs them the
// way `quzpack a` does.

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/code_pages.hpp"
#include "quzpack/archive_writer.hpp"
#include "quzpack/name_encoding.hpp"
#include "quzpack/input_scanner.hpp"
#include "support/temp_dir.hpp"

namespace packer_test {

// Paths of the helpers are UTF-8 text, as the packer takes them.
inline std::filesystem::path FsPath(const std::string& path) {
    return std::filesystem::u8path(path);
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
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
#ifdef _WIN32
    const uint64_t ticks = (static_cast<uint64_t>(seconds) + 11644473600ull) * 10000000ull +
                           static_cast<uint64_t>(nanoseconds) / 100;
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    HANDLE file =
        CreateFileW(FsPath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    SetFileTime(file, nullptr, &time, &time);
    CloseHandle(file);
#else
    struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
#endif
}

inline void MakeFolder(const std::string& path) { std::filesystem::create_directory(FsPath(path)); }

inline void MakeReadOnly(const std::string& path) {
    namespace fs = std::filesystem;
    fs::permissions(FsPath(path),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
}

// <root>/tree: nested folders, an empty file, a 100,000-byte file, names in several
// scripts, a read-only file. Returns the system path of the tree.
inline std::string MakeSampleTree(const std::string& root) {
    const std::string tree = root + "/tree";
    MakeFolder(tree);
    MakeFolder(tree + "/sub");
    MakeFolder(tree + "/sub/deeper");
    MakeFolder(tree + "/empty folder");
    WriteBytes(tree + "/hello.txt", "hello");
    WriteBytes(tree + "/sub/big.bin", RandomBytes(100000, 7));
    WriteBytes(tree + "/sub/deeper/zero", "");
    WriteBytes(tree + "/Привет.txt", "cyrillic");
    WriteBytes(tree + "/日本語.txt", "cjk");
    WriteBytes(tree + "/😀.txt", "emoji");
    WriteBytes(tree + "/readonly.txt", "keep");
    MakeReadOnly(tree + "/readonly.txt");
    SetTime(tree + "/hello.txt", 1700000001, 123456700);
    SetTime(tree + "/sub/big.bin", 1700000000, 0);
    return tree;
}

// Text as the module's narrow functions take and give it (UTF-8 on POSIX, the ANSI code
// page on Windows), for the packer's UTF-8 text.
inline std::string ModuleNarrow(const std::string& utf8) {
    std::u16string wide;
    Utf8ToUtf16(utf8, wide);
    std::vector<wchar16> units(wide.begin(), wide.end());
    units.push_back(0);
    std::vector<char> narrow(units.size() * 4 + 1);
    WideToNarrow(units.data(), narrow.data(), narrow.size());
    return std::string(narrow.data());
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
