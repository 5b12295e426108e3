// Locating the archive and reading block headers, including damaged ones.
#include <gtest/gtest.h>

#include "archive/archive_file.hpp"
#include "archive_test_support.hpp"

using namespace archive_bytes;

namespace {

class ArchiveReaderTest : public ArchiveTest {};

// Fills the prefix with 0x90 bytes, so the signature starts exactly prefix bytes into the module.
Bytes WithPrefix(size_t prefix, const Bytes& archive) {
    Bytes out(prefix, 0x90);
    PutBytes(out, archive);
    return out;
}

Bytes OneFileArchive() { return SimpleArchive({EntryBlock(FileEntry("a.txt", "hello"))}); }

TEST_F(ArchiveReaderTest, FindsTheSignatureAtTheStartAndInsideTheSearchWindow) {
    struct Case {
        size_t offset;
        bool found;
    } cases[] = {{0, true},      {3, false},     {6, false},     {7, true},
                 {100864, true}, {size_t(kSfxLastArchiveStart), true}, {size_t(kSfxLastArchiveStart) + 1, false}};
    // The sanitizer build searches further (its module is larger); everywhere else the
    // archive must start by 524,272.
    if (kSfxSearchBuffer == 0x80000) EXPECT_EQ(524272, kSfxLastArchiveStart);
    // ResetUi runs per case because error lines and the exit code would otherwise accumulate
    // across offsets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        ResetUi();
        ArchiveFile archive;
        std::string path = WriteFile("module.exe", WithPrefix(c.offset, OneFileArchive()));
        EXPECT_EQ(c.found, archive.OpenAndLocate(path.c_str(), nullptr));
        if (c.found) {
            // The located offset must equal the prefix length, and the first block after it must
            // read as the file "a.txt".
            EXPECT_EQ(c.offset, archive.sfxOffset);
            EXPECT_GT(archive.ReadBlockHeader(), 0);
            EXPECT_EQ(BlockType::File, archive.currentType);
            EXPECT_STREQ("a.txt", archive.fileHeader.name);
        } else {
            EXPECT_TRUE(HasError("The archive is either in unknown format or damaged"));
            EXPECT_FALSE(archive.IsOpen());
        }
    }
}

// Three bytes are fewer than the seven-byte signature.
TEST_F(ArchiveReaderTest, AFileShorterThanTheSignatureIsNoArchive) {
    ArchiveFile archive;
    std::string path = WriteFile("short.quz", Bytes{'Q', 'u', 'z'});
    EXPECT_FALSE(archive.OpenAndLocate(path.c_str(), nullptr));
}

// spoilCheck XORs the check, so the main header no longer verifies. OpenAndLocate rejects it with
// two error lines, while Open followed by LocateArchive(true) goes on after the first error and
// still reads the following file block.
TEST_F(ArchiveReaderTest, AWrongMainHeaderCheckIsToleratedOnlyWhenAskedTo) {
    Block main = MainBlock();
    main.spoilCheck = true;
    Bytes bytes = Join(
        {Signature(), Build(main), Build(EntryBlock(FileEntry("a", "x"))), Build(EndOfArchive())});
    std::string path = WriteFile("badmain.quz", bytes);
    {
        ArchiveFile archive;
        EXPECT_FALSE(archive.OpenAndLocate(path.c_str(), nullptr));
        std::vector<std::string> errors = ErrorLines();
        ASSERT_EQ(2u, errors.size());
        EXPECT_EQ("The archive header is corrupt", errors[0]);
        EXPECT_EQ("The archive is either in unknown format or damaged", errors[1]);
    }
    ResetUi();
    {
        ArchiveFile archive;
        ASSERT_TRUE(archive.Open(path.c_str(), nullptr));
        EXPECT_TRUE(archive.LocateArchive(true));
        EXPECT_TRUE(HasError("The archive header is corrupt"));
        EXPECT_GT(archive.ReadBlockHeader(), 0);
        EXPECT_STREQ("a", archive.fileHeader.name);
    }
}

