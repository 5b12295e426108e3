// A file whose data was passed over (not extracted) continues in a next volume that
// holds no continuation of it: the loop goes on with the next volume's own blocks and
// never handles the passed-over file a second time.
#include "extraction_fixture.hpp"

#include "foundation/ui_operations.hpp"

using namespace fixture;

namespace {

const uint16_t kNewNumbering = 0x0010;
const uint16_t kContinuesInNext = 0x0002;

// A first volume that ends after a file continuing in the next one, without an end
// block (the loop reaches the end of the block chain).
Bytes FirstVolumeWithoutEnd(const std::string& name, const std::string& part) {
    Bytes out = archive_bytes::Signature();
    archive_bytes::PutBytes(out, archive_bytes::Build(archive_bytes::MainBlock(kNewNumbering)));
    archive_bytes::PutBytes(out, archive_bytes::Build(File(name, part, kContinuesInNext)));
    return out;
}

}  // namespace

TEST_F(ExtractionTest, APassedOverFileWithoutContinuationIsNotHandledTwice) {
    // The user keeps the existing old.bin; the next volume starts with another file.
    ASSERT_TRUE(DestWrite("old.bin", "keep"));
    Recorder().AddReplace(kReplaceNo);
    Recorder().AddReplace(kReplaceYes);  // a second question must never come
    Bytes v2 = Archive({File("two.txt", "second volume")}, kNewNumbering);
    ASSERT_TRUE(dir.WriteFile("in\\setup.part2.quz", std::string(v2.begin(), v2.end())));

    Extract(FirstVolumeWithoutEnd("old.bin", std::string(40, 'x')));

    int replacePrompts = 0;
    for (const std::string& prompt : Recorder().prompts) {
        if (prompt.rfind("replace", 0) == 0) ++replacePrompts;
    }
    EXPECT_EQ(1, replacePrompts) << Recorder().Dump();
    EXPECT_EQ("keep", DestRead("old.bin"));
    EXPECT_EQ("second volume", DestRead("two.txt"));
    EXPECT_TRUE(Recorder().HasLine("Extracting from setup.part2.quz")) << Recorder().Dump();
}

TEST_F(ExtractionTest, AnUnknownMethodPartWithoutContinuationIsReportedOnce) {
    archive_bytes::Entry odd =
        archive_bytes::FileEntry("odd.bin", std::string(40, 'x'), kContinuesInNext);
    odd.unpackVersion = 20;
    odd.method = 0x33;
    Bytes v1 = archive_bytes::Signature();
    archive_bytes::PutBytes(v1, archive_bytes::Build(archive_bytes::MainBlock(kNewNumbering)));
    archive_bytes::PutBytes(v1, archive_bytes::Build(archive_bytes::EntryBlock(odd)));
    Bytes v2 = Archive({File("two.txt", "second volume")}, kNewNumbering);
    ASSERT_TRUE(dir.WriteFile("in\\setup.part2.quz", std::string(v2.begin(), v2.end())));

    Extract(v1);

    int unknown = 0;
    for (const std::string& line : Recorder().ErrorLines()) {
        if (line.find("Unknown method in odd.bin") != std::string::npos) ++unknown;
    }
    EXPECT_EQ(1, unknown) << Recorder().Dump();
    EXPECT_EQ("second volume", DestRead("two.txt"));
}
