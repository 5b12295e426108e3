/*
 * Gives each extraction test a scratch tree, a way to run the module's extraction on raw archive
 * bytes, and builders for archive blocks. SetUp clears the recorder, the error reporter and the
 * two overwrite settings, which live outside the fixture and would otherwise carry over between
 * tests. It then makes in and a\b\dest and sets the destination as the current folder until
 * TearDown restores the old one. Extract writes the bytes as in\setup.sfx, runs StartExtraction on
 * them and returns the exit code the error reporter holds, and Everything shows what reached the
 * disk.
 */
#include "extraction_fixture.hpp"

#include <algorithm>

#include "extraction/extractor.hpp"
#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/ui_operations.hpp"

void ExtractionTest::SetUp() {
    Recorder().Reset();
    errorReporter.Reset();
    sfxSettings.overwriteAll = false;
    sfxSettings.skipExisting = false;
    ASSERT_TRUE(dir.MakeFolder("in"));
    ASSERT_TRUE(dir.MakeFolder("a\\b\\dest"));
    oldCurrent = std::filesystem::current_path();
    std::filesystem::current_path(ToSystemPath(dir.Join("a\\b\\dest")));
}

void ExtractionTest::TearDown() { std::filesystem::current_path(oldCurrent); }

int ExtractionTest::Extract(const archive_bytes::Bytes& archive) {
    std::string bytes(archive.begin(), archive.end());
    EXPECT_TRUE(dir.WriteFile("in\\setup.sfx", bytes));
    StartExtraction(dir.Join("in\\setup.sfx").c_str());
    return errorReporter.exitCode;
}

std::vector<std::string> ExtractionTest::Everything() const {
    std::vector<std::string> found;
    std::filesystem::path root = ToSystemPath(dir.Path());
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        std::string relative = std::filesystem::relative(it->path(), root).generic_string();
        // rfind at position 0 is a prefix test, so in itself and everything below it drop out,
        // while a name such as inbox would stay.
        if (relative == "in" || relative.rfind("in/", 0) == 0) continue;
        found.push_back(relative);
    }
    // Sorted because the directory walk has no fixed order and the tests compare whole vectors.
    std::sort(found.begin(), found.end());
    return found;
}

namespace fixture {

Block File(const std::string& name, const std::string& content, uint16_t flags) {
    return archive_bytes::EntryBlock(archive_bytes::FileEntry(name, content, flags));
}

Block Folder(const std::string& name) {
    Entry e = archive_bytes::FileEntry(name, "", 0x00E0);
    e.attributes = 0x10;
    return archive_bytes::EntryBlock(e);
}

Block FileWithWideName(const std::string& narrow, const std::string& wide,
                       const std::string& content) {
    Entry e = archive_bytes::FileEntry(narrow, content, 0x0200);
    e.nameField.push_back(0);
    e.nameField.push_back(0);  // high byte
    // Code 0 (one unit from one byte) for every unit: a flags byte of 0 per four units.
    for (size_t i = 0; i < wide.size(); ++i) {
        // A zero flag byte opens each group of four units, so wide "abcde" appends 0,a,b,c,d,0,e.
        if (i % 4 == 0) e.nameField.push_back(0);
        e.nameField.push_back(static_cast<uint8_t>(wide[i]));
    }
    return archive_bytes::EntryBlock(e);
}

Bytes Archive(const std::vector<Block>& blocks, uint16_t mainFlags) {
    return archive_bytes::SimpleArchive(blocks, mainFlags);
}

}  // namespace fixture