// MainBlock with a version sets flag 0x0200 and adds the version byte. Version 36 opens with exit
// code 0, and 37 is refused with exit code 1.
TEST_F(ArchiveReaderTest, EncryptionVersionAbove36IsRefusedWithAWarning) {
    for (int version : {36, 37}) {
        SCOPED_TRACE(version);
        ResetUi();
        Bytes bytes = Join({Signature(), Build(MainBlock(0, version)), Build(EndOfArchive())});
        ArchiveFile archive;
        std::string path = WriteFile("version.quz", bytes);
        EXPECT_EQ(version == 36, archive.OpenAndLocate(path.c_str(), nullptr));
        EXPECT_EQ(version == 36 ? 0 : 1, ExitCodeNow());
        if (version == 36) EXPECT_EQ(36, archive.masterHeader.encryptionVersion);
    }
}

// Damaged and cut block chains: what the reader reports and where it stops. goodBlocks
// headers are read (and passed over) before the damaged one.
struct DamagedChain {
    const char* what;
    Bytes bytes;
    int goodBlocks;
    const char* error;  // the one error line, or null for none
    int exitCode;
    // The value archive.brokenHeader must have after the read that fails.
    bool brokenHeader;
};

// Unlike SimpleArchive, no end block is appended, so the file ends right after the given blocks.
Bytes ChainOf(const std::vector<Bytes>& blocks) {
    Bytes bytes = Join({Signature(), Build(MainBlock())});
    for (const Bytes& block : blocks) PutBytes(bytes, block);
    return bytes;
}

std::vector<DamagedChain> DamagedChains() {
    std::vector<DamagedChain> cases;
    // Every size from 0 to 6 is below the seven-byte common part, and each case expects exit code
    // 3 and a broken header before any block is read.
    for (int size = 0; size <= 6; ++size) {
        Block bad = EntryBlock(FileEntry("a", "x"));
        bad.sizeField = size;
        cases.push_back({"header size below seven", SimpleArchive({bad}), 0,
                         "The file \"???\" header is corrupt", 3, true});
    }
    // 64-bit sizes whose total would carry the next block past every file position.
    Entry wrapping = FileEntry("a", "x", 0x0100);
    // Flag 0x0100 writes the high words. With the low word 1 (the data "x"), the packed size
    // becomes 0xFFFFFFFF00000001.
    wrapping.packedSizeHigh = 0xFFFFFFFFu;
    cases.push_back({"a size that does not lead forward", SimpleArchive({EntryBlock(wrapping)}), 0,
                     "The file \"???\" header is corrupt", 3, true});
    // One good block is followed by 1 to 6 bytes of 0x74, too few for a common header part.
    for (size_t tail = 1; tail < 7; ++tail) {
        Bytes bytes = ChainOf({Build(EntryBlock(FileEntry("a", "x")))});
        bytes.insert(bytes.end(), tail, 0x74);
        cases.push_back({"a block starting fewer than seven bytes before the end", bytes, 1,
                         "Unexpected end of archive", 1, false});
    }
    Entry claiming = FileEntry("a", "");
    // The header is complete but claims 5000 data bytes, while none follow.
    claiming.packedSize = 5000;  // but no data follows
    cases.push_back({"a block that claims data beyond the file",
                     ChainOf({Build(EntryBlock(claiming))}), 1, "Unexpected end of archive", 1,
                     false});
    // One good block and then the end of the file: the next read returns 0 with no error line and
    // exit code 0.
    cases.push_back({"no end block: a quiet end", ChainOf({Build(EntryBlock(FileEntry("a", "x")))}),
                     1, nullptr, 0, false});
    return cases;
}

TEST_F(ArchiveReaderTest, DamagedChainsAreReportedWhereTheyBreak) {
    int index = 0;
    for (const DamagedChain& c : DamagedChains()) {
        SCOPED_TRACE(std::to_string(index++) + ": " + c.what);
        ResetUi();
        ArchiveFile archive;
        std::string path = WriteFile("damaged.quz", c.bytes);
        ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
        // Each good header is read and passed over before the read expected to fail.
        for (int i = 0; i < c.goodBlocks; ++i) {
            ASSERT_GT(archive.ReadBlockHeader(), 0);
            archive.SkipToNextBlock();
        }
        EXPECT_EQ(0, archive.ReadBlockHeader());
        if (c.error == nullptr)
            EXPECT_TRUE(ErrorLines().empty());
        else
            EXPECT_EQ(std::vector<std::string>{c.error}, ErrorLines());
        EXPECT_EQ(c.exitCode, ExitCodeNow());
        EXPECT_EQ(c.brokenHeader, archive.brokenHeader);
    }
}

