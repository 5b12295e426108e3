// A test and a listing of the archive: both go through the same loop as an extraction
// (volumes, passwords, damage) and write nothing.
#include "extraction_fixture.hpp"

#include "extraction/entry_listing.hpp"
#include "extraction/extractor.hpp"
#include "foundation/error_reporter.hpp"

using namespace fixture;

namespace {

// Writes the value little-endian into body bytes 9 to 12, so 0x12345678 becomes 78 56 34 12 while
// the data stay as they were and no longer match.
Block WithCrc(Block block, uint32_t crc) {
    // dataCrc lives at offset 16 of the header, i.e. 9 bytes into the body.
    for (int i = 0; i < 4; ++i) block.body[9 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return block;
}

class ExtractionModes : public ExtractionTest {
protected:
    // Works like Extract, except that List mode goes through StartListing and the other modes pass
    // the mode on to StartExtraction.
    int Run(const Bytes& archive, ExtractionMode mode) {
        std::string bytes(archive.begin(), archive.end());
        EXPECT_TRUE(dir.WriteFile("in\\setup.sfx", bytes));
        if (mode == ExtractionMode::List)
            StartListing(dir.Join("in\\setup.sfx").c_str());
        else
            StartExtraction(dir.Join("in\\setup.sfx").c_str(), mode);
        return errorReporter.exitCode;
    }
};

}  // namespace

TEST_F(ExtractionModes, TestAndListWriteNothingAndCountTheEntries) {
    struct Case {
        ExtractionMode mode;
        std::vector<Block> blocks;
        int exitCode;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {ExtractionMode::Test,
         {Folder("docs"), File("docs\\a.txt", "alpha"), File("b.txt", "")},
         0,
         {}},
        {ExtractionMode::Test,
         {Folder("docs"), WithCrc(File("docs\\a.txt", "alpha"), 0x12345678), File("b.txt", "")},
         3,
         {"CRC failed in docs\\a.txt"}},
        // A listing reads no data, so damaged data goes unnoticed.
        {ExtractionMode::List,
         {Folder("docs"), WithCrc(File("docs\\a.txt", "alpha"), 0x12345678), File("b.txt", "")},
         0,
         {}},
    };
    // Only the recorder is reset per case; no mode writes, so Everything still sees only the
    // destination chain.
    for (const Case& c : cases) {
        Recorder().Reset();
        EXPECT_EQ(c.exitCode, Run(Archive(c.blocks), c.mode));
        EXPECT_EQ(c.errors, Recorder().ErrorLines());
        EXPECT_EQ((std::vector<std::string>{"a", "a/b", "a/b/dest"}), Everything())
            << Recorder().Dump();
        // The totals come from the entries in every mode, damaged or only listed alike: two files
        // (docs\a.txt, b.txt), one folder (docs) and 5 bytes, the length of "alpha" plus the empty
        // b.txt.
        EXPECT_EQ(2u, g_extractionTotals.files);
        EXPECT_EQ(1u, g_extractionTotals.folders);
        EXPECT_EQ(5u, g_extractionTotals.bytes);
    }
}

TEST_F(ExtractionModes, AListingLineCarriesSizesTimeAttributesMethodAndName) {
    Block readOnly = File("notes.txt", "0123456789");
    EXPECT_EQ(0, Run(Archive({Folder("docs"), readOnly}), ExtractionMode::List));
    std::vector<std::string> lines = Recorder().NormalLines();
    // The four normal lines are a header naming the columns, the folder, the file and a summary.
    ASSERT_EQ(4u, lines.size()) << Recorder().Dump();
    EXPECT_NE(std::string::npos, lines[0].find("Name"));
    EXPECT_NE(std::string::npos, lines[1].find(" D.... ")) << lines[1];
    EXPECT_EQ(std::string::npos, lines[1].find("stored")) << lines[1];  // folders have no method
    // Both size columns read 10, the length of the stored content.
    EXPECT_NE(std::string::npos, lines[2].find("          10           10  ")) << lines[2];
    EXPECT_NE(std::string::npos, lines[2].find(" stored    notes.txt")) << lines[2];
    EXPECT_NE(std::string::npos, lines[3].find("1 files, 1 folders")) << lines[3];
}

TEST_F(ExtractionModes, AnEmptyArchiveListsWithoutAWarningButTestsWithOne) {
    // An empty archive gives no listing lines at all, not even a header, while the test run of the
    // same archive ends with exit code 1.
    EXPECT_EQ(0, Run(Archive({}), ExtractionMode::List));
    EXPECT_TRUE(Recorder().NormalLines().empty());
    EXPECT_EQ(1, Run(Archive({}), ExtractionMode::Test));
}
