// quzpack's archives read by the module: the header reader, the comment reader and the
// whole extraction, over stored, compressed, solid, encrypted, split and self-extracting
// archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "archive/archive_file.hpp"
#include "extraction/comments.hpp"
#include "unit/archive/archive_test_support.hpp"
#include "extraction/extractor.hpp"
#include "foundation/grow_array.hpp"
#include "packer_test_support.hpp"
#include "quzpack/sfx_builder.hpp"
#include "quzpack/time_encoding.hpp"
#include "quzpack/volume_names.hpp"

namespace {

using namespace packer_test;
namespace fs = std::filesystem;

// Adds extraction and tree comparison on top of ArchiveTest, whose dir is the scratch folder. Root
// gives that folder as a system path for the packer and filesystem calls.
class PackerRoundTripTest : public ArchiveTest {
protected:
    std::string Root() const { return ToSystemPath(dir.Path()); }

    // Extracts the archive (system path) into <root>/dest; the exit code.
    int ExtractTo(const std::string& archive) {
        // The module extracts into the working directory, so the directory is switched to dest for
        // the call and restored before the exit code is read.
        fs::create_directories(Root() + "/dest");
        fs::path old = fs::current_path();
        fs::current_path(Root() + "/dest");
        // StartExtraction takes the module's form of the path, hence ToModulePath.
        StartExtraction(ToModulePath(archive).c_str());
        fs::current_path(old);
        return ExitCodeNow();
    }

    // Every file and folder below a root, relative, with content ("<dir>" for folders).
    static std::map<std::string, std::string> Tree(const std::string& root) {
        // Keys are generic relative paths with forward slashes on every system, so packer input
        // and extracted output compare directly. Folders get the marker "<dir>" in place of
        // content.
        std::map<std::string, std::string> tree;
        for (auto it = fs::recursive_directory_iterator(FsPath(root));
             it != fs::recursive_directory_iterator(); ++it) {
            std::string relative = fs::relative(it->path(), FsPath(root)).generic_u8string();
            tree[relative] = it->is_directory() ? "<dir>" : ReadBytes(it->path().u8string());
        }
        return tree;
    }

