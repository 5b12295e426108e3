// What the extraction loop makes of an archive: which entries land on disk, which
// lines are logged and which exit code stands at the end.
#include "extraction_fixture.hpp"

#include "foundation/ui_operations.hpp"

#include <sys/stat.h>

using namespace fixture;
using archive_bytes::Put32;

namespace {

Block WithCrc(Block block, uint32_t crc) {
    // dataCrc lives at offset 16 of the header, i.e. 9 bytes into the body.
    for (int i = 0; i < 4; ++i) block.body[9 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return block;
}

// A bare block of the given type with an empty body, for block kinds that carry no entry.
Block Other(uint8_t type) {
    Block block;
    block.type = type;
    return block;
}

// A service entry with the given name and no data.
Block Service(const std::string& name) {
    return archive_bytes::EntryBlock(archive_bytes::ServiceEntry(name, {}));
}

// A file entry whose unpackVersion and method are overridden; its content gives the entry data
// that the loop has to pass over.
Block WithMethod(const std::string& name, uint8_t version, uint8_t method, uint16_t flags = 0) {
    Entry e = archive_bytes::FileEntry(name, "packed bytes of an old method", flags);
    e.unpackVersion = version;
    e.method = method;
    return archive_bytes::EntryBlock(e);
}

}  // namespace

// Exit code 0 with a folder, a file inside it and a zero-length file, which must still be created.
TEST_F(ExtractionTest, StoredFilesAndFoldersAreExtracted) {
    EXPECT_EQ(0,
              Extract(Archive({Folder("docs"), File("docs\\a.txt", "alpha"), File("b.txt", "")})));
    EXPECT_TRUE(dir.IsFolder(Dest("docs")));
    EXPECT_EQ("alpha", DestRead("docs\\a.txt"));
    EXPECT_TRUE(DestExists("b.txt"));
    EXPECT_TRUE(Recorder().HasLine("Extracting docs\\a.txt"));
    EXPECT_TRUE(Recorder().ErrorLines().empty());
}

// Exit code 3 marks the CRC failure; the damaged file is removed and the loop goes on to good.txt.
TEST_F(ExtractionTest, CrcMismatchDeletesTheFileAndLaterFilesStillExtract) {
    EXPECT_EQ(3, Extract(Archive(
                     {WithCrc(File("bad.txt", "damaged"), 0x12345678), File("good.txt", "fine")})));
    EXPECT_FALSE(DestExists("bad.txt"));
    EXPECT_EQ("fine", DestRead("good.txt"));
    EXPECT_EQ(std::vector<std::string>{"CRC failed in bad.txt"}, Recorder().ErrorLines());
}

// An archive with no entries ends with exit code 1 yet logs no error line.
TEST_F(ExtractionTest, ArchiveWithoutEntriesWarnsSilently) {
    EXPECT_EQ(1, Extract(Archive({})));
    EXPECT_TRUE(Recorder().ErrorLines().empty());
}

// 5000 'M' bytes hold no archive, so the exit code is 1 and nothing appears below the destination.
TEST_F(ExtractionTest, ModuleWithoutArchiveWarns) {
    std::string noArchive(5000, 'M');
    Bytes bytes(noArchive.begin(), noArchive.end());
    EXPECT_EQ(1, Extract(bytes));
    EXPECT_EQ((std::vector<std::string>{"a", "a/b", "a/b/dest"}), Everything());
}

TEST_F(ExtractionTest, ReservedNamesAreNotExtracted) {
    // Names beginning with __quz_ are held back also in upper case and inside a folder, while
    // kept.txt still extracts.
    EXPECT_EQ(0, Extract(Archive({File("__quz_marker", "x"), File("sub\\__QUZ_other", "y"),
                                  File("kept.txt", "z")})));
    EXPECT_FALSE(DestExists("__quz_marker"));
    EXPECT_FALSE(DestExists("sub\\__QUZ_other"));
    EXPECT_EQ("z", DestRead("kept.txt"));
    // Passed over without a progress line in a non-solid archive.
    EXPECT_FALSE(Recorder().HasLine("Skipping __quz_marker"));
    EXPECT_FALSE(Recorder().HasLine("Extracting __quz_marker"));
}

TEST_F(ExtractionTest, ReservedNamesInSolidArchiveAreDecodedWithSkippingLine) {
    // Main flags 0x0008 give the solid case of the test name: the reserved entry is still decoded,
    // because later data in a solid stream build on it, so a Skipping line shows.
    EXPECT_EQ(0, Extract(Archive({File("__quz_marker", "x"), File("kept.txt", "z")}, 0x0008)));
    EXPECT_FALSE(DestExists("__quz_marker"));
    EXPECT_EQ("z", DestRead("kept.txt"));
    EXPECT_TRUE(Recorder().HasLine("Skipping __quz_marker"));
}

class StopBlockTest : public ExtractionTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopBlockTest, PassEndsAtTheNextFile) {
    std::vector<Block> stoppers = {Other(0x76), Other(0x79), Service("AV")};
    Block stopper = stoppers[static_cast<size_t>(GetParam())];
    // Each stopper ends the pass: before.txt is written, after.txt is not, and the exit code is
    // still 0.
    EXPECT_EQ(0, Extract(Archive({File("before.txt", "1"), stopper, File("after.txt", "2")})));
    EXPECT_TRUE(DestExists("before.txt"));
    EXPECT_FALSE(DestExists("after.txt"));
}