// Flag 0x8000 makes the four-byte body a data size of 100. The header is 7 + 4 = 11 bytes, so the
// next block starts 11 + 100 bytes after this one.
TEST_F(ArchiveReaderTest, AnUnknownBlockWithADataSizeIsSkippedWithItsData) {
    Block unknown;
    unknown.type = 0x55;
    unknown.flags = 0x8000;
    Put32(unknown.body, 100);
    unknown.data = Bytes(100, 0xEE);
    ArchiveFile archive;
    std::string path =
        WriteFile("unknown.quz", SimpleArchive({unknown, EntryBlock(FileEntry("after", "y"))}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    EXPECT_EQ(11, archive.ReadBlockHeader());
    EXPECT_EQ(0x55u, archive.currentType);
    EXPECT_EQ(archive.blockStart + 11 + 100, archive.nextBlock);
    archive.SkipToNextBlock();
    EXPECT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_STREQ("after", archive.fileHeader.name);
    EXPECT_EQ(0, ExitCodeNow());
}

// packedSize 5 is the length of "hello". The header is still parsed although its check is wrong.
TEST_F(ArchiveReaderTest, AFileHeaderWithAWrongCheckIsStillReturnedWithAWarning) {
    Block bad = EntryBlock(FileEntry("docs\\a.txt", "hello"));
    bad.spoilCheck = true;
    ArchiveFile archive;
    std::string path = WriteFile("badfile.quz", SimpleArchive({bad}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    EXPECT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_STREQ("docs\\a.txt", archive.fileHeader.name);
    EXPECT_EQ(5u, archive.fileHeader.packedSize);
    // Reported once, although locating the archive already looked at the block.
    EXPECT_EQ(std::vector<std::string>{"The file \"docs\\a.txt\" header is corrupt"}, ErrorLines());
    EXPECT_EQ(1, ExitCodeNow());
    EXPECT_TRUE(archive.brokenHeader);
}

TEST_F(ArchiveReaderTest, AServiceHeaderWithAWrongCheckIsNamedWithQuestionMarks) {
    Block bad = EntryBlock(ServiceEntry("CMT", Bytes{'x'}));
    bad.spoilCheck = true;
    ArchiveFile archive;
    std::string path =
        WriteFile("badcmt.quz", SimpleArchive({EntryBlock(FileEntry("a", "b")), bad}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    EXPECT_EQ(BlockType::Service,
              archive.FindBlockOfType(BlockType::Service) > 0 ? archive.currentType : 0u);
    EXPECT_STREQ("CMT- ???", archive.serviceHeader.name);
    EXPECT_TRUE(HasError("The file \"CMT- ???\" header is corrupt"));
}

// Flag 0x0008 with four trailing bytes. checkEnd stops the check four bytes before the header's
// end, so the header verifies only if the reader also leaves those bytes out.
TEST_F(ArchiveReaderTest, TheCheckCoversOnlyTheParsedFieldsWhenTheFlagSaysSo) {
    Entry entry = FileEntry("a", "x", 0x0008);
    entry.trailing = Bytes{1, 2, 3, 4};
    Block block = EntryBlock(entry);
    block.checkEnd = static_cast<int32_t>(7 + block.body.size() - 4);
    ArchiveFile archive;
    std::string path = WriteFile("partial.quz", SimpleArchive({block}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    EXPECT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_EQ(0, ExitCodeNow());
    EXPECT_FALSE(archive.brokenHeader);
}

// High word 2 and low word 5 give 0x200000005.
TEST_F(ArchiveReaderTest, SizesOf64BitsAndTheUnknownSize) {
    Entry large = FileEntry("big", "", 0x0100);
    large.packedSize = 0;
    large.packedSizeHigh = 0;
    large.unpackedSize = 5;
    large.unpackedSizeHigh = 2;
    Entry unknown = FileEntry("unknown", "");
    // The all-ones 32-bit unpacked size is expected to become 0x7FFFFFFF00000000 in the total,
    // with unpackedSize set to 0.
    unknown.unpackedSize = 0xFFFFFFFF;
    ArchiveFile archive;
    std::string path =
        WriteFile("sizes.quz", SimpleArchive({EntryBlock(large), EntryBlock(unknown)}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_EQ(0x200000005ull, archive.fileHeader.totalUnpackedSize);
    EXPECT_STREQ("big", archive.fileHeader.name);
    archive.SkipToNextBlock();
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_EQ(0x7FFFFFFF00000000ull, archive.fileHeader.totalUnpackedSize);
    EXPECT_EQ(0u, archive.fileHeader.unpackedSize);
}

// Flag 0x8260 includes 0x0200. The name field is 14 bytes: ten characters, a zero byte and three
// encoded bytes, and nameLength counts all 14.
TEST_F(ArchiveReaderTest, TheCompactUnicodeNameOfTheFormatExample) {
    Entry entry = FileEntry("", "", 0x8260);
    entry.nameField = Bytes{'r', 'e', 'a', 'd', 'm', 'e', '.', 't', 'x', 't', 0, 0x01, 0xC0, 0x08};
    ArchiveFile archive;
    std::string path = WriteFile("compact.quz", SimpleArchive({EntryBlock(entry)}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_EQ(14, archive.fileHeader.nameLength);
    EXPECT_STREQ("readme.txt", archive.fileHeader.name);
    EXPECT_EQ(u"readme.txt", Wide(archive.fileHeader.wideName));
    EXPECT_TRUE(archive.fileHeader.blockFlags & EntryFlag::UnicodeName);
}

// Without a zero byte the whole field is read as UTF-8. The '/' separator becomes '\\' in the wide
// name.
TEST_F(ArchiveReaderTest, TheUtf8NameFormAndSeparators) {
    Entry entry = FileEntry("dir/caf\xC3\xA9.txt", "", 0x0200);
    ArchiveFile archive;
    std::string path = WriteFile("utf8.quz", SimpleArchive({EntryBlock(entry)}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_EQ(u"dir\\caf\u00e9.txt", Wide(archive.fileHeader.wideName));
    // The narrow name is in the OEM code page (CP437 on POSIX: e-acute is 0x82).
    EXPECT_STREQ("dir\\caf\x82.txt", archive.fileHeader.name);
}

// Nothing follows the zero byte, so the wide name stays empty and the Unicode flag is cleared.
TEST_F(ArchiveReaderTest, AnEmptyWideNameClearsTheUnicodeFlag) {
    Entry entry = FileEntry("", "", 0x0200);
    entry.nameField = Bytes{'a', 0};  // compact form without encoded bytes
    ArchiveFile archive;
    std::string path = WriteFile("nowide.quz", SimpleArchive({EntryBlock(entry)}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_STREQ("a", archive.fileHeader.name);
    EXPECT_EQ(0, archive.fileHeader.wideName[0]);
    EXPECT_FALSE(archive.fileHeader.blockFlags & EntryFlag::UnicodeName);
}

// Flag 0x1000 appends the extension after the name. Its first word here is 0xF908, and the fields
// that follow are listed in the comments below.
TEST_F(ArchiveReaderTest, TheTimeExtensionAddsRemaindersAndFurtherTimes) {
    Entry entry = FileEntry("t", "", 0x1000);
    Bytes& ext = entry.timeExtension;
    // modification: present, +1 s, 3 remainder bytes; creation: present, 1 byte;
    // access: absent; archiving: present, none.
    Put16(ext, 0xF000 | 0x0900 | 0x0000 | 0x0008);
    Put8(ext, 0x01);
    Put8(ext, 0x02);
    Put8(ext, 0x03);         // remainder 0x030201
    Put32(ext, 0x30217C00);  // creation 2004-01-01 15:32:00
    Put8(ext, 0x7F);         // remainder 0x7F0000
    Put32(ext, 0x28210000);  // archiving 2000-01-01 00:00:00
    ArchiveFile archive;
    std::string path = WriteFile("times.quz", SimpleArchive({EntryBlock(entry)}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    const EntryHeader& h = archive.fileHeader;
    EXPECT_EQ(2004, h.modificationTime.year);
    EXPECT_EQ(1, h.modificationTime.second);
    EXPECT_EQ(0x030201, h.modificationTime.remainder);
    EXPECT_EQ(2004, h.creationTime.year);
    EXPECT_EQ(0x7F0000, h.creationTime.remainder);
    EXPECT_EQ(0, h.accessTime.year);
    EXPECT_EQ(2000, h.archiveTime.year);
    EXPECT_EQ(0, ExitCodeNow());
}

TEST_F(ArchiveReaderTest, FieldsBeyondTheHeaderAreNeverUsed) {
    // A header size that stops inside the fixed fields, and a name longer than the header.
    Block shortHeader = EntryBlock(FileEntry("name", "data"));
    // A header size of 20 leaves 13 body bytes, which end right after the data CRC and inside the
    // 25 fixed body bytes.
    shortHeader.sizeField = 20;
    Entry longName = FileEntry("abc", "");
    // The header claims a 200-byte name, while only the 3 bytes of "abc" are present.
    longName.nameLength = 200;
    for (const Block& block : {shortHeader, EntryBlock(longName)}) {
        ResetUi();
        // Nothing follows the block, so any byte used beyond its header was never read.
        Bytes bytes = Join({Signature(), Build(MainBlock()), Build(block)});
        // Removes the data bytes, so the file ends where the block's header bytes end.
        bytes.resize(bytes.size() - block.data.size());
        ArchiveFile archive;
        std::string path = WriteFile("beyond.quz", bytes);
        ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
        EXPECT_EQ(0, archive.ReadBlockHeader());
        EXPECT_NE(0, ExitCodeNow());
        EXPECT_FALSE(ErrorLines().empty());
    }
}

// Flag 0x0002 writes the CRC and 0x0008 then writes the volume number 1. Flag 0x0001 adds no body
// bytes.
TEST_F(ArchiveReaderTest, EndBlockFieldsAreReadInTheirOrder) {
    Bytes bytes =
        Join({Signature(), Build(MainBlock()), Build(EndOfArchive(0x0001 | 0x0002 | 0x0008))});
    ArchiveFile archive;
    std::string path = WriteFile("end.quz", bytes);
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    ASSERT_GT(archive.ReadBlockHeader(), 0);
    EXPECT_EQ(BlockType::End, archive.currentType);
    EXPECT_EQ(0x12345678u, archive.endBlock.archiveDataCrc);
    EXPECT_EQ(1, archive.endBlock.volumeNumber);
}

// A comment block counts after other service blocks but not after a file block.
TEST_F(ArchiveReaderTest, OnlyLeadingCommentBlocksCount) {
    Block comment = EntryBlock(ServiceEntry("CMT", Bytes{'x'}));
    Block acl = EntryBlock(ServiceEntry("ACL", Bytes{'y'}));
    Block file = EntryBlock(FileEntry("a", "b"));
    struct Case {
        std::vector<Block> blocks;
        bool hasComment;
    } cases[] = {{{comment, file}, true}, {{acl, comment, file}, true}, {{file, comment}, false}};
    for (const Case& c : cases) {
        ArchiveFile archive;
        std::string path = WriteFile("cmt.quz", SimpleArchive(c.blocks));
        ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
        EXPECT_EQ(c.hasComment, archive.hasComment);
        // The scan leaves the position at the first block after the main header.
        ASSERT_GT(archive.ReadBlockHeader(), 0);
        // The first block after the main header starts at 7 + 13 = 20: the seven-byte signature
        // plus a 13-byte main header (7 common bytes, 2 and 4 body bytes).
        EXPECT_EQ(static_cast<int64_t>(7 + 13), archive.blockStart);
    }
}

// After STM is found and skipped, the search for CMT reaches the end block and returns 0. Type
// 0x76 is never present, so that search also stops at the end block.
TEST_F(ArchiveReaderTest, SearchesPassOverOtherBlocks) {
    Bytes bytes =
        SimpleArchive({EntryBlock(FileEntry("a", "b")), EntryBlock(ServiceEntry("ACL", Bytes{1})),
                       EntryBlock(FileEntry("c", "d")), EntryBlock(ServiceEntry("STM", Bytes{2}))});
    std::string path = WriteFile("search.quz", bytes);
    {
        ArchiveFile archive;
        ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
        EXPECT_GT(archive.FindServiceBlock("STM"), 0);
        EXPECT_STREQ("STM", archive.serviceHeader.name);
        archive.SkipToNextBlock();
        EXPECT_EQ(0, archive.FindServiceBlock("CMT"));
        EXPECT_EQ(BlockType::End, archive.currentType);
    }
    {
        ArchiveFile archive;
        ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
        EXPECT_EQ(0, archive.FindBlockOfType(0x76));
        EXPECT_EQ(BlockType::End, archive.currentType);
    }
    {
        ArchiveFile archive;
        ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
        EXPECT_GT(archive.FindBlockOfType(BlockType::End), 0);
    }
}

// The folder flags count only when all three bits of 0x00E0 are set. Host 0 with attribute 0x08 is
// a volume label, while host 6 with the same attribute is normalised to 0x20.
TEST_F(ArchiveReaderTest, FoldersLabelsAndAttributes) {
    struct Case {
        uint16_t flags;
        uint8_t host;
        uint8_t version;
        uint32_t attributes;
        bool folder;
        bool label;
        uint32_t normalised;
    } cases[] = {
        {0x00E0, 2, 29, 0x10, true, false, 0x10},    // folder flags
        {0x0060, 2, 29, 0x10, false, false, 0x10},   // not all three bits
        {0x0000, 2, 15, 0x10, true, false, 0x10},    // old version: the folder attribute decides
        {0x0000, 0, 29, 0x08, false, true, 0x08},    // volume label
        {0x0000, 3, 29, 0x1FF, false, false, 0x20},  // other systems: file
        {0x00E0, 3, 29, 0x41ED, true, false, 0x10},  // other systems: folder
        {0x0000, 6, 29, 0x08, false, false, 0x20},   // normalised while reading
    };
    for (const Case& c : cases) {
        Entry entry = FileEntry("x", "", c.flags);
        entry.hostSystem = c.host;
        entry.unpackVersion = c.version;
        entry.attributes = c.attributes;
        ArchiveFile archive;
        std::string path = WriteFile("attr.quz", SimpleArchive({EntryBlock(entry)}));
        ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
        ASSERT_GT(archive.ReadBlockHeader(), 0);
        EXPECT_EQ(c.folder, archive.IsFolder());
        EXPECT_EQ(c.label, archive.IsVolumeLabel());
        archive.NormaliseAttributes();
        EXPECT_EQ(c.normalised, archive.fileHeader.attributes);
    }
}

// Flag 0x0400 writes the salt after the four extra bytes, which sit between the name and the salt.
// salt[7] is the last salt byte, 8.
TEST_F(ArchiveReaderTest, ServiceExtraDataAndSalt) {
    Entry entry = ServiceEntry("STM", Bytes{'d'}, 0x0400);
    entry.extraData = Bytes{':', 0, 'i', 0};
    entry.salt = Bytes{1, 2, 3, 4, 5, 6, 7, 8};
    ArchiveFile archive;
    std::string path =
        WriteFile("extra.quz", SimpleArchive({EntryBlock(FileEntry("a", "")), EntryBlock(entry)}));
    ASSERT_TRUE(archive.OpenAndLocate(path.c_str(), nullptr));
    ASSERT_GT(archive.FindServiceBlock("STM"), 0);
    ASSERT_EQ(4, archive.serviceHeader.extraDataSize);
    EXPECT_EQ(0, memcmp(archive.serviceHeader.extraData, ":\0i\0", 4));
    EXPECT_EQ(8, archive.serviceHeader.salt[7]);
    EXPECT_EQ(0, ExitCodeNow());
}

}  // namespace
