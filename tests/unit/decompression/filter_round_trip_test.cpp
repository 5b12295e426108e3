// The packer's filters against the module: forward transforms undone by the native
// routines, and filtered streams from the LZ encoder decoded by the LZ decoder, plain and
// solid.
#include <gtest/gtest.h>

#include <random>

#include "decompression/filter_vm.hpp"
#include "decompression/standard_filters.hpp"
#include "quzpack/filter_transforms.hpp"
#include "quzpack/lz_encoder.hpp"
#include "unit/decompression/lz_test_support.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

// Code-like bytes: many E8/E9 with operands of every kind.
Bytes CodeLike(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        const uint32_t r = random() % 16;
        bytes[i] = r == 0 ? 0xE8 : r == 1 ? 0xE9 : r < 4 ? 0xFF : r < 7 ? 0 : uint8_t(random());
    }
    return bytes;
}

TEST(FilterRoundTrip, ForwardX86UndoneByTheRoutineAtAnyOffset) {
    std::vector<uint8_t> memory(kVmMemoryAllocation);
    for (uint32_t offset : {0u, 5u, 0x123456u, 0xFFFFFFu, 0x1000001u, 0x70000000u, 0x7FFFFF00u}) {
        const Bytes original = CodeLike(5000, offset);
        Bytes block = original;
        // Near 2 GiB some operands have no stored form: the packer then leaves the file
        // unfiltered.
        if (!ForwardX86(block.data(), uint32_t(block.size()), offset, true)) {
            EXPECT_GE(offset, 0x7F000000u);
            continue;
        }
        std::copy(block.begin(), block.end(), memory.begin());
        RunX86Filter(memory.data(), int32_t(block.size()), offset, true);
        EXPECT_TRUE(std::equal(original.begin(), original.end(), memory.begin())) << offset;
    }
}

TEST(FilterRoundTrip, ForwardDeltaUndoneByTheRoutine) {
    std::vector<uint8_t> memory(kVmMemoryAllocation);
    for (uint32_t channels : {1u, 2u, 3u, 7u}) {
        const Bytes original = CodeLike(3001, channels);
        Bytes planar(original.size());
        ForwardDelta(original.data(), uint32_t(original.size()), channels, planar.data());
        std::copy(planar.begin(), planar.end(), memory.begin());
        RunByteDeltaFilter(memory.data(), int32_t(planar.size()), int32_t(channels));
        EXPECT_TRUE(std::equal(original.begin(), original.end(), memory.begin() + planar.size()))
            << channels;
    }
}

TEST(FilterRoundTrip, ModesAndExecutableDetection) {
    FilterMode mode;
    uint32_t channels;
    EXPECT_TRUE(ParseFilterMode("delta:4", &mode, &channels));
    EXPECT_EQ(mode, FilterMode::Delta);
    EXPECT_EQ(channels, 4u);
    EXPECT_TRUE(ParseFilterMode("off", &mode, &channels));
    EXPECT_EQ(mode, FilterMode::Off);
    for (const char* bad : {"delta:0", "delta:33", "delta:x", "x87", ""})
        EXPECT_FALSE(ParseFilterMode(bad, &mode, &channels)) << bad;

    Bytes elf(64, 0);
    const uint8_t head[] = {0x7F, 'E', 'L', 'F', 2, 1};
    std::copy(std::begin(head), std::end(head), elf.begin());
    elf[18] = 62;  // x86-64
    EXPECT_TRUE(LooksLikeX86Executable(elf.data(), elf.size()));
    elf[18] = 183;  // AArch64
    EXPECT_FALSE(LooksLikeX86Executable(elf.data(), elf.size()));
    Bytes pe(256, 0);
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[0x3C] = 0x80;
    const uint8_t sig[] = {'P', 'E', 0, 0, 0x4C, 0x01};
    std::copy(std::begin(sig), std::end(sig), pe.begin() + 0x80);
    EXPECT_TRUE(LooksLikeX86Executable(pe.data(), pe.size()));
    pe[0x3C] = 0xFF;  // header pointer past the end
    pe[0x3D] = 0xFF;
    EXPECT_FALSE(LooksLikeX86Executable(pe.data(), pe.size()));
}

// Per block, the automatic x86 choice filters code (operands pointing inside the file)
// and leaves data alone (E8 bytes followed by arbitrary values).
TEST(FilterRoundTrip, AutomaticX86ChoiceFiltersCodeBlocksOnly) {
    std::mt19937 random(8);
    Bytes data(0x3BFFF * 2, 0x90);
    for (size_t i = 0; i + 5 < 0x3BFFF; i += 40) {  // block 0: calls into the file
        data[i] = 0xE8;
        const uint32_t rel = uint32_t(random() % 0x30000) - uint32_t(i);
        for (int k = 0; k < 4; ++k) data[i + 1 + k] = uint8_t(rel >> (8 * k));
    }
    for (size_t i = 0x3BFFF; i + 5 < data.size(); i += 40) {  // block 1: E8 then noise
        data[i] = 0xE8;
        for (int k = 1; k <= 4; ++k) data[i + k] = uint8_t(random() | 0x80);
    }
    const Bytes original = data;
    std::vector<FilterBlock> blocks;
    ASSERT_TRUE(ApplyFilter(data, FilterChoice{X86CallJump, 0, true}, &blocks));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].fileOffset, 0u);
    EXPECT_EQ(blocks[0].kind, uint32_t(X86Call));  // no E9 at all: calls only
    EXPECT_TRUE(std::equal(data.begin() + 0x3BFFF, data.end(), original.begin() + 0x3BFFF));
}

// Encodes files with a filter through the packer's LZ encoder and decodes them.
TEST(FilterRoundTrip, FilteredStreamsDecodePlainAndSolid) {
    const Bytes first = CodeLike(600000, 1);  // three x86 blocks
    const Bytes second = CodeLike(300000, 2);
    lztest::DecoderRig rig;
    LzEncoderState state;
    for (int file = 0; file < 3; ++file) {
        const Bytes& original = file == 1 ? second : first;
        const FilterChoice choice =
            file == 2 ? FilterChoice{ByteDelta, 3} : FilterChoice{X86CallJump, 0};
        Bytes data = original;
        std::vector<FilterBlock> blocks;
        ASSERT_TRUE(ApplyFilter(data, choice, &blocks));
        LzEncoderOptions options;
        options.level = 1;
        options.filterBlocks = &blocks;
        LzEncoderStats stats;
        options.stats = &stats;
        const bool solid = state.ContinuesStream();
        const Bytes packed = EncodeLz(data.data(), data.size(), options, &state);
        EXPECT_EQ(stats.filterRecords, blocks.size());
        const lztest::DecodeResult result = rig.Decode(packed, int64_t(original.size()), solid);
        ASSERT_EQ(result.output.size(), original.size()) << file;
        EXPECT_TRUE(result.output == original) << file;
    }
}

}  // namespace
