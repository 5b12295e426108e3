// Archives whose block headers are encrypted, and encrypted service data.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_file.hpp"
#include "extraction/comments.hpp"
#include "archive_test_support.hpp"
#include "encrypted_block_bytes.hpp"
#include "extraction/settings.hpp"
#include "quzpack/encryption.hpp"

using namespace archive_bytes;

namespace {

const char* const kPassword = "secret";
const uint16_t kEncryptedHeaders = 0x0080;

// The header in whole encrypted units after its salt, then the block's data as it is.
Bytes Encrypted(const Block& block, const std::string& password, uint8_t saltByte) {
    Bytes out = EncryptedHeaderBytes(block, password, saltByte);
    PutBytes(out, block.data);
    return out;
}

// Builds a whole archive from a signature and a plain main header. Each given block and a closing
// end block follow, encrypted with salt bytes 1, 2, 3 and so on. No two blocks in one archive
// share a salt, and the end block takes the byte after the last entry's.
Bytes EncryptedArchive(const std::vector<Block>& blocks, const std::string& password = kPassword) {
    Bytes out = Signature();
    PutBytes(out, Build(MainBlock(kEncryptedHeaders, 36)));
    uint8_t saltByte = 1;
    for (const Block& block : blocks) PutBytes(out, Encrypted(block, password, saltByte++));
    PutBytes(out, Encrypted(EndOfArchive(), password, saltByte));
    return out;
}

using EncryptedHeadersTest = ArchiveTest;

TEST_F(EncryptedHeadersTest, HeadersDecryptAndTheDataFollowsTheLastUnit) {
    // A 40-byte header takes 8 bytes of salt and 48 of encrypted units.
    Entry entry = FileEntry("abcd.txt", "plain data");
    std::string path = WriteFile(
        "enc.quz", EncryptedArchive({EntryBlock(entry), EntryBlock(FileEntry("b", "2"))}));
    ArchiveFile archive;
    strcpy(archive.Password(), kPassword);
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    EXPECT_TRUE(archive.encryptedHeaders);
    // ReadBlockHeader returns the plain header size, 40, not the 56 bytes that the salt and padded
    // units take in the file.
    EXPECT_EQ(40, archive.ReadBlockHeader());
    EXPECT_STREQ("abcd.txt", archive.fileHeader.name);
    // Worked: the 40-byte header rounds up as (40 + 15) / 16 * 16 = 48. The 10 data bytes
    // therefore start 56 bytes after blockStart and end exactly at nextBlock.
    EXPECT_EQ(archive.blockStart + 8 + 48 + 10, archive.nextBlock);
    char data[10];
    archive.Seek(SeekStart, archive.nextBlock - 10);
    ASSERT_EQ(10, archive.Read(data, 10));
    EXPECT_EQ(0, memcmp(data, "plain data", 10));
    // The two further reads walk through the second entry and the encrypted end block, so each
    // later salt and header must decrypt in turn.
    archive.SkipToNextBlock();
    EXPECT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_STREQ("b", archive.fileHeader.name);
    archive.SkipToNextBlock();
    EXPECT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_EQ(BlockType::End, archive.currentType);
    EXPECT_TRUE(ErrorLines().empty()) << Recorder().Dump();
    EXPECT_EQ(0, ExitCodeNow());
}

// No password is set on the archive and the recorder holds one answer. Finding the end block reads
// three encrypted headers, yet exactly one prompt must be recorded, so the answer is kept for the
// later headers.
TEST_F(EncryptedHeadersTest, ThePasswordIsAskedForOnce) {
    std::string path = WriteFile("ask.quz", EncryptedArchive({EntryBlock(FileEntry("a", "1")),
                                                              EntryBlock(FileEntry("b", "2"))}));
    Recorder().AddPassword(kPassword);
    ArchiveFile archive;
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    EXPECT_GT(archive.FindBlockOfType(BlockType::End), 0);
    ASSERT_EQ(1u, Recorder().prompts.size());
    EXPECT_EQ("password 2 " + path, Recorder().prompts[0]);
}

// The archive is encrypted with "other" while the reader holds kPassword, so the first header
// fails its check. The test expects exit code 3, a closed archive and brokenHeader set, and a
// second ReadBlockHeader must still return 0.
TEST_F(EncryptedHeadersTest, AWrongPasswordClosesTheArchive) {
    std::string path =
        WriteFile("wrong.quz", EncryptedArchive({EntryBlock(FileEntry("a", "1"))}, "other"));
    ArchiveFile archive;
    strcpy(archive.Password(), kPassword);
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    EXPECT_EQ(0, archive.ReadBlockHeader());
    EXPECT_TRUE(HasError("CRC failed in the encrypted file " + path + " (wrong password ?)"));
    EXPECT_EQ(3, ExitCodeNow());
    EXPECT_FALSE(archive.IsOpen());
    EXPECT_TRUE(archive.brokenHeader);
    EXPECT_EQ(0, archive.ReadBlockHeader());
}

// EXPECT_EXIT runs the block in a child process, and the queued cancel must end it with code 255
// before exit(0) is reached.
TEST_F(EncryptedHeadersTest, ARefusedPromptEndsTheRun) {
    std::string path =
        WriteFile("refused.quz", EncryptedArchive({EntryBlock(FileEntry("a", "1"))}));
    EXPECT_EXIT(
        {
            Recorder().AddPasswordCancel();
            ArchiveFile archive;
            archive.OpenAndLocate(path.c_str(), nullptr);
            archive.ReadBlockHeader();
            exit(0);
        },
        ::testing::ExitedWithCode(255), "");
}

// hasComment is checked right after OpenAndLocate, so opening already decrypts the comment's
// header, which comes ahead of the file entry.
TEST_F(EncryptedHeadersTest, AnEncryptedCommentHeaderIsFoundAndRead) {
    std::string path = WriteFile(
        "cmt.quz", EncryptedArchive({EntryBlock(ServiceEntry("CMT", Bytes{'S', '=', '1'})),
                                     EntryBlock(FileEntry("a", "1"))}));
    ArchiveFile archive;
    strcpy(archive.Password(), kPassword);
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    EXPECT_TRUE(archive.hasComment);
    GrowArray<uint8_t> text;
    ASSERT_TRUE(LoadComment(archive, text, nullptr));
    EXPECT_EQ("S=1",
              std::string(reinterpret_cast<char*>(text.data), static_cast<size_t>(text.count)));
}

// Service data encrypted like file data: padded to whole units under the block's salt.
Entry EncryptedComment(const std::string& text, const std::string& password) {
    // The unpadded copy supplies unpackedSize and the CRC below, so both match only once the
    // reader drops the padding.
    Bytes plain(text.begin(), text.end());
    Bytes data = plain;
    // Worked: "Silent=1" has 8 bytes and becomes one unit, since (8 + 15) / 16 * 16 = 16.
    data.resize((data.size() + 15) / 16 * 16, 0);
    Salt salt;
    salt.fill(0x42);
    AesEncryptor encryptor(CipherKeyFor(password, &salt, false));
    encryptor.EncryptCbc(data.data(), data.size());
    Entry entry = ServiceEntry("CMT", data, 0x0004 | 0x0400);
    entry.salt = Bytes(salt.begin(), salt.end());
    entry.unpackedSize = static_cast<int64_t>(plain.size());
    entry.dataCrc = DataCrc(plain);
    return entry;
}

// Here the headers are plain and only the comment's data is encrypted. With a password set
// beforehand the data decrypts. Without one, LoadComment fails with no prompt and no change to the
// exit code.
TEST_F(EncryptedHeadersTest, EncryptedServiceDataNeedsAPasswordAtHandAndNeverAsks) {
    Bytes bytes = SimpleArchive({EntryBlock(EncryptedComment("Silent=1", kPassword))});
    std::string path = WriteFile("data.quz", bytes);
    {
        ArchiveFile archive;
        strcpy(archive.Password(), kPassword);
        ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
        GrowArray<uint8_t> text;
        ASSERT_TRUE(LoadComment(archive, text, nullptr));
        EXPECT_EQ("Silent=1",
                  std::string(reinterpret_cast<char*>(text.data), static_cast<size_t>(text.count)));
    }
    {
        ArchiveFile archive;
        ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
        GrowArray<uint8_t> text;
        EXPECT_FALSE(LoadComment(archive, text, nullptr));
        EXPECT_TRUE(Recorder().prompts.empty());
        EXPECT_EQ(0, ExitCodeNow());
    }
}

}  // namespace