    // Contents, names, modification times (to 100 ns) and the read-only bit agree.
    void ExpectSameTree(const std::string& original, const std::string& extracted) {
        std::map<std::string, std::string> a = Tree(original), b = Tree(extracted);
        // An ASSERT inside this helper returns only from the helper, not from the calling test.
        ASSERT_EQ(a.size(), b.size());
        for (const auto& [name, content] : a) {
            ASSERT_EQ(b.count(name), 1u) << name;
            // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing both whole file
            // contents.
            EXPECT_TRUE(b[name] == content) << name;
            const fs::path pa = FsPath(original + "/" + name), pb = FsPath(extracted + "/" + name);
            if (content != "<dir>") {
                using namespace std::chrono;
                // In whole 100 ns units (the file clock's epoch may lie after the times).
                const auto units = [](const fs::path& p) {
                    // floor, unlike duration_cast, rounds toward negative infinity, so a time
                    // before the file clock's epoch is counted the same way on both sides.
                    return floor<duration<int64_t, std::ratio<1, 10000000>>>(
                               fs::last_write_time(p).time_since_epoch())
                        .count();
                };
                EXPECT_EQ(units(pa), units(pb)) << name;
                // The read-only bit is compared as the presence of owner write permission.
                const auto writable = [](const fs::path& p) {
                    return (fs::status(p).permissions() & fs::perms::owner_write) !=
                           fs::perms::none;
                };
                EXPECT_EQ(writable(pa), writable(pb)) << name;
            }
        }
    }
};

TEST_F(PackerRoundTripTest, TheModuleReaderSeesWhatWasPacked) {
    std::string tree = MakeSampleTree(Root());
    PackOptions options = OptionsFor(Root() + "/out.quz");
    options.hasComment = true;
    // The comment bytes are UTF-8 text; CommentForm::Auto chooses the UTF-16 form for them, which
    // the assertion pins before packing.
    options.comment =
        MakeComment(Bytes{'T', 'i', 't', 'l', 'e', '=', 0xC3, 0xA9}, CommentForm::Auto, "x");
    ASSERT_TRUE(options.comment.utf16);
    Pack({tree}, options);

    ArchiveFile archive;
    // Reads the archive with the module's own header reader rather than extracting, then walks
    // every block header.
    ASSERT_TRUE(archive.OpenAndLocate(dir.Join("out.quz").c_str(), nullptr));
    EXPECT_TRUE(archive.hasComment);
    std::map<std::string, std::u16string> names;  // narrow -> wide
    int32_t n;
    // ReadBlockHeader returns a positive value while a block was read; SkipToNextBlock must follow
    // each one to move past its data.
    while ((n = archive.ReadBlockHeader()) > 0) {
        if (archive.currentType == BlockType::File) {
            // The CRC the reader computed over the header must equal the one the packer stored.
            EXPECT_EQ(archive.computedHeaderCrc, archive.fileHeader.headerCrc)
                << archive.fileHeader.name;
            names[archive.fileHeader.name] = Wide(archive.fileHeader.wideName);
            if (std::string(archive.fileHeader.name) == "tree\\hello.txt") {
                // The sub-second remainder counts 100 ns units, so 1234567 stands for 0.1234567 s.
                EXPECT_EQ(archive.fileHeader.modificationTime.remainder, 1234567);
                EXPECT_EQ(archive.fileHeader.totalUnpackedSize, 5u);
            }
            if (std::string(archive.fileHeader.name) == "tree\\empty folder")
                EXPECT_TRUE(archive.IsFolder());
        }
        archive.SkipToNextBlock();
    }
    EXPECT_FALSE(archive.brokenHeader);
    EXPECT_EQ(names.size(), 11u);
    // An ASCII name gets an empty wide form, leaving the reader only the narrow name.
    EXPECT_EQ(names["tree\\hello.txt"], u"");  // plain ASCII: no Unicode form
    bool cyrillic = false;
    // The Cyrillic entry is found by its wide form, since its narrow key is not checked.
    for (const auto& [narrow, wide] : names) cyrillic = cyrillic || wide == u"tree\\Привет.txt";
    EXPECT_TRUE(cyrillic);

    GrowArray<uint8_t> text;
    ASSERT_TRUE(LoadComment(archive, text, nullptr));
    // LoadComment returns the module's narrow encoding of the text rather than the UTF-16 that was
    // stored, so the expectation goes through ModuleNarrow.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&text[0]), text.count),
              ModuleNarrow("Title=é"));
    EXPECT_TRUE(ErrorLines().empty());
}

// --all-times: the module's header reader finds the creation and last-access times the
// system keeps (every system keeps an access time; Linux gives no creation time).
TEST_F(PackerRoundTripTest, AllTimesCarryCreationAndAccessTimes) {
    WriteBytes(Root() + "/a.txt", "a");
    for (bool allTimes : {false, true}) {
        // Again for each run: reading the file moves its access time.
        SetTime(Root() + "/a.txt", 1622541603, 123456700);  // odd second, sub-second part
        PathInfo info;
        std::string error;
        // The times are read back from the system, because the access time the packer stores is
        // whatever the system reports, not the one set.
        ASSERT_TRUE(packer_platform::QueryPath(Root() + "/a.txt", info, error)) << error;
        ASSERT_TRUE(info.accessed.present);
        PackOptions options = OptionsFor(Root() + "/t.quz");
        // Both runs write t.quz, so the second run must be allowed to overwrite it.
        options.volumes.overwrite = true;
        options.allTimes = allTimes;
        Pack({Root() + "/a.txt"}, options);
        ArchiveFile archive;
        ASSERT_TRUE(archive.OpenAndLocate(dir.Join("t.quz").c_str(), nullptr));
        ASSERT_GT(archive.ReadBlockHeader(), 0);
        ASSERT_EQ(archive.currentType, BlockType::File);
        EXPECT_EQ(archive.computedHeaderCrc, archive.fileHeader.headerCrc);
        EXPECT_EQ(archive.fileHeader.modificationTime.second, 3);
        EXPECT_EQ(archive.fileHeader.modificationTime.remainder, 1234567);
        const DateTime& accessed = archive.fileHeader.accessTime;
        if (!allTimes) {
            // Without allTimes neither extra time is stored.
            EXPECT_TRUE(accessed.IsEmpty());
            EXPECT_TRUE(archive.fileHeader.creationTime.IsEmpty());
            continue;
        }
        // The stored access time is compared field by field against the local time of the queried
        // one.
        const LocalTime want = LocalTimeOf(info.accessed.seconds, info.accessed.nanoseconds);
        EXPECT_EQ(accessed.year, want.year);
        EXPECT_EQ(accessed.day, want.day);
        EXPECT_EQ(accessed.hour, want.hour);
        EXPECT_EQ(accessed.second, want.second);
        EXPECT_EQ(static_cast<uint32_t>(accessed.remainder), want.remainder);
        // A creation time is stored exactly when the system reported one.
        EXPECT_EQ(archive.fileHeader.creationTime.IsEmpty(), !info.created.present);
    }
}

