// quzpack's archives read back by its own lister, and the failures that must leave
// nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "packer_test_support.hpp"
#include "quzpack/archive_lister.hpp"
#include "foundation/crc32.hpp"
#include "quzpack/header_builder.hpp"
#include "quzpack/pack_error.hpp"
#include "quzpack/time_encoding.hpp"
#include "quzpack/volume_names.hpp"

namespace {

using namespace packer_test;

// Gives each test a fresh temporary folder; Root returns its path in system form.
class PackerListingTest : public ::testing::Test {
protected:
    std::string Root() const { return ToSystemPath(dir.Path()); }
    // Lists the folder's entries sorted by name, leaving out those starting with '.', so a
    // snapshot taken before a failure can be compared with one taken after regardless of directory
    // order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(FsPath(Root()))) {
            const std::string name = item.path().filename().u8string();
            if (name[0] != '.') names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir dir;
};

TEST_F(PackerListingTest, ListingShowsWhatWasPacked) {
    std::string tree = MakeSampleTree(Root());
    std::string archive = Root() + "/out.quz";
    PackSummary summary = Pack({tree}, OptionsFor(archive));
    EXPECT_EQ(summary.files, 7u);
    EXPECT_EQ(summary.folders, 4u);

    ArchiveListing listing = ReadArchiveListing(archive, nullptr);
    EXPECT_TRUE(listing.problems.empty());
    EXPECT_TRUE(listing.endFound);
    EXPECT_FALSE(listing.continuesInNext);
    std::map<std::string, ListedEntry> byName;
    for (const ListedEntry& e : listing.entries) {
        EXPECT_FALSE(e.headerCheckFailed) << e.name;
        byName[e.name] = e;
    }
    // The 7 files plus 4 folders make 11 names. Keying by name also catches duplicates, since a
    // repeated name would leave fewer than 11 keys.
    ASSERT_EQ(byName.size(), 11u);
    // Names are relative to the packed folder's parent and use backslash separators.
    EXPECT_EQ(byName["tree\\sub\\big.bin"].size, 100000u);
    // A packed size equal to the size goes with the stored method: the data is copied without
    // compression.
    EXPECT_EQ(byName["tree\\sub\\big.bin"].packed, 100000u);
    EXPECT_EQ(byName["tree\\sub\\big.bin"].method, kMethodStored);
    EXPECT_EQ(byName["tree\\sub\\big.bin"].hostSystem, HostSystem::Win32);
    EXPECT_TRUE(byName["tree\\empty folder"].folder);
    EXPECT_EQ(byName["tree\\empty folder"].attributes, kAttrFolder);
    EXPECT_EQ(byName["tree\\readonly.txt"].attributes, kAttrArchive | kAttrReadOnly);
    EXPECT_EQ(byName["tree\\hello.txt"].attributes, kAttrArchive);
    // This is the same CRC-32 of "hello" that the header tests use.
    EXPECT_EQ(byName["tree\\hello.txt"].dataCrc, 0x3610A686u);
    EXPECT_EQ(byName.count("tree\\Привет.txt"), 1u);
    EXPECT_EQ(byName.count("tree\\日本語.txt"), 1u);
    EXPECT_EQ(byName.count("tree\\😀.txt"), 1u);

    // The nanosecond part 123456700 in 100-ns units gives the remainder 1234567, and 1700000001 is
    // an odd second, which DOS time alone would lose.
    LocalTime expected = LocalTimeOf(1700000001, 123456700);
    LocalTime stored = byName["tree\\hello.txt"].time;
    EXPECT_EQ(stored.second, expected.second);
    EXPECT_EQ(stored.minute, expected.minute);
    EXPECT_EQ(stored.remainder, 1234567u);

    // Folders follow their contents.
    auto position = [&](const std::string& name) {
        for (size_t i = 0; i < listing.entries.size(); ++i)
            if (listing.entries[i].name == name) return i;
        return listing.entries.size();
    };
    EXPECT_LT(position("tree\\sub\\deeper\\zero"), position("tree\\sub\\deeper"));
    EXPECT_LT(position("tree\\sub"), position("tree"));
}

TEST_F(PackerListingTest, ContentsOnlyWithDotAndTheCommentBlock) {
    std::string tree = MakeSampleTree(Root());
    PackOptions options = OptionsFor(Root() + "/c.quz");
    options.hasComment = true;
    options.comment =
        MakeComment(Bytes{'S', 'i', 'l', 'e', 'n', 't', '=', '1'}, CommentForm::Auto, "x");
    // A trailing "/." packs the contents of sub without the "sub" prefix on their names.
    Pack({tree + "/sub/."}, options);
    ArchiveListing listing = ReadArchiveListing(Root() + "/c.quz", nullptr);
    ASSERT_TRUE(listing.hasComment);
    EXPECT_EQ(std::string(listing.comment.begin(), listing.comment.end()), "Silent=1");
    // Auto chose the narrow form for this ASCII text.
    EXPECT_FALSE(listing.commentUtf16);
    ASSERT_FALSE(listing.entries.empty());
    EXPECT_TRUE(listing.entries[0].service);  // the comment leads, right after the main header
    std::vector<std::string> names;
    for (const ListedEntry& e : listing.entries)
        if (!e.service) names.push_back(e.name);
    // The folder deeper comes after its file, and the comment's service entry is left out.
    EXPECT_EQ(names, (std::vector<std::string>{"big.bin", "deeper\\zero", "deeper"}));
}

TEST_F(PackerListingTest, VolumesStayWithinTheirSizeAndChainTheirParts) {
    // 70000 bytes at 30000 bytes per volume, headers included, need three volumes.
    const std::string content = RandomBytes(70000, 3);
    WriteBytes(Root() + "/data.bin", content);
    WriteBytes(Root() + "/after.txt", "after");
    PackOptions options = OptionsFor(FirstVolumeName(Root() + "/v.quz", false));
    options.volumes.split = true;
    options.volumes.volumeSize = 30000;
    PackSummary summary = Pack({Root() + "/data.bin", Root() + "/after.txt"}, options);
    ASSERT_EQ(summary.volumes.size(), 3u);
    // Volume names start at part1 for the first volume, while the listed volume numbers count from
    // 0.
    EXPECT_EQ(summary.volumes[1], Root() + "/v.part2.quz");

    std::string joined;
    for (size_t v = 0; v < summary.volumes.size(); ++v) {
        const std::string bytes = ReadBytes(summary.volumes[v]);
        EXPECT_LE(bytes.size(), 30000u);
        ArchiveListing listing = ReadArchiveListing(summary.volumes[v], nullptr);
        EXPECT_TRUE(listing.problems.empty());
        EXPECT_EQ(listing.volumeNumber, static_cast<int>(v));
        EXPECT_EQ(listing.continuesInNext, v + 1 < summary.volumes.size());
        EXPECT_EQ((listing.mainFlags & MainFlag::NewNumbering) != 0, true);
        const ListedEntry& part = listing.entries[0];
        EXPECT_EQ(part.name, "data.bin");
        EXPECT_EQ(part.size, 70000u);
        EXPECT_EQ((part.flags & EntryFlag::ContinuedFromPrevious) != 0, v > 0);
        EXPECT_EQ((part.flags & EntryFlag::ContinuesInNext) != 0, v + 1 < summary.volumes.size());
        // Each volume's piece of data.bin is cut out at its dataOffset for its packed length, and
        // joining the pieces in order must give back the original file.
        const std::string data =
            bytes.substr(static_cast<size_t>(part.dataOffset), static_cast<size_t>(part.packed));
        // Crc32 with the initial value 0xFFFFFFFF and a final inversion gives standard CRC-32.
        const uint32_t crc = ~Crc32(0xFFFFFFFFu, data.data(), static_cast<uint32_t>(data.size()));
        if (part.flags & EntryFlag::ContinuesInNext)
            EXPECT_EQ(part.dataCrc, crc);  // packed CRC of the part
        joined += data;
    }
    EXPECT_TRUE(joined == content);
    ArchiveListing last = ReadArchiveListing(summary.volumes.back(), nullptr);
    // The last part carries the CRC of the whole file rather than of its own part.
    EXPECT_EQ(last.entries[0].dataCrc, ~Crc32(0xFFFFFFFFu, content.data(), 70000));
    // after.txt fits in the last volume, behind the final part of data.bin.
    EXPECT_EQ(last.entries.back().name, "after.txt");
}

TEST_F(PackerListingTest, OldSchemeVolumeNames) {
    WriteBytes(Root() + "/data.bin", RandomBytes(5000, 4));
    PackOptions options = OptionsFor(Root() + "/old.quz");
    options.volumes.split = true;
    options.volumes.oldScheme = true;
    // 5000 bytes at 2000 bytes per volume gives three volumes. The old scheme keeps .quz for the
    // first volume and names the rest .q00 and .q01.
    options.volumes.volumeSize = 2000;
    PackSummary summary = Pack({Root() + "/data.bin"}, options);
    ASSERT_EQ(summary.volumes.size(), 3u);
    EXPECT_EQ(summary.volumes[1], Root() + "/old.q00");
    EXPECT_EQ(summary.volumes[2], Root() + "/old.q01");
    ArchiveListing first = ReadArchiveListing(summary.volumes[0], nullptr);
    EXPECT_EQ(first.mainFlags & MainFlag::NewNumbering, 0);
}

TEST_F(PackerListingTest, FailuresLeaveNothingBehind) {
    WriteBytes(Root() + "/a.txt", "a");
    MakeFolder(Root() + "/d");
    WriteBytes(Root() + "/d/what?.txt", "?");
    // Takes a snapshot of the folder before any failing pack.
    const std::vector<std::string> before = Names();

    // Each case must throw PackError with its text in the message: a missing input, a name
    // containing '?', and two inputs that reduce to the same archive name a.txt.
    struct Case {
        std::vector<std::string> inputs;
        std::string archive;
        const char* message;
    } cases[] = {
        {{Root() + "/missing"}, Root() + "/x.quz", "cannot read"},
        {{Root() + "/d"}, Root() + "/x.quz", "what?.txt"},
        {{Root() + "/a.txt", Root() + "/d/../a.txt"}, Root() + "/x.quz", "same name"},
    };
    for (const Case& c : cases) {
        // Windows has no file named what?.txt to refuse.
        if (std::string(c.message) == "what?.txt" &&
            !std::filesystem::exists(FsPath(Root() + "/d/what?.txt")))
            continue;
        try {
            Pack(c.inputs, OptionsFor(c.archive));
            // Reaching this line means Pack returned without throwing.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const PackError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // A failed pack must leave no archive or partial file behind, so the folder must match the
        // snapshot.
        EXPECT_EQ(Names(), before);
    }
}

TEST_F(PackerListingTest, AnExistingArchiveIsReplacedOnlyWhenAllowed) {
    WriteBytes(Root() + "/a.txt", "a");
    WriteBytes(Root() + "/out.quz", "old");
    // Without overwrite the existing file is refused and keeps its content "old".
    EXPECT_THROW(Pack({Root() + "/a.txt"}, OptionsFor(Root() + "/out.quz")), PackError);
    EXPECT_EQ(ReadBytes(Root() + "/out.quz"), "old");
    PackOptions options = OptionsFor(Root() + "/out.quz");
    options.volumes.overwrite = true;
    Pack({Root() + "/a.txt"}, options);
    // With overwrite the file is replaced by an archive holding only a.txt.
    EXPECT_EQ(ReadArchiveListing(Root() + "/out.quz", nullptr).entries.size(), 1u);
}

TEST_F(PackerListingTest, TheArchiveNeverOverwritesAnInput) {
    WriteBytes(Root() + "/a.txt", "a");
    PackOptions options = OptionsFor(Root() + "/a.txt");
    options.volumes.overwrite = true;
    std::set<FileIdentity> skip;
    ScanResult scan = ScanInputs({Root() + "/a.txt"}, skip);
    // Even with overwrite allowed, an archive path equal to an input is refused, and the input
    // keeps its content.
    EXPECT_THROW(WriteArchive(scan, options), PackError);
    EXPECT_EQ(ReadBytes(Root() + "/a.txt"), "a");
}

TEST_F(PackerListingTest, TheArchiveBeingReplacedIsNotPackedIntoItself) {
    MakeFolder(Root() + "/d");
    WriteBytes(Root() + "/d/a.txt", "a");
    WriteBytes(Root() + "/d/out.quz", "old archive");
    FileIdentity id;
    ASSERT_TRUE(IdentityOf(Root() + "/d/out.quz", id));
    // The skip set names d/out.quz by file identity, so the scan drops it but still lists d's
    // other file, with the folder after it.
    ScanResult scan = ScanInputs({Root() + "/d"}, {id});
    std::vector<std::u16string> names;
    for (const InputEntry& e : scan.entries) names.push_back(e.archiveName);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"d\\a.txt", u"d"}));
}