// The values index stoppers: block types 0x76 and 0x79, then a service entry named AV.
INSTANTIATE_TEST_SUITE_P(Blocks76_79_AV, StopBlockTest, ::testing::Values(0, 1, 2));

TEST_F(ExtractionTest, VolumeLabelCreatesNothing) {
    Entry label = archive_bytes::FileEntry("DISK1", "");
    // Attribute 0x08 gives the volume label of the test name; neither a file nor a folder DISK1 is
    // made, and no progress line shows.
    label.attributes = 0x08;
    EXPECT_EQ(0, Extract(Archive({archive_bytes::EntryBlock(label), File("f.txt", "f")})));
    EXPECT_FALSE(DestExists("DISK1"));
    EXPECT_EQ("f", DestRead("f.txt"));
    EXPECT_FALSE(Recorder().HasLine("Extracting DISK1"));
}

TEST_F(ExtractionTest, VersionedEntriesAreSkipped) {
    // Flag 0x0800 with the ;2 suffix gives the versioned entry of the test name; only the plain
    // notes.txt reaches the disk, as the full listing confirms.
    EXPECT_EQ(0, Extract(Archive({File("notes.txt;2", "old", 0x0800), File("notes.txt", "new")})));
    EXPECT_EQ("new", DestRead("notes.txt"));
    EXPECT_FALSE(DestExists("notes.txt;2"));
    EXPECT_EQ((std::vector<std::string>{"a", "a/b", "a/b/dest", "a/b/dest/notes.txt"}),
              Everything());
}

TEST_F(ExtractionTest, UnknownMethodIsReportedAndSkippedInNonSolidArchive) {
    // Version 20 with method 0x33 is rejected: one error line, exit code 1, and next.txt still
    // extracts.
    EXPECT_EQ(1, Extract(Archive({WithMethod("old.bin", 20, 0x33), File("next.txt", "n")})));
    EXPECT_FALSE(DestExists("old.bin"));
    EXPECT_EQ("n", DestRead("next.txt"));
    EXPECT_EQ(std::vector<std::string>{"Unknown method in old.bin"}, Recorder().ErrorLines());
}

TEST_F(ExtractionTest, UnknownMethodInSolidArchiveIsLoggedAndNotWritten) {
    EXPECT_EQ(1,
              Extract(Archive({WithMethod("old.bin", 20, 0x33), File("next.txt", "n")}, 0x0008)));
    EXPECT_FALSE(DestExists("old.bin"));
    EXPECT_EQ("n", DestRead("next.txt"));
    // Unlike the non-solid case, the solid pass logs Extracting for the entry before it fails, yet
    // writes nothing.
    EXPECT_TRUE(Recorder().HasLine("Extracting old.bin"));
    EXPECT_EQ(std::vector<std::string>{"Unknown method in old.bin"}, Recorder().ErrorLines());
}

TEST_F(ExtractionTest, ServiceDataAfterAFileIsPassedOver) {
    // A stream block names its stream (":s" in UTF-16); this system keeps no streams.
    Entry stream = archive_bytes::ServiceEntry("STM", {'d', 'a', 't', 'a'});
    stream.extraData = {':', 0, 's', 0};
    EXPECT_EQ(0, Extract(Archive(
                     {File("a.txt", "a"), archive_bytes::EntryBlock(stream), File("b.txt", "b")})));
    EXPECT_EQ("a", DestRead("a.txt"));
    EXPECT_EQ("b", DestRead("b.txt"));
    // The stream data must be neither joined to a.txt nor written as a file named a.txt:s.
    EXPECT_FALSE(DestExists("a.txt:s"));
}

