// A volume label has no data of its own; a damaged or hostile label that claims some
// must not make the loop read block headers out of that data.
#include "extraction_fixture.hpp"

using namespace fixture;

TEST_F(ExtractionTest, VolumeLabelWithDataDoesNotDerailTheBlockChain) {
    // The label's data is a complete file block: read as a header it would be extracted.
    Bytes hidden = archive_bytes::Build(File("hidden.txt", "from inside the label"));
    Entry label = archive_bytes::FileEntry("DISK1", std::string(hidden.begin(), hidden.end()));
    label.attributes = 0x08;
    EXPECT_EQ(0, Extract(Archive({archive_bytes::EntryBlock(label), File("f.txt", "f")})));
    EXPECT_FALSE(DestExists("hidden.txt"));
    EXPECT_FALSE(DestExists("DISK1"));
    EXPECT_EQ("f", DestRead("f.txt"));
    EXPECT_EQ((std::vector<std::string>{"a", "a/b", "a/b/dest", "a/b/dest/f.txt"}), Everything());
}