TEST_F(PackerListingTest, DamagedArchivesAreReportedNotOverread) {
    std::string tree = MakeSampleTree(Root());
    PackOptions options = OptionsFor(Root() + "/good.quz");
    options.hasComment = true;
    options.comment = MakeComment(Bytes{'a', 'b'}, CommentForm::Auto, "x");
    Pack({tree}, options);
    const std::string good = ReadBytes(Root() + "/good.quz");
    // The fixed seed 17 makes the 300 rounds the same on every run.
    std::mt19937 rng(17);
    int refused = 0;
    int reported = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bad = good;
        if (round % 2 == 0) {
            // rng() % size keeps between 0 and size - 1 bytes, so every even round really cuts the
            // file.
            bad.resize(rng() % good.size());
        } else {
            for (int flips = 0; flips < 4; ++flips)
                bad[rng() % (bad.size() - 7) + 7] = static_cast<char>(rng());
        }
        WriteBytes(Root() + "/bad.quz", bad);
        const std::string what = "round " + std::to_string(round);
        ArchiveListing listing;
        try {
            listing = ReadArchiveListing(Root() + "/bad.quz", nullptr);
        } catch (const PackError&) {
            ++refused;  // no archive left to list: refused with a reason
            continue;
        }
        // Nothing listed points past the end of the file it was read from.
        for (const ListedEntry& entry : listing.entries)
            EXPECT_LE(entry.dataOffset, bad.size()) << what << " " << entry.name;
        // A cut archive never looks whole: its end block is missing, or the cut is reported.
        if (bad.size() < good.size()) {
            EXPECT_TRUE(!listing.endFound || !listing.problems.empty()) << what;
        }
        const bool damageSeen =
            !listing.problems.empty() || !listing.endFound ||
            std::any_of(listing.entries.begin(), listing.entries.end(),
                        [](const ListedEntry& e) { return e.headerCheckFailed; });
        if (damageSeen) ++reported;
    }
    // Flipped bytes inside file data are not the lister's to see; every cut archive is.
    EXPECT_GE(refused + reported, 150);
}

}  // namespace
