// Service data and the archive comment.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_file.hpp"
#include "extraction/comments.hpp"
#include "unit/archive/archive_test_support.hpp"
#include "foundation/disk_file.hpp"
#include "foundation/memory.hpp"
#include "quzpack/lz_encoder.hpp"

using namespace archive_bytes;

namespace {

// The fixture builds small archives on disk through the ArchiveTest base, whose WriteFile and dir
// are used below.
class CommentsTest : public ArchiveTest {
protected:
    std::string WriteWithComment(const Entry& comment, uint16_t mainFlags = 0) {
        // The comment block is placed before the file entry, so a lookup that stops at the first
        // file still meets it.
        return WriteFile(
            "comment.quz",
            SimpleArchive({EntryBlock(comment), EntryBlock(FileEntry("a.txt", "x"))}, mainFlags));
    }

    // Wraps text as a CMT service entry. Attributes 1 is the value the UTF-16 test below uses for
    // text stored as 16-bit units.
    static Entry Comment(const std::string& text, uint32_t attributes = 0) {
        Entry entry = ServiceEntry("CMT", Bytes(text.begin(), text.end()));
        entry.attributes = attributes;
        return entry;
    }

    static std::string Text(const GrowArray<uint8_t>& array) {
        // Copies exactly count bytes, so the comparison does not depend on a terminator.
        return std::string(reinterpret_cast<const char*>(array.data),
                           static_cast<size_t>(array.count));
    }
};

TEST_F(CommentsTest, TheModuleCommentIsAZeroTerminatedCopy) {
    std::string path = WriteWithComment(Comment("Silent=1"));
    char* text = nullptr;
    int32_t length = -1;
    // The call allocates the text. Length counts only the eight characters of Silent=1 while the
    // copy is zero-terminated, and the caller releases it with MemFree.
    ReadModuleComment(path.c_str(), &text, &length);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(8, length);
    EXPECT_STREQ("Silent=1", text);
    MemFree(text);
}

TEST_F(CommentsTest, AModuleWithoutArchiveHasNoComment) {
    std::string path = WriteFile("plain.exe", Bytes(5000, 0x4D));
    // text starts as a non-null marker and length as -1, so the checks prove both are overwritten.
    char* text = reinterpret_cast<char*>(1);
    int32_t length = -1;
    ReadModuleComment(path.c_str(), &text, &length);
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(0, length);
    EXPECT_TRUE(HasError("The archive is either in unknown format or damaged"));
}

TEST_F(CommentsTest, ANarrowCommentAlsoComesAsWideText) {
    ArchiveFile archive;
    std::string path = WriteWithComment(Comment("Title=Caf\xC3\xA9"));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    GrowArray<uint8_t> narrow;
    GrowArray<wchar16> wide;
    // The UTF-8 bytes C3 A9 become the single unit U+00E9 in the wide copy, while the narrow copy
    // keeps the original bytes.
    ASSERT_TRUE(LoadComment(archive, narrow, &wide));
    EXPECT_EQ("Title=Caf\xC3\xA9", Text(narrow));
    EXPECT_EQ(u"Title=Caf\u00e9", std::u16string(reinterpret_cast<const char16_t*>(wide.data),
                                                 static_cast<size_t>(wide.count)));
    // The archive is where it was: the first block after the main header comes next.
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_EQ(BlockType::Service, archive.currentType);
}

TEST_F(CommentsTest, AnOddLengthUtf16CommentLosesItsLastByte) {
    std::u16string text = u"H\u00e9llo";
    Bytes bytes;
    for (char16_t unit : text) Put16(bytes, unit);
    // Ten bytes hold the five units. The trailing '!' makes the length odd, and that odd byte is
    // dropped.
    bytes.push_back('!');  // 11 bytes: 5 units
    Entry entry = ServiceEntry("CMT", bytes);
    // Attributes 1 makes the data read as 16-bit units, and the narrow result comes out as UTF-8,
    // with é becoming C3 A9.
    entry.attributes = 1;
    ArchiveFile archive;
    std::string path = WriteWithComment(entry);
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    GrowArray<uint8_t> narrow;
    GrowArray<wchar16> wide;
    ASSERT_TRUE(LoadComment(archive, narrow, &wide));
    EXPECT_EQ("H\xC3\xA9llo", Text(narrow));
    EXPECT_EQ(5, wide.count);
}

TEST_F(CommentsTest, CommentsThatAreAbsent) {
    struct Case {
        const char* what;
        Bytes archive;
    };
    // Each case breaks one thing so the comment must be reported absent: empty text, the 0x0004
    // flag labelled encrypted, a data CRC of 1 that does not match, method 0x36 that is not
    // handled, a comment after a file, or a block of type 0x75.
    Entry empty = Comment("");
    Entry encrypted = Comment("Silent=1");
    encrypted.flags = 0x0004;
    Entry badData = Comment("Silent=1");
    badData.dataCrc = 1;
    Entry packedWithUnknownMethod = Comment("Silent=1");
    packedWithUnknownMethod.method = 0x36;
    Block oldComment;
    oldComment.type = 0x75;
    oldComment.body = Bytes(6, 0);
    const Case cases[] = {
        {"empty comment", SimpleArchive({EntryBlock(empty)})},
        {"encrypted without a password", SimpleArchive({EntryBlock(encrypted)})},
        {"data check fails", SimpleArchive({EntryBlock(badData)})},
        {"unknown method", SimpleArchive({EntryBlock(packedWithUnknownMethod)})},
        {"comment after the first file",
         SimpleArchive({EntryBlock(FileEntry("a", "b")), EntryBlock(Comment("Silent=1"))})},
        {"old layout inside the main header",
         Join({Signature(), Build(MainBlock(0x0002)), Build(oldComment), Build(EndOfArchive())})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ResetUi clears what the previous case recorded.
        ResetUi();
        std::string path = WriteFile("absent.quz", c.archive);
        // The same markers as above show that absence yields a null pointer and zero length.
        char* text = reinterpret_cast<char*>(1);
        int32_t length = -1;
        ReadModuleComment(path.c_str(), &text, &length);
        EXPECT_EQ(nullptr, text);
        EXPECT_EQ(0, length);
    }
}

TEST_F(CommentsTest, APackedCommentIsDecodedByADecoderOfItsOwn) {
    std::string text;
    // Seven repeating lines make the text compressible, so the encoded data really is shorter.
    for (int i = 0; i < 200; ++i) text += "Text=line " + std::to_string(i % 7) + "\n";
    Bytes plain(text.begin(), text.end());
    Entry entry = ServiceEntry("CMT", EncodeLz(plain.data(), plain.size(), 3, nullptr));
    // The entry declares method 0x33 with the plain size and CRC, so the reader has to decode
    // rather than copy.
    entry.method = 0x33;
    entry.unpackedSize = static_cast<int64_t>(plain.size());
    entry.dataCrc = DataCrc(plain);
    // If encoding did not shrink the data, the test would not show that decoding took place.
    ASSERT_LT(entry.data.size(), plain.size());
    std::string path = WriteWithComment(entry);
    char* comment = nullptr;
    int32_t length = 0;
    ReadModuleComment(path.c_str(), &comment, &length);
    ASSERT_NE(nullptr, comment);
    EXPECT_EQ(text, std::string(comment, static_cast<size_t>(length)));
    MemFree(comment);
}

TEST_F(CommentsTest, EmptyServiceDataUnpacksToAnEmptyArray) {
    ArchiveFile archive;
    std::string path = WriteWithComment(Comment(""));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    ASSERT_GT(archive.FindServiceBlock("CMT"), 0);
    GrowArray<uint8_t> array;
    // The array is made non-empty first to show that unpacking empty data clears it to zero
    // entries.
    array.Push('z');
    EXPECT_TRUE(UnpackServiceData(archive, &array, nullptr));
    EXPECT_EQ(0, array.count);
}

TEST_F(CommentsTest, FailedChecksRecordACrcError) {
    Entry badData = Comment("Silent=1");
    badData.dataCrc = 1;
    // spoilCheck corrupts the block's header check, the second way a check can fail.
    Block badHeader = EntryBlock(Comment("Silent=1"));
    badHeader.spoilCheck = true;
    for (const Block& block : {EntryBlock(badData), badHeader}) {
        ResetUi();
        ArchiveFile archive;
        std::string path = WriteFile("bad.quz", SimpleArchive({block}));
        ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
        // The block is located before unpacking, so the failure below comes from unpacking and not
        // from the lookup.
        ASSERT_GT(archive.FindBlockOfType(BlockType::Service), 0);
        GrowArray<uint8_t> array;
        EXPECT_FALSE(UnpackServiceData(archive, &array, nullptr));
        EXPECT_EQ(0, array.count);
        // Both failures leave the array empty and set exit code 3.
        EXPECT_EQ(3, ExitCodeNow());
    }
}

TEST_F(CommentsTest, AHugeClaimedSizeIsNotBelieved) {
    Entry entry = Comment("Silent=1");
    // 0xFFFFFF00 bytes are claimed for eight bytes of data, and the unpack must report failure.
    entry.unpackedSize = 0xFFFFFF00;
    ArchiveFile archive;
    std::string path = WriteFile("huge.quz", SimpleArchive({EntryBlock(entry)}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    ASSERT_GT(archive.FindServiceBlock("CMT"), 0);
    GrowArray<uint8_t> array;
    EXPECT_FALSE(UnpackServiceData(archive, &array, nullptr));
}

TEST_F(CommentsTest, ServiceDataGoesToAFileAfterGoingToMemory) {
    Bytes acl{1, 2, 3, 4};
    Bytes stream{'s', 't', 'r', 'e', 'a', 'm'};
    ArchiveFile archive;
    std::string path = WriteFile(
        "both.quz",
        SimpleArchive({EntryBlock(FileEntry("f", "")), EntryBlock(ServiceEntry("ACL", acl)),
                       EntryBlock(ServiceEntry("STM", stream))}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    ASSERT_GT(archive.FindServiceBlock("ACL"), 0);
    {
        GrowArray<uint8_t> array;
        ASSERT_TRUE(UnpackServiceData(archive, &array, nullptr));
        EXPECT_EQ(4, array.count);
    }
    // After the ACL data is read into memory, skipping on lets the same archive find the following
    // STM block.
    archive.SkipToNextBlock();
    ASSERT_GT(archive.FindServiceBlock("STM"), 0);
    DiskFile out;
    std::string outPath = dir.Join("stream.bin");
    ASSERT_TRUE(out.Create(outPath.c_str(), nullptr));
    // With no array and a file given, the data goes to the file.
    EXPECT_TRUE(UnpackServiceData(archive, nullptr, &out));
    // The file is closed before it is read back.
    out.Close();
    EXPECT_EQ("stream", dir.ReadFile("stream.bin"));
}

}  // namespace
