// SHA-1: FIPS 180 vectors in both modes, and the in-place message schedule that the key
// derivation depends on.
#include "integrity/sha1.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Digest = std::array<uint32_t, 5>;

// Feeds the bytes through Sha1Update in pieces of the given size, the last piece shorter. For
// example, 100 bytes in pieces of 63 go as 63 and 37, and 0 means one call with everything. The
// vector is taken by value, so when keepInput is false an in-place transform alters this copy, not
// the caller's data.
Digest Hash(std::vector<uint8_t> bytes, bool keepInput, size_t piece = 0) {
    Sha1Context context;
    Sha1Init(context);
    // For empty input the piece stays 0, but the loop then does not run at all, so no zero-length
    // step repeats.
    if (piece == 0) piece = bytes.size();
    for (size_t done = 0; done < bytes.size(); done += piece) {
        size_t n = std::min(piece, bytes.size() - done);
        Sha1Update(context, bytes.data() + done, (uint32_t)n, keepInput);
    }
    Digest digest;
    Sha1Final(context, digest.data(), keepInput);
    return digest;
}

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Byte i is (i × 7 + 3) mod 256, so the first bytes are 3, 10, 17. An overwritten region is thus
// unlikely to match the original by chance.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++) bytes[i] = (uint8_t)(i * 7 + 3);
    return bytes;
}

// The schedule words W[64]..W[79] of one block, computed the textbook way.
std::array<uint32_t, 16> LastScheduleWords(const uint8_t* block) {
    // Loads 16 big-endian words, then expands W[16..79] with SHA-1's one-bit left rotation, and
    // returns only the last 16 words.
    uint32_t w[80];
    for (int i = 0; i < 16; i++)
        w[i] = (uint32_t)block[4 * i] << 24 | (uint32_t)block[4 * i + 1] << 16 |
               (uint32_t)block[4 * i + 2] << 8 | block[4 * i + 3];
    for (int i = 16; i < 80; i++) {
        uint32_t x = w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16];
        w[i] = (x << 1) | (x >> 31);
    }
    std::array<uint32_t, 16> last;
    std::copy(w + 64, w + 80, last.begin());
    return last;
}

// Reads 64 bytes as 16 words, least significant byte first. This is the order in which the tests
// find the schedule left in the caller's block by the in-place transform.
std::array<uint32_t, 16> LittleEndianWords(const uint8_t* p) {
    std::array<uint32_t, 16> words;
    for (int i = 0; i < 16; i++)
        words[i] = p[4 * i] | (uint32_t)p[4 * i + 1] << 8 | (uint32_t)p[4 * i + 2] << 16 |
                   (uint32_t)p[4 * i + 3] << 24;
    return words;
}

struct Vector {
    std::string input;
    Digest digest;
};

TEST(Sha1, FipsVectorsInBothModesAndPieceSizes) {
    const Vector vectors[] = {
        {"", {0xDA39A3EE, 0x5E6B4B0D, 0x3255BFEF, 0x95601890, 0xAFD80709}},
        {"abc", {0xA9993E36, 0x4706816A, 0xBA3E2571, 0x7850C26C, 0x9CD0D89D}},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         {0x84983E44, 0x1C3BD26E, 0xBAAE4AA1, 0xF95129E5, 0xE54670F1}},
        {std::string(1000000, 'a'), {0x34AA973C, 0xD4C4DAA4, 0xF61EEB2B, 0xDBAD2731, 0x6534016F}},
    };
    for (const Vector& v : vectors) {
        for (bool keepInput : {true, false}) {
            // Piece sizes 1, 63, 64 and 1000 split the input at different offsets from the 64-byte
            // block boundary; for the million-byte input, pieces of 1 mean a million update calls.
            for (size_t piece : {0, 1, 63, 64, 1000}) {
                EXPECT_EQ(Hash(Bytes(v.input), keepInput, piece), v.digest)
                    << v.input.size() << " bytes, keepInput " << keepInput << ", pieces of "
                    << piece;
            }
        }
    }
}

// A whole 64-byte block into an empty context is still copied into the context's buffer first, so
// the caller's bytes stay intact even when keepInput is false.
TEST(Sha1, SixtyFourBytesIntoAnEmptyContextGoThroughTheBufferInBothModes) {
    for (bool keepInput : {true, false}) {
        std::vector<uint8_t> data = Pattern(64);
        const std::vector<uint8_t> original = data;
        Sha1Context context;
        Sha1Init(context);
        Sha1Update(context, data.data(), 64, keepInput);
        EXPECT_EQ(data, original) << "keepInput " << keepInput;
    }
}

