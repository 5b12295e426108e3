// Arbitrary bytes as the module's archive, extracted into a scratch destination. Beyond
// "no crash", the target checks that nothing was created outside the destination.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "extraction/extractor.hpp"
#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_recorder.hpp"

namespace fs = std::filesystem;

namespace {

struct Scratch {
    fs::path root;
    fs::path module;
    fs::path dest;
    std::string moduleName;  // in the module's form
};

void RemoveScratch();

Scratch& TheScratch() {
    static Scratch scratch = [] {
        Scratch s;
        char pattern[] = "/tmp/fuzz_extraction_XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        s.root = pattern;
        fs::create_directories(s.root / "in");
        s.dest = s.root / "a" / "b" / "dest";
        fs::create_directories(s.dest);
        s.module = s.root / "in" / "setup.sfx";
        s.moduleName = ToModulePath(s.module.string());
        std::atexit(RemoveScratch);
        return s;
    }();
    return scratch;
}

void MakeWritable(const fs::path& path) {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
}

// Empties the destination, read-only entries included.
void EmptyDestination(const fs::path& dest) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dest, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink()) MakeWritable(it->path());
    }
    for (const auto& entry : fs::directory_iterator(dest, ec)) fs::remove_all(entry.path(), ec);
}

void RemoveScratch() {
    const fs::path& root = TheScratch().root;
    EmptyDestination(root);
    std::error_code ec;
    fs::remove(root, ec);
}

// Everything under the root must be the module's folder or lie inside the destination.
void CheckNothingOutside(const Scratch& s) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(s.root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string relative = fs::relative(it->path(), s.root).generic_string();
        bool allowed = relative == "in" || relative == "in/setup.sfx" || relative == "a" ||
                       relative == "a/b" || relative == "a/b/dest" ||
                       relative.rfind("a/b/dest/", 0) == 0;
        if (!allowed) {
            std::fprintf(stderr, "created outside the destination: %s\n", relative.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scratch& s = TheScratch();
    {
        std::ofstream out(s.module, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    // Answers that never end the process: a password for encrypted content, replace
    // everything that exists, give up on missing volumes.
    Recorder().Reset();
    Recorder().AddPassword("fuzz");
    errorReporter.Reset();
    sfxSettings.overwriteAll = true;
    sfxSettings.skipExisting = false;

    fs::path before = fs::current_path();
    fs::current_path(s.dest);
    StartExtraction(s.moduleName.c_str());
    fs::current_path(before);

    CheckNothingOutside(s);
    EmptyDestination(s.dest);
    return 0;
}