// One packing variant: level, solid, encryption with its header flag, and the Unicode name form.
// saltPerFile defaults to false, so only the variant that names it sets it.
struct Variant {
    const char* label;
    int level;
    bool solid;
    bool encrypt;
    bool encryptHeaders;
    UnicodeNameForm names;
    bool saltPerFile = false;
};

class PackerExtractionTest : public PackerRoundTripTest,
                             public ::testing::WithParamInterface<Variant> {};

TEST_P(PackerExtractionTest, TheTreeComesBackWhole) {
    const Variant& v = GetParam();
    std::string tree = MakeSampleTree(Root());
    PackOptions options = OptionsFor(Root() + "/out.quz");
    options.level = v.level;
    options.solid = v.solid;
    options.nameForm = v.names;
    if (v.encrypt) {
        // The packer takes the UTF-8 password and the module gets its own narrow form, so both
        // ends use the same password.
        options.password = "pässword";
        options.encryptHeaders = v.encryptHeaders;
        options.saltPerFile = v.saltPerFile;
        Recorder().AddPassword(ModuleNarrow("pässword"));
    }
    Pack({tree}, options);
    EXPECT_EQ(ExtractTo(Root() + "/out.quz"), 0) << Recorder().Dump();
    // The packer stored the names under the folder tree, so they arrive in dest/tree.
    ExpectSameTree(tree, Root() + "/dest/tree");
}

// The label becomes the test name's suffix, so a failure names its variant.
INSTANTIATE_TEST_SUITE_P(
    Variants, PackerExtractionTest,
    ::testing::Values(Variant{"stored", 0, false, false, false, UnicodeNameForm::Compact},
                      Variant{"utf8names", 0, false, false, false, UnicodeNameForm::Utf8},
                      Variant{"compressed", 3, false, false, false, UnicodeNameForm::Compact},
                      Variant{"solid", 5, true, false, false, UnicodeNameForm::Compact},
                      Variant{"encrypted", 0, false, true, false, UnicodeNameForm::Compact},
                      Variant{"encryptedSolid", 2, true, true, false, UnicodeNameForm::Compact},
                      Variant{"encryptedHeaders", 1, false, true, true, UnicodeNameForm::Compact},
                      Variant{"saltPerFile", 4, false, true, true, UnicodeNameForm::Utf8, true}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.label); });

TEST_F(PackerRoundTripTest, AWrongPasswordLeavesNoFileBehind) {
    WriteBytes(Root() + "/secret.txt", RandomBytes(5000, 9));
    PackOptions options = OptionsFor(Root() + "/enc.quz");
    options.password = "right";
    Pack({Root() + "/secret.txt"}, options);
    Recorder().AddPassword("wrong");
    // With the wrong password the extraction exits with 3 and leaves no partly written file.
    EXPECT_EQ(ExtractTo(Root() + "/enc.quz"), 3);
    EXPECT_FALSE(fs::exists(Root() + "/dest/secret.txt"));
}