// With 128 bytes, the first block goes through the buffer as above, while the second is hashed
// where it lies.
TEST(Sha1, WholeBlocksTakenFromTheCallerHoldTheScheduleUnlessKeepInput) {
    const std::vector<uint8_t> original = Pattern(128);
    std::vector<uint8_t> kept = original;
    std::vector<uint8_t> overwritten = original;

    Sha1Context keepContext, writeContext;
    Sha1Init(keepContext);
    Sha1Init(writeContext);
    Sha1Update(keepContext, kept.data(), 128, true);
    Sha1Update(writeContext, overwritten.data(), 128, false);

    EXPECT_EQ(kept, original);
    // Without keepInput the first block is intact, while the second now holds its own schedule
    // words 64 to 79.
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + 64, overwritten.begin()));
    EXPECT_EQ(LittleEndianWords(overwritten.data() + 64), LastScheduleWords(original.data() + 64));

    Digest a, b;
    Sha1Final(keepContext, a.data(), true);
    Sha1Final(writeContext, b.data(), false);
    // The overwrite does not change the hash: both modes and the one-call reference agree.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, Hash(original, true));
}

TEST(Sha1, UpdateAfterThirtyBytesTransformsTheMiddleBlockDirectly) {
    const std::vector<uint8_t> head = Pattern(30);
    std::vector<uint8_t> all = Pattern(130);
    // Taken from offset 30 of one pattern, so together with the head the context sees the same 130
    // bytes as the reference hash.
    std::vector<uint8_t> data(all.begin() + 30, all.end());  // 100 bytes
    const std::vector<uint8_t> original = data;

    Sha1Context context;
    Sha1Init(context);
    std::vector<uint8_t> headCopy(all.begin(), all.begin() + 30);
    Sha1Update(context, headCopy.data(), 30, false);
    // Trace: 30 bytes wait in the buffer; 34 more fill it to 64 and it is transformed. The next
    // 64, offsets 34 to 97 of this call, form a whole block transformed in place. The last 2 go
    // into buffer slots 0 and 1.
    Sha1Update(context, data.data(), 100, false);

    // 34 bytes complete the buffer, bytes 34..97 are transformed where they lie, 2 wait.
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + 34, data.begin()));
    EXPECT_EQ(LittleEndianWords(data.data() + 34), LastScheduleWords(original.data() + 34));
    EXPECT_TRUE(std::equal(original.begin() + 98, original.end(), data.begin() + 98));
    // count holds the length in bits: 130 × 8 = 1040.
    EXPECT_EQ(context.count[0], 130u * 8);
    EXPECT_EQ(context.buffer[0], original[98]);
    EXPECT_EQ(context.buffer[1], original[99]);

    Digest digest;
    Sha1Final(context, digest.data(), false);
    EXPECT_EQ(digest, Hash(all, true));
}

TEST(Sha1, FinalClearsTheContextAndCopiesAreIndependent) {
    std::vector<uint8_t> data = Bytes("abc");
    Sha1Context context;
    Sha1Init(context);
    Sha1Update(context, data.data(), 3, true);

    Sha1Context copy;
    // The context is copied as raw bytes, so finishing the copy leaves the original free to
    // continue.
    std::memcpy(&copy, &context, sizeof copy);
    Digest intermediate;
    Sha1Final(copy, intermediate.data(), true);
    EXPECT_EQ(intermediate, (Digest{0xA9993E36, 0x4706816A, 0xBA3E2571, 0x7850C26C, 0x9CD0D89D}));

    const Sha1Context zero = {};
    // Final zeroes the whole context it finished.
    EXPECT_EQ(std::memcmp(&copy, &zero, sizeof copy), 0);

    std::vector<uint8_t> more = Bytes("dbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
    // The original continues as if never copied: "abc" plus this tail gives the same digest as the
    // whole string hashed at once.
    Sha1Update(context, more.data(), (uint32_t)more.size(), true);
    Digest full;
    Sha1Final(context, full.data(), true);
    EXPECT_EQ(full, Hash(Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), true));
}

TEST(Sha1, BitCountCarriesIntoTheHighWord) {
    Sha1Context context;
    Sha1Init(context);
    // 0xFFFFFFF8 is 2^32 − 8 bits. One byte adds 8, wrapping the low word to 0 and carrying 1 into
    // the high word, so count is a 64-bit bit length stored low word first.
    context.count[0] = 0xFFFFFFF8u;
    uint8_t byte = 0;
    Sha1Update(context, &byte, 1, true);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 1u);
}

}  // namespace
