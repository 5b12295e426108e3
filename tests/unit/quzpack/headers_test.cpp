// Block headers and modification times as quzpack writes them, against bytes worked out
// by hand from the format's field tables.
#include <gtest/gtest.h>

#include "quzpack/header_builder.hpp"
#include "quzpack/time_encoding.hpp"

namespace {

// Turns a list of byte values into Bytes, keeping the low 8 bits of each value.
Bytes Hex(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Describes a stored 5-byte file named readme.txt whose fields give a 42-byte header; the other
// tests copy it and change single fields.
EntryHeaderFields ReadmeFields() {
    EntryHeaderFields fields;
    fields.packedSize = 5;
    fields.unpackedSize = 5;
    fields.dataCrc = 0x3610A686;  // CRC-32 of "hello"
    fields.dosTime = 0x58A1645C;  // 2024-05-01 12:34:56
    fields.attributes = kAttrArchive;
    const char* name = "readme.txt";
    fields.nameField.assign(name, name + 10);
    return fields;
}

TEST(PackerHeaders, MainHeaderOfAPlainArchive) {
    // A default MainHeaderFields gives a 13-byte header.
    EXPECT_EQ(BuildMainHeader(MainHeaderFields()),
              Hex({0xCF, 0x90, 0x73, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST(PackerHeaders, MainHeaderWithEncryptionVersionIs14Bytes) {
    MainHeaderFields fields;
    fields.flags = MainFlag::EncryptedHeaders;
    fields.hasEncryptionVersion = true;
    fields.encryptionVersion = 29;
    // Setting hasEncryptionVersion appends one byte, so the header grows from 13 to 14 and the
    // version sits in its last byte.
    Bytes header = BuildMainHeader(fields);
    ASSERT_EQ(header.size(), 14u);
    EXPECT_EQ(GetU16(header.data() + 3), 0x0280);
    EXPECT_EQ(header[13], 29);
}

TEST(PackerHeaders, StoredFileHeaderMatchesHandBuiltBytes) {
    // crc | type | flags 0x8000 | size 42 | packed 5 | unpacked 5 | host 2 | data crc |
    // dos time | version 29 | method 0x30 | name length 10 | attributes 0x20 | name
    Bytes expected =
        Hex({0x3E, 0x3B, 0x74, 0x00, 0x80, 0x2A, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00,
             0x00, 0x02, 0x86, 0xA6, 0x10, 0x36, 0x5C, 0x64, 0xA1, 0x58, 0x1D, 0x30, 0x0A, 0x00,
             0x20, 0x00, 0x00, 0x00, 'r',  'e',  'a',  'd',  'm',  'e',  '.',  't',  'x',  't'});
    // Sizes, CRC and DOS time are little-endian 32-bit words, so packed size 5 appears as 05 00 00
    // 00 and the CRC 0x3610A686 as 86 A6 10 36.
    EXPECT_EQ(BuildEntryHeader(ReadmeFields()), expected);
}

TEST(PackerHeaders, TimeExtensionCarriesOddSecondAndRemainder) {
    // The remainder 1234567 is 0x12D687, written little-endian after the extension flag word as 87
    // D6 12. The second 57 is odd, which two-second DOS time cannot hold, so the flag word records
    // the extra second.
    LocalTime time{2024, 5, 1, 12, 34, 57, 1234567};
    EncodedTime encoded = EncodeModificationTime(time);
    EntryHeaderFields fields = ReadmeFields();
    fields.dosTime = encoded.dosTime;
    fields.timeExtension = encoded.extension;
    // Adding kAttrReadOnly turns the attribute byte from 0x20 into 0x21.
    fields.attributes = kAttrArchive | kAttrReadOnly;
    // flags 0x9000 (data size, time extension); extension: F000 = present, +1 s, 3 bytes.
    Bytes expected = Hex({0xFE, 0x33, 0x74, 0x00, 0x90, 0x2F, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05,
                          0x00, 0x00, 0x00, 0x02, 0x86, 0xA6, 0x10, 0x36, 0x5C, 0x64, 0xA1, 0x58,
                          0x1D, 0x30, 0x0A, 0x00, 0x21, 0x00, 0x00, 0x00, 'r',  'e',  'a',  'd',
                          'm',  'e',  '.',  't',  'x',  't',  0x00, 0xF0, 0x87, 0xD6, 0x12});
    // The header grows from 42 to 47 bytes (0x2F): two flag bytes plus three remainder bytes
    // follow the name.
    EXPECT_EQ(BuildEntryHeader(fields), expected);
}

TEST(PackerHeaders, EndBlocks) {
    // A plain end block is 7 bytes. The continuing one is 9 bytes because the volume number is
    // appended as a 16-bit little-endian value.
    EXPECT_EQ(BuildEndBlock(false, -1), Hex({0x04, 0xB0, 0x7B, 0x00, 0x00, 0x07, 0x00}));
    // Continues in the next volume, volume number 2.
    EXPECT_EQ(BuildEndBlock(true, 2), Hex({0x6F, 0x27, 0x7B, 0x09, 0x00, 0x09, 0x00, 0x02, 0x00}));
}

// Each case gives the sizes and whether the header must carry the two extra high words, making 50
// bytes instead of 42.
TEST(PackerHeaders, LargeSizesTakeTheHighFields) {
    struct Case {
        uint64_t packed, unpacked;
        bool large;
    } cases[] = {
        {5, 5, false},
        {0xFFFFFFFEu, 0xFFFFFFFEu, false},
        {0xFFFFFFFFu, 0xFFFFFFFFu, true},  // 0xFFFFFFFF alone would mean "unknown size"
        {5ull << 30, 5ull << 30, true},
    };
    for (const Case& c : cases) {
        EntryHeaderFields fields = ReadmeFields();
        fields.packedSize = c.packed;
        fields.unpackedSize = c.unpacked;
        Bytes header = BuildEntryHeader(fields);
        // Large sizes add two 32-bit high words at offsets 32 and 36, between the attributes and
        // the name.
        ASSERT_EQ(header.size(), c.large ? 50u : 42u) << c.unpacked;
        EXPECT_EQ((GetU16(header.data() + 3) & EntryFlag::LargeSizes) != 0, c.large);
        if (c.large) {
            // The low word stays in the usual packed-size field at offset 7. For 5 << 30 =
            // 5368709120 the low word is 0x40000000 and the high word is 1.
            EXPECT_EQ(GetU32(header.data() + 7), static_cast<uint32_t>(c.packed));
            EXPECT_EQ(GetU32(header.data() + 32), static_cast<uint32_t>(c.packed >> 32));
            EXPECT_EQ(GetU32(header.data() + 36), static_cast<uint32_t>(c.unpacked >> 32));
        }
    }
}

TEST(PackerHeaders, SaltAndUnicodeFlagsFollowTheFields) {
    EntryHeaderFields fields = ReadmeFields();
    fields.hasSalt = true;
    fields.salt = {1, 2, 3, 4, 5, 6, 7, 8};
    fields.unicodeName = true;
    fields.flags = EntryFlag::Encrypted;
    Bytes header = BuildEntryHeader(fields);
    // The 8-byte salt is appended after the name, giving 42 + 8 = 50 bytes. The salt and
    // Unicode-name bits are added to Encrypted and to the 0x8000 that every header here carries.
    ASSERT_EQ(header.size(), 50u);
    EXPECT_EQ(GetU16(header.data() + 3), 0x8000 | 0x0400 | 0x0200 | 0x0004);
    EXPECT_EQ(Bytes(header.end() - 8, header.end()), Hex({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(PackerTimes, EncodeAndDecodeAgree) {
    struct Case {
        LocalTime time;
        size_t extensionSize;  // 0: none needed
    } cases[] = {
        {{2024, 5, 1, 12, 34, 56, 0}, 0},
        {{2024, 5, 1, 12, 34, 57, 0}, 2},         // odd second only
        {{2024, 5, 1, 12, 34, 56, 0x120000}, 3},  // top byte only
        {{2024, 5, 1, 12, 34, 56, 0x123400}, 4},
        {{2024, 5, 1, 12, 34, 59, 9999999}, 5},
        {{1980, 1, 1, 0, 0, 0, 1}, 5},
        {{2107, 12, 31, 23, 59, 59, 0}, 2},
    };
    // extensionSize is 2 for the flag word alone, plus one byte for each remainder byte kept,
    // counted from the top. 0x120000 needs only its top byte (3 bytes), 0x123400 two (4), and
    // 9999999 = 0x98967F or a remainder of 1 all three (5).
    for (const Case& c : cases) {
        EncodedTime encoded = EncodeModificationTime(c.time);
        // Every case lies within 1980 to 2107, including the last second of 2107, so none may be
        // clamped.
        EXPECT_FALSE(encoded.clamped);
        ASSERT_EQ(encoded.extension.size(), c.extensionSize)
            << c.time.second << " " << c.time.remainder;
        LocalTime back = DecodeModificationTime(encoded.dosTime, encoded.extension.data(),
                                                encoded.extension.size());
        EXPECT_EQ(back.year, c.time.year);
        EXPECT_EQ(back.month, c.time.month);
        EXPECT_EQ(back.day, c.time.day);
        EXPECT_EQ(back.hour, c.time.hour);
        EXPECT_EQ(back.minute, c.time.minute);
        EXPECT_EQ(back.second, c.time.second);
        EXPECT_EQ(back.remainder, c.time.remainder);
    }
}

TEST(PackerTimes, TimesOutsideTheDosRangeAreClamped) {
    // A time before 1980 is clamped to the earliest DOS value and its remainder dropped, so the
    // extension stays empty even though the remainder was 5.
    EncodedTime early = EncodeModificationTime(LocalTime{1970, 1, 1, 0, 0, 0, 5});
    EXPECT_TRUE(early.clamped);
    EXPECT_EQ(early.dosTime, (1u << 21) | (1u << 16));  // 1980-01-01 00:00:00
    EXPECT_TRUE(early.extension.empty());
    EncodedTime late = EncodeModificationTime(LocalTime{2200, 6, 1, 0, 0, 0, 0});
    EXPECT_TRUE(late.clamped);
    // The year field is the top 7 bits, so 127 is the latest year: 1980 + 127 = 2107.
    EXPECT_EQ(late.dosTime >> 25, 127u);
}

}  // namespace
