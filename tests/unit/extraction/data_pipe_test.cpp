// The data pipe on memory input: read sizes, the end of a file's packed data, memory
// output that overflows, the packed CRC of split parts and decryption in whole units.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "archive/archive_file.hpp"
#include "archive/data_pipe.hpp"
#include "integrity/aes128.hpp"
#include "foundation/crc32.hpp"

#include "../../support/ui_recorder.hpp"

namespace {

// Deterministic pseudo-random bytes: one linear congruential step per byte, keeping bits 16 to 23,
// so every test sees the same data.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) {
        x = x * 1103515245 + 12345;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

// A shared log of (asked, delivered) for each read the pipe reports through readObserver. SetUp
// clears it so each test sees only its own reads.
std::vector<std::pair<uint32_t, int32_t>> reads;

void ObserveRead(DataPipe*, uint32_t asked, int32_t delivered) {
    reads.emplace_back(asked, delivered);
}

class DataPipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Recorder().Reset();
        reads.clear();
    }
};

uint32_t CrcOf(const std::vector<uint8_t>& bytes) {
    // Seeded with 0xFFFFFFFF, the value the pipe's CRC fields hold after Reset, so results compare
    // directly with unpackedCrc and packedCrc.
    return Crc32(0xFFFFFFFFu, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace

TEST_F(DataPipeTest, StoredFileIsCopiedInFullChunksThenEnds) {
    std::vector<uint8_t> data = Pattern(100000);
    std::vector<uint8_t> out(100000);
    DataPipe pipe;
    pipe.SetMemoryInput(data.data(), static_cast<int64_t>(data.size()));
    pipe.SetMemoryOutput(out.data(), static_cast<int32_t>(out.size()));
    pipe.packedLeft = 100000;
    pipe.readObserver = ObserveRead;
    // Each read asks for 65536 bytes: 65536 arrive, then 100000 - 65536 = 34464, then a read
    // delivering 0 ends the copy.
    pipe.CopyStoredData(100000);
    EXPECT_EQ(
        (std::vector<std::pair<uint32_t, int32_t>>{{65536, 65536}, {65536, 34464}, {65536, 0}}),
        reads);
    EXPECT_EQ(data, out);
    EXPECT_EQ(100000, pipe.unpackedWritten);
    EXPECT_EQ(CrcOf(data), pipe.unpackedCrc);
}

TEST_F(DataPipeTest, PackedDataBeyondTheDeclaredSizeIsDropped) {
    std::vector<uint8_t> data = Pattern(300);
    std::vector<uint8_t> out(300, 0xEE);
    DataPipe pipe;
    pipe.SetMemoryInput(data.data(), 300);
    pipe.SetMemoryOutput(out.data(), 300);
    pipe.packedLeft = 300;
    // Only 100 bytes are wanted although 300 are packed. Output stops at 100 (out[100] keeps 0xEE)
    // while packedLeft reaches 0, so the surplus is read and dropped.
    pipe.CopyStoredData(100);
    EXPECT_EQ(100, pipe.unpackedWritten);
    EXPECT_EQ(0, std::memcmp(out.data(), data.data(), 100));
    EXPECT_EQ(0xEE, out[100]);
    EXPECT_EQ(0, pipe.packedLeft);
}

TEST_F(DataPipeTest, FileWithoutPackedBytesDeliversZeroAtOnce) {
    std::vector<uint8_t> data = Pattern(64);
    uint8_t buffer[64];
    DataPipe pipe;
    pipe.SetMemoryInput(data.data(), 64);
    pipe.packedLeft = 0;
    // With packedLeft 0 the read returns 0 at once and packedRead stays 0, although input bytes
    // are available.
    EXPECT_EQ(0, pipe.ReadPackedData(buffer, sizeof(buffer)));
    EXPECT_EQ(0, pipe.packedRead);
}

TEST_F(DataPipeTest, ReadsNeverPassThePackedSizeAndStayAtZero) {
    std::vector<uint8_t> data = Pattern(100);
    uint8_t buffer[64];
    DataPipe pipe;
    pipe.SetMemoryInput(data.data(), 100);
    pipe.packedLeft = 70;
    // packedLeft 70 caps the reads: 64, then the 6 remaining, then 0 on every later call.
    EXPECT_EQ(64, pipe.ReadPackedData(buffer, 64));
    EXPECT_EQ(6, pipe.ReadPackedData(buffer, 64));
    EXPECT_EQ(0, pipe.ReadPackedData(buffer, 64));
    EXPECT_EQ(0, pipe.ReadPackedData(buffer, 64));
}

TEST_F(DataPipeTest, ShortArchiveDeliversWhatIsThereThenZero) {
    std::vector<uint8_t> data = Pattern(40);
    uint8_t buffer[64];
    DataPipe pipe;
    pipe.SetMemoryInput(data.data(), 40);
    pipe.packedLeft = 1000;
    // Only 40 bytes exist against 1000 declared. The first read gives 40, the next gives 0, and
    // packedLeft is 1000 - 40 = 960.
    EXPECT_EQ(40, pipe.ReadPackedData(buffer, 64));
    EXPECT_EQ(0, pipe.ReadPackedData(buffer, 64));
    EXPECT_EQ(960, pipe.packedLeft);
}

TEST_F(DataPipeTest, ClosedSourceArchiveFails) {
    ArchiveFile archive;  // never opened
    uint8_t buffer[16];
    DataPipe pipe;
    // An archive that was never opened, or no source at all, makes the read return -1.
    pipe.SetEndpoints(&archive, nullptr);
    pipe.packedLeft = 16;
    EXPECT_EQ(-1, pipe.ReadPackedData(buffer, 16));
    DataPipe noSource;
    noSource.packedLeft = 16;
    EXPECT_EQ(-1, noSource.ReadPackedData(buffer, 16));
}

TEST_F(DataPipeTest, MemoryOutputDropsAWriteThatDoesNotFit) {
    std::vector<uint8_t> first = Pattern(8);
    std::vector<uint8_t> second(8, 0x77);
    uint8_t out[10] = {};
    DataPipe pipe;
    pipe.SetMemoryOutput(out, 10);
    pipe.WriteUnpackedData(first.data(), 8);
    // The second write would make 16 bytes in a 10-byte buffer, so none of it is stored (out[8]
    // stays 0). Even so, unpackedWritten and the CRC count all 16 bytes.
    pipe.WriteUnpackedData(second.data(), 8);
    EXPECT_EQ(0, std::memcmp(out, first.data(), 8));
    EXPECT_EQ(0, out[8]);
    EXPECT_EQ(16, pipe.unpackedWritten);
    std::vector<uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(CrcOf(both), pipe.unpackedCrc);  // the dropped write still counts
}

TEST_F(DataPipeTest, SkipCrcLeavesTheChecksumAndTestOnlyWritesNothing) {
    std::vector<uint8_t> bytes = Pattern(32);
    DataPipe pipe;
    pipe.skipCrc = true;
    pipe.testOnly = true;
    pipe.WriteUnpackedData(bytes.data(), 32);
    // A zero-length write adds nothing, so the count stays at 32, and with skipCrc the checksum
    // keeps its starting value.
    pipe.WriteUnpackedData(bytes.data(), 0);
    EXPECT_EQ(0xFFFFFFFFu, pipe.unpackedCrc);
    EXPECT_EQ(32, pipe.unpackedWritten);
}

TEST_F(DataPipeTest, PackedCrcFollowsTheSplitFlagOfThePartHeader) {
    std::vector<uint8_t> data = Pattern(50);
    uint8_t buffer[64];
    for (bool split : {false, true}) {
        EntryHeader header;
        header.blockFlags = split ? EntryFlag::ContinuesInNext : 0;
        DataPipe pipe;
        pipe.SetMemoryInput(data.data(), 50);
        // packedCrc is updated over the bytes read only when the part header has ContinuesInNext;
        // otherwise it stays at 0xFFFFFFFF.
        pipe.splitHeader = &header;
        pipe.packedLeft = 50;
        EXPECT_EQ(50, pipe.ReadPackedData(buffer, 64));
        EXPECT_EQ(split ? CrcOf(data) : 0xFFFFFFFFu, pipe.packedCrc) << split;
    }
}

TEST_F(DataPipeTest, EncryptedReadDecryptsWholeUnitsOfTheRequest) {
    const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> stored = Pattern(32760);
    // 32760 is 8 bytes short of a multiple of 16, since 32768 = 2048 * 16.
    std::vector<uint8_t> buffer(32768, 0x5C);  // the last 8 bytes stay as the caller left them

    DataPipe pipe;
    pipe.SetMemoryInput(stored.data(), 32760);
    pipe.packedLeft = 32760;
    ASSERT_TRUE(pipe.SetPackedCipher(36, "secret", true, salt));
    EXPECT_EQ(36u, pipe.decryptionMethod);
    // The request of 32768 is decrypted in whole 16-byte units, so the eight 0x5C bytes after the
    // stored data are decrypted too. The return value still counts only the 32760 stored bytes.
    EXPECT_EQ(32760, pipe.ReadPackedData(buffer.data(), 32768));

    std::vector<uint8_t> expected = stored;
    expected.resize(32768, 0x5C);
    AesCipher reference;
    // The reference decrypts the same 32768 bytes with the same password, salt and flags, and the
    // pipe's buffer must equal it.
    reference.SetupKey("secret", salt, true, false);
    reference.DecryptInPlace(expected.data(), 32768);
    EXPECT_EQ(expected, buffer);
}

TEST_F(DataPipeTest, EmptyPasswordOrOldMethodMeansNoDecryption) {
    DataPipe pipe;
    // Both calls succeed yet leave decryptionMethod 0: an empty password with method 29, and
    // method 20 even with a password.
    EXPECT_TRUE(pipe.SetPackedCipher(29, "", false, nullptr));
    EXPECT_EQ(0u, pipe.decryptionMethod);
    EXPECT_TRUE(pipe.SetPackedCipher(20, "secret", false, nullptr));
    EXPECT_EQ(0u, pipe.decryptionMethod);
}

TEST_F(DataPipeTest, ResetRestoresTheStartingState) {
    uint8_t out[4];
    DataPipe pipe;
    pipe.SetMemoryOutput(out, 4);
    pipe.testOnly = true;
    pipe.unpackedCrc = 1;
    pipe.showProgress = false;
    // Reset must undo every setting changed above and the cipher choice, bringing both CRCs back
    // to 0xFFFFFFFF and showProgress back to true.
    pipe.Reset();
    EXPECT_FALSE(pipe.memoryOutput);
    EXPECT_FALSE(pipe.testOnly);
    EXPECT_TRUE(pipe.showProgress);
    EXPECT_EQ(0xFFFFFFFFu, pipe.unpackedCrc);
    EXPECT_EQ(0xFFFFFFFFu, pipe.packedCrc);
    EXPECT_EQ(0u, pipe.decryptionMethod);
}
