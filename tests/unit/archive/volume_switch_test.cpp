// Switching to further volumes while a file's packed data is read.
#include <gtest/gtest.h>

#include "archive/archive_file.hpp"
#include "archive/volumes.hpp"
#include "archive_test_support.hpp"
#include "archive/data_pipe.hpp"

using namespace archive_bytes;

namespace {

// Main-header flag given to volumes named in the ".partN" form. TheOtherSchemeIsTriedWithoutAsking
// pairs it with a next volume named in the other scheme.
const uint16_t kNewNumbering = 0x0010;

// Each test writes one volume file per part of "big.bin" and reads the file through a DataPipe.
// The pipe must open each next volume by itself once the current part's data runs out.
class VolumeSwitchTest : public ArchiveTest {
protected:
    // One volume holding one part of the file "big.bin". first/last say which flags
    // the part gets; more: the end block says a volume follows.
    Bytes Volume(const std::string& part, bool first, bool last, uint32_t dataCrc,
                 uint16_t mainFlags, std::vector<Block> before = {}) {
        // A first part carries no 0x0001 and a last part no 0x0002, so a middle part gets both
        // flags.
        uint16_t flags = static_cast<uint16_t>((first ? 0 : 0x0001) | (last ? 0 : 0x0002));
        Entry entry = FileEntry("big.bin", part, flags);
        // Tests give a non-last part the CRC of its own bytes and the last part the CRC of the
        // whole file, as in Crc(a + b + c).
        entry.dataCrc = dataCrc;
        Bytes out = Signature();
        PutBytes(out, Build(MainBlock(mainFlags)));
        for (const Block& block : before) PutBytes(out, Build(block));
        PutBytes(out, Build(EntryBlock(entry)));
        PutBytes(out, Build(EndOfArchive(last ? 0 : 0x0001)));
        return out;
    }

    static uint32_t Crc(const std::string& text) {
        return DataCrc(Bytes(text.begin(), text.end()));
    }

    // Reads the current file's data as the extraction does: the pipe starts with the
    // first part and switches volumes inside its reads.
    std::string ReadSplitFile(ArchiveFile& archive, DataPipe& pipe, int64_t size) {
        output.assign(static_cast<size_t>(size) + 16, 0);
        pipe.Reset();
        pipe.SetEndpoints(&archive, nullptr);
        pipe.SetMemoryOutput(output.data(), static_cast<int32_t>(size));
        // The starting values come from the current header: its packed size and whether the file
        // continues in the next volume.
        pipe.packedLeft = static_cast<int64_t>(archive.fileHeader.totalPackedSize);
        pipe.continuesInNext = (archive.fileHeader.blockFlags & EntryFlag::ContinuesInNext) != 0;
        pipe.archiveLength = archive.Length();
        pipe.CopyStoredData(size);
        // Only what the pipe wrote is returned, capped at size, so a short read shows up as a
        // shorter string.
        return std::string(
            output.begin(),
            output.begin() +
                static_cast<long>(pipe.unpackedWritten < size ? pipe.unpackedWritten : size));
    }

