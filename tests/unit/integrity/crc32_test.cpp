// CRC-32: known answers against every implementation, and agreement with the byte rule
// over random lengths, alignments and piece sizes.
#include "foundation/crc32.hpp"
#include "foundation/crc32_variants.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using CrcFunction = uint32_t (*)(uint32_t, const uint8_t*, uint32_t);

// The name only labels failure messages, so a mismatch shows which implementation produced it.
struct Variant {
    const char* name;
    CrcFunction function;
};

// This wrapper gives Crc32 the CrcFunction signature, so it can sit in the list with the direct
// implementations.
uint32_t ThroughDispatch(uint32_t crc, const uint8_t* data, uint32_t length) {
    return Crc32(crc, data, length);
}

// The table is filled first because the table-driven variants read it. The carry-less multiply
// variant is listed only when Crc32ClmulAvailable reports support.
std::vector<Variant> Variants() {
    FillCrc32Table();
    std::vector<Variant> list = {{"bytewise", Crc32Bytewise},
                                 {"slice8", Crc32Slice8},
                                 {"slice16", Crc32Slice16},
                                 {"dispatch", ThroughDispatch}};
    if (Crc32ClmulAvailable()) list.push_back({"clmul", Crc32Clmul});
    return list;
}

// A fixed seed gives the same bytes on every run, so a failure repeats.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = (uint8_t)rng();
    return bytes;
}

struct KnownAnswer {
    std::string input;
    uint32_t crc;  // finished value: start all ones, complemented at the end
};

std::string Repeat(const std::string& s, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; i++) out += s;
    return out;
}

// Variants return the running value, so each answer starts from all ones and is complemented. For
// example, "123456789" gives the standard check value 0xCBF43926, and "" gives 0. The 9000-byte
// input reaches the long-block paths.
TEST(Crc32, KnownAnswersOnEveryVariant) {
    const KnownAnswer answers[] = {
        {"", 0x00000000},
        {"a", 0xE8B7BE43},
        {"abc", 0x352441C2},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
        {std::string(32, '\0'), 0x190A55AD},
        {std::string(32, '\xFF'), 0xFF6CAB0B},
        {Repeat("123456789", 1000), 0x407589CF},
    };
    for (const Variant& v : Variants()) {
        for (const KnownAnswer& a : answers) {
            const uint8_t* data = (const uint8_t*)a.input.data();
            EXPECT_EQ(~v.function(0xFFFFFFFFu, data, (uint32_t)a.input.size()), a.crc)
                << v.name << " over " << a.input.size() << " bytes";
        }
    }
}

// Crc32Bytewise is the reference. Random offsets from 0 to 63 vary alignment, and random start
// values show no variant assumes an all-ones start. The 70000 bytes cover the 65536 length plus
// the largest offset.
TEST(Crc32, EveryVariantMatchesTheByteRuleOnRandomLengthsAndAlignments) {
    const std::vector<uint8_t> data = RandomBytes(70000, 1);
    std::mt19937 rng(2);
    std::vector<uint32_t> lengths = {0,  1,  7,   8,   15,  16,  17,  31,   32,   63,
                                     64, 65, 127, 128, 129, 255, 256, 4096, 65536};
    for (int i = 0; i < 200; i++) lengths.push_back(rng() % 5000);
    for (const Variant& v : Variants()) {
        for (uint32_t length : lengths) {
            uint32_t offset = rng() % 64;
            uint32_t start = rng();
            uint32_t expected = Crc32Bytewise(start, data.data() + offset, length);
            EXPECT_EQ(v.function(start, data.data() + offset, length), expected)
                << v.name << " length " << length << " offset " << offset;
        }
    }
}

// With a length of zero, each variant must return its start value unchanged.
TEST(Crc32, LengthZeroReturnsTheStartValue) {
    uint8_t byte = 0x5A;
    for (const Variant& v : Variants())
        EXPECT_EQ(v.function(0x12345678u, &byte, 0), 0x12345678u) << v.name;
}

// The unfinished value is fed back as the next start. The 2900 bytes are not a multiple of every
// piece size, so std::min shortens the last piece.
TEST(Crc32, FeedingInPiecesEqualsFeedingAtOnce) {
    const std::vector<uint8_t> data = RandomBytes(3000, 3);
    for (uint32_t offset = 0; offset < 8; offset++) {
        const uint8_t* p = data.data() + offset;
        const uint32_t length = 2900;
        const uint32_t whole = Crc32(0xFFFFFFFFu, p, length);
        for (uint32_t piece : {1u, 7u, 8u, 100u, 1000u}) {
            uint32_t crc = 0xFFFFFFFFu;
            for (uint32_t done = 0; done < length; done += piece)
                crc = Crc32(crc, p + done, std::min(piece, length - done));
            EXPECT_EQ(crc, whole) << "pieces of " << piece << " at offset " << offset;
        }
    }
}

// Entry 128 equals the reflected polynomial 0xEDB88320. Filling the table a second time must leave
// every entry unchanged.
TEST(Crc32, TableHasTheDefinedEntriesAndRefillingKeepsThem) {
    FillCrc32Table();
    EXPECT_EQ(crc32Table[0], 0x00000000u);
    EXPECT_EQ(crc32Table[1], 0x77073096u);
    EXPECT_EQ(crc32Table[128], 0xEDB88320u);
    EXPECT_EQ(crc32Table[255], 0x2D02EF8Du);
    uint32_t before[256];
    std::memcpy(before, crc32Table, sizeof before);
    FillCrc32Table();
    EXPECT_EQ(std::memcmp(before, crc32Table, sizeof before), 0);
}

// HeaderCheck16 is the low 16 bits of the finished CRC. For "123456789" the finished CRC is
// 0xCBF43926, so the check is 0x3926.
TEST(Crc32, HeaderCheckIsTheLowHalfOfTheComplementedCrc) {
    // A main header after its check field: type 0x73, flags 0, size 13, six reserved bytes.
    const uint8_t header[] = {0x73, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    uint32_t full = ~Crc32(0xFFFFFFFFu, header, sizeof header);
    EXPECT_EQ(HeaderCheck16(header, sizeof header), (uint16_t)(full & 0xFFFF));
    EXPECT_EQ(HeaderCheck16("123456789", 9), 0x3926);
}

}  // namespace
