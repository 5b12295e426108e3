// Archives written by the packer (compressed, solid, encrypted, split into volumes) and
// extracted by the module's loop.
#include <filesystem>
#include <fstream>
#include <set>

#include "extraction/extractor.hpp"
#include "extraction/settings.hpp"
#include "extraction_fixture.hpp"
#include "foundation/error_reporter.hpp"
#include "quzpack/archive_writer.hpp"
#include "quzpack/input_scanner.hpp"

namespace fs = std::filesystem;

namespace {

std::string Sample(size_t size, uint32_t seed) {
    // Text-like data with repeats, so that the LZ coder finds matches.
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "epsilon ", "zeta "};
    std::string out;
    uint32_t x = seed;
    while (out.size() < size) {
        // One step of a linear congruential generator, so a seed always yields the same text; bits
        // 16 and up pick the word.
        x = x * 1664525 + 1013904223;
        out += words[(x >> 16) % 6];
        // When the low byte is 7, the top byte is added as a raw character, mixing in bytes from
        // outside the word list.
        if ((x & 0xFF) == 7) out += static_cast<char>(x >> 24);
    }
    // Cuts the last word so the sample has exactly size bytes.
    out.resize(size);
    return out;
}

class PackerRoundTrip : public ExtractionTest {
protected:
    void SetUp() override {
        // The base SetUp runs first: it resets the shared state, makes in and the destination and
        // changes the current folder.
        ExtractionTest::SetUp();
        ASSERT_TRUE(dir.MakeFolder("src\\sub"));
        // The 300000-byte file spans several volumes in the split tests, and the empty file checks
        // a zero-length entry.
        files = {{"one.txt", Sample(1000, 1)},
                 {"sub\\two.txt", Sample(300000, 2)},
                 {"sub\\three.bin", Sample(70000, 3)},
                 {"empty.txt", ""}};
        for (const auto& [name, content] : files)
            ASSERT_TRUE(dir.WriteFile("src\\" + name, content));
    }

    // Packs src\. into in\NAME and returns the module-form path of the archive.
    std::string Pack(PackOptions options, const std::string& name = "setup.quz") {
        std::string archive = dir.Join("in\\" + name);
        // The writer takes a system path, while Pack returns the backslash form that
        // StartExtraction takes.
        options.volumes.firstName = ToSystemPath(archive);
        // overwrite lets a second Pack in the same test replace the archive, as
        // EncryptedFilesAskOnce does.
        options.volumes.overwrite = true;
        // Scanning src/. stores names relative to src, the same names that files and
        // ExpectAllFiles use.
        ScanResult scan = ScanInputs({ToSystemPath(dir.Join("src")) + "/."}, {});
        WriteArchive(scan, options);
        return archive;
    }

    int ExtractPacked(const std::string& archive) {
        // Extracts the packed file in place, unlike Extract, which first writes the bytes as
        // in\setup.sfx.
        StartExtraction(archive.c_str());
        return errorReporter.exitCode;
    }

    void ExpectAllFiles() {
        for (const auto& [name, content] : files) EXPECT_EQ(content, DestRead(name)) << name;
    }

    std::vector<std::pair<std::string, std::string>> files;
};

size_t CountPrompts(const std::string& prefix) {
    size_t n = 0;
    // rfind at position 0 is a prefix test, and the bool adds 0 or 1.
    for (const std::string& p : Recorder().prompts) n += p.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace

TEST_F(PackerRoundTrip, CompressedFiles) {
    PackOptions options;
    options.level = 3;
    EXPECT_EQ(0, ExtractPacked(Pack(options))) << Recorder().Dump();
    ExpectAllFiles();
}

TEST_F(PackerRoundTrip, SolidCompressedFiles) {
    PackOptions options;
    options.level = 5;
    options.solid = true;
    EXPECT_EQ(0, ExtractPacked(Pack(options))) << Recorder().Dump();
    ExpectAllFiles();
}

TEST_F(PackerRoundTrip, EncryptedFilesAskOnce) {
    for (int level : {0, 3}) {
        // The recorder is reset each round so the password prompts are counted per archive: one
        // question must cover all four files.
        Recorder().Reset();
        sfxSettings.overwriteAll = true;  // the second round finds the first round's files
        PackOptions options;
        options.level = level;
        options.password = "secret";
        Recorder().AddPassword("secret");
        EXPECT_EQ(0, ExtractPacked(Pack(options))) << Recorder().Dump();
        ExpectAllFiles();
        EXPECT_EQ(1u, CountPrompts("password")) << level;
    }
}

TEST_F(PackerRoundTrip, SolidEncryptedArchive) {
    PackOptions options;
    options.level = 2;
    options.solid = true;
    options.password = "pass phrase";
    Recorder().AddPassword("pass phrase");
    EXPECT_EQ(0, ExtractPacked(Pack(options))) << Recorder().Dump();
    ExpectAllFiles();
}

TEST_F(PackerRoundTrip, EncryptedHeaders) {
    PackOptions options;
    options.level = 1;
    options.password = "hidden";
    options.encryptHeaders = true;
    Recorder().AddPassword("hidden");
    EXPECT_EQ(0, ExtractPacked(Pack(options))) << Recorder().Dump();
    ExpectAllFiles();
}

TEST_F(PackerRoundTrip, WrongPasswordLeavesNoDamagedFiles) {
    PackOptions options;
    options.level = 0;
    options.password = "secret";
    Recorder().AddPassword("not the secret");
    // A wrong password gives exit code 3, the same as a CRC failure, and the non-empty files are
    // removed.
    EXPECT_EQ(3, ExtractPacked(Pack(options)));
    for (const auto& entry : files) {
        if (entry.second.empty()) continue;  // an empty file has nothing to decrypt
        EXPECT_FALSE(DestExists(entry.first)) << entry.first;
    }
    EXPECT_TRUE(Recorder().HasLine("CRC failed in the encrypted file one.txt (wrong password ?)"));
}

TEST_F(PackerRoundTrip, FilesSplitAcrossVolumesArriveWhole) {
    PackOptions options;
    options.level = 0;
    options.volumes.split = true;
    // With stored data and 60000-byte volumes, the 300000-byte file alone needs at least five
    // volumes, so the log shows the move to part2.
    options.volumes.volumeSize = 60000;
    std::string first = Pack(options, "setup.part1.quz");
    EXPECT_EQ(0, ExtractPacked(first)) << Recorder().Dump();
    ExpectAllFiles();
    EXPECT_TRUE(Recorder().HasLine("Extracting from setup.part2.quz"));
}

TEST_F(PackerRoundTrip, MissingVolumeEndsThePassAndKeepsEarlierFiles) {
    PackOptions options;
    options.level = 0;
    options.volumes.split = true;
    options.volumes.volumeSize = 60000;
    std::string first = Pack(options, "setup.part1.quz");
    // Deleting part3 breaks the chain, and the queued answer gives up when the next volume is
    // asked for.
    fs::remove(ToSystemPath(dir.Join("in\\setup.part3.quz")));
    Recorder().AddNextVolumeGiveUp();
    // The volume goes missing inside a file: that file is incomplete, fails its check
    // and is deleted; the files before it stay.
    EXPECT_EQ(3, ExtractPacked(first)) << Recorder().Dump();
    EXPECT_TRUE(Recorder().HasLine("The required volume is absent"));
    // The first entry of files must arrive whole, while sub\two.txt must be gone.
    EXPECT_EQ(files[0].second, DestRead(files[0].first));
    EXPECT_FALSE(DestExists("sub\\two.txt"));
}
