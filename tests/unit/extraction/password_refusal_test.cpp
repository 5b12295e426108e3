// A password prompt answered without a password after some entries were already
// extracted: the pass ends, and the run must not end as a success, since the remaining
// files are missing. A cancelled prompt keeps the code free for the user break.
#include "extraction_fixture.hpp"

#include "foundation/ui_operations.hpp"

using namespace fixture;

namespace {

Bytes PlainThenSecret() {
    Entry secret = archive_bytes::FileEntry("secret.txt", std::string(16, 'x'), 0x0004);
    return Archive(
        {File("plain.txt", "p"), archive_bytes::EntryBlock(secret), File("later.txt", "l")});
}

}  // namespace

TEST_F(ExtractionTest, EmptyPasswordAfterExtractedFilesIsAWarning) {
    Recorder().AddPassword("");
    EXPECT_EQ(1, Extract(PlainThenSecret()));
    EXPECT_EQ("p", DestRead("plain.txt"));
    EXPECT_FALSE(DestExists("secret.txt"));
    EXPECT_FALSE(DestExists("later.txt"));
    EXPECT_EQ(std::vector<std::string>{"Wrong password for secret.txt"}, Recorder().ErrorLines());
    EXPECT_EQ(0, uiState.cancelState);
}

TEST_F(ExtractionTest, CancelledPasswordAfterExtractedFilesLeavesTheCodeToTheBreak) {
    Recorder().AddPasswordCancel();
    EXPECT_EQ(0, Extract(PlainThenSecret()));  // start-up turns the cancel into 255
    EXPECT_EQ("p", DestRead("plain.txt"));
    EXPECT_FALSE(DestExists("later.txt"));
    EXPECT_NE(0, uiState.cancelState);
}
