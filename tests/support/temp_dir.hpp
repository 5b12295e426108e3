#pragma once
// Scratch folders for tests. Paths are given in the module's form (backslashes), ready
// to hand to the code under test; the helpers here reach the files through the
// standard library, so tests can check results without the code they test.

#include <cstdint>
#include <string>
#include <vector>

// The module's form (backslashes) of a system path, and back.
std::string ToModulePath(const std::string& systemPath);
std::string ToSystemPath(const std::string& modulePath);

class TempDir {
public:
    TempDir();   // a fresh empty folder under the system's temporary folder
    ~TempDir();  // removes it with everything inside, read-only entries included
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }      // module form, no trailing separator
    std::string Join(const std::string& relative) const;  // Path() + "\" + relative

    bool WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string ReadFile(const std::string& relative) const;  // empty when missing
    bool Exists(const std::string& relative) const;
    bool IsFolder(const std::string& relative) const;
    bool MakeFolder(const std::string& relative) const;   // with missing parents
    int64_t FileSize(const std::string& relative) const;  // -1 when missing
    // Names directly inside the folder (relative; "" for the root), sorted.
    std::vector<std::string> List(const std::string& relative = "") const;

private:
    std::string path;
};

// A name for the scratch folder's own operations, made from a test's UTF-8 text: on
// POSIX the UTF-8 itself, on Windows the wide form (so non-ANSI names work too).
std::u16string Utf16(const std::string& utf8);
