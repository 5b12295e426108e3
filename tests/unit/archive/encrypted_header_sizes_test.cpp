// Sizes in encrypted block headers: the salt and the padding of the last unit come on
// top of the header and the data, and must not carry the next block's position past
// the largest file position.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_file.hpp"
#include "archive_test_support.hpp"
#include "encrypted_block_bytes.hpp"
#include "extraction/settings.hpp"

using namespace archive_bytes;

namespace {

const char* const kPassword = "secret";

class EncryptedHeaderSizesTest : public ArchiveTest {};

TEST_F(EncryptedHeaderSizesTest, PackedSizeReachingTheLargestPositionIsDamage) {
    // Main header of 14 bytes: the file block starts at 21. Its header is 41 bytes
    // (32 fixed + 8 high sizes + a 1-byte name), so the data would start at 62 and the
    // packed size below ends exactly at the largest signed 64-bit position; the salt
    // (8) and the padding of the last unit (7) would go beyond it.
    Entry entry = FileEntry("a", "", 0x0100);
    const uint64_t packed = static_cast<uint64_t>(INT64_MAX) - 62;
    entry.packedSize = static_cast<int64_t>(packed & 0xFFFFFFFFu);
    entry.packedSizeHigh = static_cast<uint32_t>(packed >> 32);
    Bytes bytes = Signature();
    PutBytes(bytes, Build(MainBlock(0x0080, 36)));
    PutBytes(bytes, EncryptedHeaderBytes(EntryBlock(entry), kPassword, 1));
    std::string path = WriteFile("huge.quz", bytes);

    ArchiveFile archive;
    strcpy(archive.Password(), kPassword);
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    EXPECT_EQ(0, archive.ReadBlockHeader());
    EXPECT_GT(archive.nextBlock, archive.blockStart);  // never a wrapped position
    EXPECT_TRUE(archive.brokenHeader);
    EXPECT_EQ(3, ExitCodeNow());
}

}  // namespace