TEST_F(ExtractionTest, FolderEntryWithDataDoesNotDerailTheBlockChain) {
    // The folder entry carries data; the loop has to step over them, or they would be read as the
    // next header and dir\x.txt would be missed.
    Entry folder = archive_bytes::FileEntry("dir", "these bytes look like no header", 0x00E0);
    folder.attributes = 0x10;
    EXPECT_EQ(0, Extract(Archive({archive_bytes::EntryBlock(folder), File("dir\\x.txt", "x")})));
    EXPECT_TRUE(dir.IsFolder(Dest("dir")));
    EXPECT_EQ("x", DestRead("dir\\x.txt"));
}

TEST_F(ExtractionTest, RefusedPasswordEndsThePassWithoutExtracting) {
    // The queued answer cancels the password question for the entry with flag 0x0004; the pass
    // ends there, so later.txt is not reached and the exit code is 1.
    Recorder().AddPasswordCancel();
    Entry secret = archive_bytes::FileEntry("secret.txt", std::string(16, 'x'), 0x0004);
    EXPECT_EQ(1, Extract(Archive({archive_bytes::EntryBlock(secret), File("later.txt", "l")})));
    EXPECT_FALSE(DestExists("secret.txt"));
    EXPECT_FALSE(DestExists("later.txt"));
    EXPECT_EQ(std::vector<std::string>{"Wrong password for secret.txt"}, Recorder().ErrorLines());
    EXPECT_EQ(2, uiState.errorCount);  // the refusal itself counts as one more error
}

TEST_F(ExtractionTest, FileContinuedFromAPreviousVolumeIsPassedOver) {
    // Flag 0x0001 gives the continued entry of the test name; it is skipped without an error and
    // next.txt extracts.
    EXPECT_EQ(0,
              Extract(Archive({File("tail.bin", "second half", 0x0001), File("next.txt", "n")})));
    EXPECT_FALSE(DestExists("tail.bin"));
    EXPECT_EQ("n", DestRead("next.txt"));
}

TEST_F(ExtractionTest, DataShorterThanItsDeclaredSizeLeavesNoPreallocatedTail) {
    // The check matches the bytes that are there: the file keeps exactly those. The
    // declared size is large enough to be preallocated, and small enough for the data.
    const std::string data(64, 'd');
    Entry e = archive_bytes::FileEntry("short.bin", data);
    // Declares 100000 bytes where only 64 follow.
    e.unpackedSize = 100000;
    EXPECT_EQ(0, Extract(Archive({archive_bytes::EntryBlock(e)})));
    EXPECT_EQ(data, DestRead("short.bin"));
}

TEST_F(ExtractionTest, OutputThatIsAPipeEndsTheRunWithAWriteError) {
    // A named pipe takes the place of the file pipe; the queued Y answers the replace question,
    // and the write into the pipe then fails.
    ASSERT_EQ(0, mkfifo(ToSystemPath(dir.Join(Dest("pipe"))).c_str(), 0600));
    Recorder().AddReplace('Y');
    // EXPECT_EXIT runs the extraction in a child process, which must exit with code 5 and print
    // the write error on stderr.
    EXPECT_EXIT(Extract(Archive({File("pipe", "data")})), ::testing::ExitedWithCode(5),
                "Write error in the file pipe");
}

TEST_F(ExtractionTest, ReadOnlyFolderStaysWritableForItsFiles) {
    // Windows ignores the read-only bit on folders; archives made there carry it freely.
    Entry locked = archive_bytes::FileEntry("locked", "", 0x00E0);
    // Attributes 0x11 are the 0x10 that Folder uses, with 0x01 added.
    locked.attributes = 0x11;
    EXPECT_EQ(0, Extract(Archive({archive_bytes::EntryBlock(locked),
                                  File("locked\\inside.txt", "still written")})));
    EXPECT_EQ("still written", DestRead("locked\\inside.txt"));
    struct stat info;
    ASSERT_EQ(0, stat(ToSystemPath(dir.Join(Dest("locked"))).c_str(), &info));
    // The owner write bit must still be set on the created folder, so the files that follow can go
    // into it.
    EXPECT_NE(0u, info.st_mode & S_IWUSR);
}
