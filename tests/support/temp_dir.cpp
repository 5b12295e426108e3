/*
 * Makes a uniquely named scratch folder per test, converts between the module's backslash paths
 * and the system's separators, and offers file helpers that work on that folder through
 * std::filesystem and file streams. Every helper turns its relative argument into a full module
 * path with Join, then into a filesystem path with SystemFsPath, so tests can keep backslash paths
 * throughout. The destructor first widens permissions on the whole tree and then removes it. A
 * TempDir whose creation failed keeps an empty path, and its destructor then does nothing.
 */
#include "temp_dir.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// The module form goes to system separators first, and u8path then reads the bytes as UTF-8 on
// every platform, so non-ASCII test names reach the file system unchanged.
fs::path SystemFsPath(const std::string& modulePath) {
    return fs::u8path(ToSystemPath(modulePath));
}

// Adds owner permissions so remove_all can delete read-only files and enter locked folders.
// Symlinks are left alone, so no target outside the tree changes. Every call uses error_code
// overloads, so nothing throws, and the walk stops at its first iteration error.
void MakeWritable(const fs::path& root) {
    std::error_code error;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ignored);
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}
}  // namespace

// Each '/' becomes '\\'. Backslashes already present stay, so a Windows path passes through
// unchanged.
std::string ToModulePath(const std::string& systemPath) {
    std::string result = systemPath;
    for (char& c : result)
        if (c == '/') c = '\\';
    return result;
}

// Elsewhere each '\\' becomes '/', for example "dir\\a.txt" gives "dir/a.txt".
std::string ToSystemPath(const std::string& modulePath) {
#ifdef _WIN32
    return modulePath;
#else
    std::string result = modulePath;
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
#endif
}

// Decodes by the lead byte, for example 0xC3 0xA9: extra 1, mask 0x3F >> 1 = 0x1F keeps 3, then 3
// << 6 | 0x29 = 0xE9. Code points from 0x10000 are split into a surrogate pair, so 0x1F600 minus
// 0x10000 is 0xF600, giving 0xD800 + 0x3D and 0xDC00 + 0x200.
std::u16string Utf16(const std::string& utf8) {
    std::u16string result;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        uint32_t code = b;
        size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (extra > 0) code = b & (0x3F >> extra);
        for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (code >> 10));
            result += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            result += static_cast<char16_t>(code);
        }
    }
    return result;
}

// Tries up to 100 names built from a random number, the clock and a process-wide atomic counter.
// create_directory returns false when the name already exists, which moves on to the next attempt.
// If every attempt fails, path stays empty.
TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) base = fs::current_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        std::string name = "velmora-test-" + std::to_string(random() % 1000000) + "-" +
                           std::to_string(stamp % 1000000) + "-" + std::to_string(counter++);
        fs::path candidate = base / name;
        if (fs::create_directory(candidate, error) && !error) {
            path = ToModulePath(candidate.string());
            while (path.size() > 1 && path.back() == '\\') path.pop_back();
            return;
        }
    }
}

TempDir::~TempDir() {
    if (path.empty()) return;
    fs::path root = SystemFsPath(path);
    MakeWritable(root);
    std::error_code error;
    fs::remove_all(root, error);
}

// An empty relative part returns the root itself. A relative part may contain backslashes, because
// SystemFsPath converts them later.
std::string TempDir::Join(const std::string& relative) const {
    return relative.empty() ? path : path + "\\" + relative;
}

// Truncates any existing file and does not create missing parent folders. The result is the stream
// state after the write, so a failed open also gives false.
bool TempDir::WriteFile(const std::string& relative, const std::string& bytes) const {
    std::ofstream out(SystemFsPath(Join(relative)), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened gives the same empty string as an empty file.
std::string TempDir::ReadFile(const std::string& relative) const {
    std::ifstream in(SystemFsPath(Join(relative)), std::ios::binary);
    if (!in) return std::string();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// symlink_status does not follow links, so a link whose target is gone still counts as existing.
bool TempDir::Exists(const std::string& relative) const {
    std::error_code error;
    fs::file_status status = fs::symlink_status(SystemFsPath(Join(relative)), error);
    return !error && fs::exists(status);
}

bool TempDir::IsFolder(const std::string& relative) const {
    std::error_code error;
    return fs::is_directory(SystemFsPath(Join(relative)), error);
}

bool TempDir::MakeFolder(const std::string& relative) const {
    std::error_code error;
    fs::create_directories(SystemFsPath(Join(relative)), error);
    return !error;
}

// Any error gives -1, including a path that is a folder.
int64_t TempDir::FileSize(const std::string& relative) const {
    std::error_code error;
    uintmax_t size = fs::file_size(SystemFsPath(Join(relative)), error);
    return error ? -1 : static_cast<int64_t>(size);
}

// A missing folder gives an empty list, because the iterator's constructor sets the error and the
// loop never runs. Names are UTF-8 and sorted bytewise.
std::vector<std::string> TempDir::List(const std::string& relative) const {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(SystemFsPath(Join(relative)), error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}