TEST_F(PackerRoundTripTest, AFileSplitOverThreeVolumesArrivesWhole) {
    // Level 0 runs stored and unencrypted; level 3 runs compressed with a password.
    for (int level : {0, 3}) {
        SCOPED_TRACE(level);
        // dest is cleared on each pass so the second run cannot pass on files from the first.
        fs::remove_all(Root() + "/dest");
        const std::string content = RandomBytes(70000, 5);
        fs::create_directories(Root() + "/in" + std::to_string(level));
        const std::string input = Root() + "/in" + std::to_string(level);
        WriteBytes(input + "/data.bin", content);
        WriteBytes(input + "/after.txt", "after");
        PackOptions options =
            OptionsFor(FirstVolumeName(Root() + "/v" + std::to_string(level) + ".quz", false));
        options.level = level;
        options.volumes.split = true;
        // 70000 bytes in 30000-byte volumes need at least three volumes.
        options.volumes.volumeSize = 30000;
        if (level > 0) {
            options.password = "pw";
            Recorder().AddPassword("pw");
        }
        // Packing input/. takes the folder's contents, so data.bin and after.txt land directly in
        // dest.
        PackSummary summary = Pack({input + "/."}, options);
        ASSERT_GE(summary.volumes.size(), 3u);
        EXPECT_EQ(ExtractTo(summary.volumes[0]), 0) << Recorder().Dump();
        EXPECT_TRUE(ReadBytes(Root() + "/dest/data.bin") == content);
        EXPECT_EQ(ReadBytes(Root() + "/dest/after.txt"), "after");
        // The module must have moved on to the second volume, named by its part number.
        EXPECT_TRUE(Recorder().HasLine("Extracting from v" + std::to_string(level) + ".part2.quz"))
            << Recorder().Dump();
        ResetUi();
    }
}

TEST_F(PackerRoundTripTest, SelfExtractorsWithAndWithoutVolumes) {
    // A stand-in module: bytes that hold no archive signature.
    const std::string module = RandomBytes(100864, 11);
    WriteBytes(Root() + "/module", module);
    const std::string content = RandomBytes(50000, 12);
    WriteBytes(Root() + "/data.bin", content);

    // Each case gives whether to split, whether to use the old volume scheme, the self-extractor's
    // name, and the name its second volume must get.
    struct Case {
        const char* label;
        bool split;
        bool oldScheme;
        const char* output;
        const char* second;  // the name the second volume must get
    } cases[] = {
        {"single", false, false, "setup.exe", ""},
        {"new", true, false, "setup.part1.exe", "setup.part2.quz"},
        {"newWithoutNumber", true, false, "inst.exe", "inst.part2.quz"},
        {"old", true, true, "old.exe", "old.q00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(Root() + "/dest");
        const std::string base = Root() + "/" + c.label;
        PackOptions options =
            OptionsFor(c.split ? FirstVolumeName(base + ".quz", c.oldScheme) : base + ".quz");
        options.volumes.split = c.split;
        options.volumes.oldScheme = c.oldScheme;
        options.volumes.volumeSize = 20000;
        PackSummary summary = Pack({Root() + "/data.bin"}, options);

        SfxRequest request;
        request.module = Root() + "/module";
        // The builder starts from the first volume and returns one written path per volume of the
        // set.
        request.archive = summary.volumes[0];
        request.output = Root() + "/" + c.output;
        std::vector<std::string> written = BuildSelfExtractor(request);
        ASSERT_EQ(written.size(), summary.volumes.size());
        // Only the first volume takes the executable's name. "inst.exe" has no part number, yet
        // its second volume still becomes inst.part2.quz, and the old scheme gives old.q00.
        if (c.split) EXPECT_EQ(fs::path(written[1]).filename().string(), c.second);
        // The permissions equal themselves with owner_exec added, so the execute bit is set.
        EXPECT_TRUE(fs::status(written[0]).permissions() ==
                    (fs::status(written[0]).permissions() | fs::perms::owner_exec));

        ArchiveFile archive;
        ASSERT_TRUE(archive.OpenAndLocate(ToModulePath(written[0]).c_str(), nullptr));
        // The archive starts right after the module, at offset 100864.
        EXPECT_EQ(archive.sfxOffset, 100864u);
        // Closed before extraction so this reader no longer holds the file open.
        archive.Close();
        EXPECT_EQ(ExtractTo(written[0]), 0) << Recorder().Dump();
        EXPECT_TRUE(ReadBytes(Root() + "/dest/data.bin") == content);
        ResetUi();
    }
}

}  // namespace
