// A damaged part of a file split over volumes is reported with the name the extraction
// shows for the file, converted once from the archive's code page, at every switch.
#include "extraction_fixture.hpp"

#include "foundation/code_pages.hpp"

using namespace fixture;

namespace {

const uint16_t kNewNumbering = 0x0010;

// One volume with one part of a file of `fileSize` bytes (every part carries the size of
// the whole file).
Bytes PartVolume(const std::string& name, const std::string& part, int64_t fileSize, uint16_t flags,
                 uint32_t dataCrc, bool last) {
    archive_bytes::Entry entry = archive_bytes::FileEntry(name, part, flags);
    entry.unpackedSize = fileSize;
    entry.dataCrc = dataCrc;
    Bytes out = archive_bytes::Signature();
    archive_bytes::PutBytes(out, archive_bytes::Build(archive_bytes::MainBlock(kNewNumbering)));
    archive_bytes::PutBytes(out, archive_bytes::Build(archive_bytes::EntryBlock(entry)));
    archive_bytes::PutBytes(out,
                            archive_bytes::Build(archive_bytes::EndOfArchive(last ? 0 : 0x0001)));
    return out;
}

uint32_t Crc(const std::string& text) {
    return archive_bytes::DataCrc(Bytes(text.begin(), text.end()));
}

}  // namespace

TEST_F(ExtractionTest, DamagedPartsNameTheFileAsItIsShown) {
    const std::string oemName = "caf\x82.bin";  // "café.bin" in the archive's code page
    char shown[kNameBufferSize];
    OemToAnsi(oemName.c_str(), shown, sizeof(shown));
    const std::string a(500, 'a'), b(600, 'b'), c(200, 'c');
    const int64_t size = static_cast<int64_t>(a.size() + b.size() + c.size());

    Bytes v2 = PartVolume(oemName, b, size, 0x0003, Crc(b) ^ 1, false);
    Bytes v3 = PartVolume(oemName, c, size, 0x0001, Crc(a + b + c), true);
    ASSERT_TRUE(dir.WriteFile("in\\setup.part2.quz", std::string(v2.begin(), v2.end())));
    ASSERT_TRUE(dir.WriteFile("in\\setup.part3.quz", std::string(v3.begin(), v3.end())));

    EXPECT_EQ(0, Extract(PartVolume(oemName, a, size, 0x0002, Crc(a) ^ 1, false)));

    const std::string expected = std::string("Packed data CRC failed in ") + shown;
    EXPECT_EQ(a + b + c, DestRead(shown));
    EXPECT_EQ(std::vector<std::string>({expected, expected}), Recorder().ErrorLines())
        << Recorder().Dump();
}
