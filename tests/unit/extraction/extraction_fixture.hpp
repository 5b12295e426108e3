#pragma once
// A scratch layout for extraction tests: <root>\in holds the module file (the archive),
// <root>\a\b\dest is the destination and the current folder while the extraction runs,
// so that names climbing out of the destination would land in a visible place.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../support/archive_bytes.hpp"
#include "../../support/temp_dir.hpp"
#include "../../support/ui_recorder.hpp"

class ExtractionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the bytes as the module file and extracts it; the exit code.
    int Extract(const archive_bytes::Bytes& archive);

    // Paths relative to the destination.
    std::string Dest(const std::string& relative) const { return "a\\b\\dest\\" + relative; }
    bool DestExists(const std::string& relative) const { return dir.Exists(Dest(relative)); }
    std::string DestRead(const std::string& relative) const { return dir.ReadFile(Dest(relative)); }
    bool DestWrite(const std::string& relative, const std::string& bytes) const {
        return dir.WriteFile(Dest(relative), bytes);
    }

    // Every path under the scratch root (relative, '/'-separated), folders included,
    // except the module's folder.
    std::vector<std::string> Everything() const;

    TempDir dir;
    std::filesystem::path oldCurrent;
};

// Archive helpers shared by the suites.
namespace fixture {

using archive_bytes::Block;
using archive_bytes::Bytes;
using archive_bytes::Entry;

Block File(const std::string& name, const std::string& content, uint16_t flags = 0);
Block Folder(const std::string& name);
// A file whose name field carries the narrow name and a compact wide form (ASCII wide
// text written one unit per byte).
Block FileWithWideName(const std::string& narrow, const std::string& wide,
                       const std::string& content);
Bytes Archive(const std::vector<Block>& blocks, uint16_t mainFlags = 0);

}  // namespace fixture