    std::vector<uint8_t> output;
    // Parts of 700, 900 and 300 bytes, each of one letter, so a missing or misplaced part changes
    // the result visibly.
    const std::string a = std::string(700, 'a');
    const std::string b = std::string(900, 'b');
    const std::string c = std::string(300, 'c');
};

TEST_F(VolumeSwitchTest, AFileOverThreeVolumesArrivesAsOneStream) {
    std::string v1 = WriteFile("setup.part1.quz", Volume(a, true, false, Crc(a), kNewNumbering));
    WriteFile("setup.part2.quz", Volume(b, false, false, Crc(b), kNewNumbering));
    WriteFile("setup.part3.quz", Volume(c, false, true, Crc(a + b + c), kNewNumbering));
    ArchiveFile archive;
    ASSERT_TRUE(archive.OpenAndLocate(v1.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    DataPipe pipe;
    std::string data =
        ReadSplitFile(archive, pipe, static_cast<int64_t>(a.size() + b.size() + c.size()));
    EXPECT_EQ(a + b + c, data);
    // The pipe's running CRC, bitwise inverted, must equal the CRC now in fileHeader, which covers
    // all 1900 bytes.
    EXPECT_EQ(archive.fileHeader.dataCrc, ~pipe.unpackedCrc);
    EXPECT_TRUE(ErrorLines().empty()) << Recorder().Dump();
    // Each switch leaves an "Extracting from" line naming the volume, and none of them prompted.
    EXPECT_TRUE(Recorder().HasLine("Extracting from setup.part2.quz"));
    EXPECT_TRUE(Recorder().HasLine("Extracting from setup.part3.quz"));
    EXPECT_TRUE(Recorder().prompts.empty());
}

// The first part's stored CRC differs in its lowest bit. The error is reported, yet both parts'
// bytes still arrive.
TEST_F(VolumeSwitchTest, ADamagedPartIsReportedAndTheSwitchGoesOn) {
    std::string v1 =
        WriteFile("setup.part1.quz", Volume(a, true, false, Crc(a) ^ 1, kNewNumbering));
    WriteFile("setup.part2.quz", Volume(b, false, true, Crc(a + b), kNewNumbering));
    ArchiveFile archive;
    ASSERT_TRUE(archive.OpenAndLocate(v1.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    DataPipe pipe;
    EXPECT_EQ(a + b, ReadSplitFile(archive, pipe, static_cast<int64_t>(a.size() + b.size())));
    EXPECT_TRUE(HasError("Packed data CRC failed in big.bin"));
}

// Only the first volume exists, and the recorder answers the single prompt by giving up. The pipe
// then sets volumeFailed, reports the absent volume and leaves the first volume open under its own
// name.
TEST_F(VolumeSwitchTest, AMissingVolumeReopensThePreviousOne) {
    std::string v1 = WriteFile("setup.part1.quz", Volume(a, true, false, Crc(a), kNewNumbering));
    Recorder().AddNextVolumeGiveUp();
    ArchiveFile archive;
    ASSERT_TRUE(archive.OpenAndLocate(v1.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    DataPipe pipe;
    std::string data = ReadSplitFile(archive, pipe, static_cast<int64_t>(a.size() * 2));
    EXPECT_TRUE(pipe.volumeFailed);
    // The read that failed delivers nothing: the file is judged by its check.
    EXPECT_EQ("", data);
    EXPECT_TRUE(HasError("The required volume is absent"));
    ASSERT_EQ(1u, Recorder().prompts.size());
    EXPECT_NE(std::string::npos, Recorder().prompts[0].find("setup.part2.quz"));
    EXPECT_TRUE(archive.IsOpen());
    EXPECT_EQ(v1, archive.name);
    // The part's data alone must not pass as the whole file, even stored.
    EXPECT_NE(archive.fileHeader.dataCrc, ~pipe.unpackedCrc);
}

// With new numbering, "setup.exe" would be followed by "setup.part2.quz", which does not exist.
// "setup.q00", the old-scheme name, is then opened with no prompt.
TEST_F(VolumeSwitchTest, TheOtherSchemeIsTriedWithoutAsking) {
    std::string v1 = WriteFile("setup.exe", Volume(a, true, false, Crc(a), kNewNumbering));
    WriteFile("setup.q00", Volume(b, false, true, Crc(a + b), 0));
    ArchiveFile archive;
    ASSERT_TRUE(archive.OpenAndLocate(v1.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    DataPipe pipe;
    EXPECT_EQ(a + b, ReadSplitFile(archive, pipe, static_cast<int64_t>(a.size() + b.size())));
    EXPECT_TRUE(Recorder().prompts.empty());
    EXPECT_TRUE(Recorder().HasLine("Extracting from setup.q00"));
}

// The first prompt is answered with a name that does not exist and the second with the renamed
// volume. Exactly two prompts are recorded, and reading goes on from "renamed.bin".
TEST_F(VolumeSwitchTest, ANameGivenAtThePromptIsUsed) {
    std::string v1 = WriteFile("setup.part1.quz", Volume(a, true, false, Crc(a), kNewNumbering));
    std::string elsewhere =
        WriteFile("renamed.bin", Volume(b, false, true, Crc(a + b), kNewNumbering));
    Recorder().AddNextVolume("no-such-volume.quz");
    Recorder().AddNextVolume(elsewhere);
    ArchiveFile archive;
    ASSERT_TRUE(archive.OpenAndLocate(v1.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    DataPipe pipe;
    EXPECT_EQ(a + b, ReadSplitFile(archive, pipe, static_cast<int64_t>(a.size() + b.size())));
    EXPECT_EQ(2u, Recorder().prompts.size());
    EXPECT_TRUE(Recorder().HasLine("Extracting from renamed.bin"));
}

TEST_F(VolumeSwitchTest, AVolumeWithoutTheContinuationEndsTheFileThere) {
    // The next volume starts with another file: none of its bytes may reach big.bin,
    // and the other file is read next as a block of its own.
    std::string v1 = WriteFile("setup.part1.quz", Volume(a, true, false, Crc(a), kNewNumbering));
    Bytes v2 = Signature();
    PutBytes(v2, Build(MainBlock(kNewNumbering)));
    PutBytes(v2, Build(EntryBlock(FileEntry("other.txt", "other data"))));
    PutBytes(v2, Build(EndOfArchive()));
    WriteFile("setup.part2.quz", v2);
    ArchiveFile archive;
    ASSERT_TRUE(archive.OpenAndLocate(v1.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    DataPipe pipe;
    // Only the 700 bytes of the first volume arrive, and this does not count as a failed switch.
    // The header still names big.bin, whose CRC then cannot match.
    EXPECT_EQ(a, ReadSplitFile(archive, pipe, static_cast<int64_t>(a.size() * 2)));
    EXPECT_FALSE(pipe.volumeFailed);
    EXPECT_STREQ("big.bin", archive.fileHeader.name);
    EXPECT_NE(archive.fileHeader.dataCrc, ~pipe.unpackedCrc);
    archive.SkipToNextBlock();
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_STREQ("other.txt", archive.fileHeader.name);
}

TEST_F(VolumeSwitchTest, AVolumeThatIsNoArchiveEndsTheRun) {
    std::string v1 = WriteFile("setup.part1.quz", Volume(a, true, false, Crc(a), kNewNumbering));
    // The next volume is 100 'x' bytes rather than a built archive. The child must exit with code
    // 2, and its error output must contain the format message.
    WriteFile("setup.part2.quz", Bytes(100, 'x'));
    EXPECT_EXIT(
        {
            ArchiveFile archive;
            if (archive.OpenAndLocate(v1.c_str(), nullptr) && archive.ReadBlockHeader() > 0) {
                DataPipe pipe;
                ReadSplitFile(archive, pipe, static_cast<int64_t>(a.size() * 2));
            }
            exit(0);
        },
        ::testing::ExitedWithCode(2), "The archive is either in unknown format or damaged");
}

TEST_F(VolumeSwitchTest, SwitchingAtTheEndBlockReadsTheNextVolumesFirstBlock) {
    Entry first = FileEntry("one.txt", "1");
    Bytes v1 = Signature();
    PutBytes(v1, Build(MainBlock(kNewNumbering)));
    PutBytes(v1, Build(EntryBlock(first)));
    // This end block carries 0x0001, the same mark Volume gives every volume but the last.
    PutBytes(v1, Build(EndOfArchive(0x0001)));
    Bytes v2 = SimpleArchive({EntryBlock(FileEntry("two.txt", "22"))}, kNewNumbering);
    std::string path = WriteFile("pack.part1.quz", v1);
    WriteFile("pack.part2.quz", v2);
    ArchiveFile archive;
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    EXPECT_GT(archive.FindBlockOfType(BlockType::End), 0);
    ASSERT_TRUE(SwitchToNextVolume(archive, nullptr));
    EXPECT_EQ(BlockType::File, archive.currentType);
    EXPECT_STREQ("two.txt", archive.fileHeader.name);
    // After the switch the archive sits at the data of "two.txt", whose 2 bytes end exactly at
    // nextBlock.
    EXPECT_EQ(archive.nextBlock - 2, archive.Tell());
}

}  // namespace
