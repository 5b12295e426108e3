// The PPMd heap allocator against offsets worked out by hand for a 1 MiB heap:
//     size = 1048576, size2 = 12 * (1048576 / 8 / 12 * 7) = 917448, size1 = 131128
//     units area 131128..1048576 (76454 units), text area 0..131128
#include <gtest/gtest.h>

#include <cstring>

#include "decompression/ppm_allocator.hpp"

namespace {

constexpr uint32_t kSize1 = 131128;
constexpr uint32_t kHeapSize = 1048576;

uint32_t LinkOf(const PpmAllocator& a, uint32_t block) {
    uint32_t link;
    std::memcpy(&link, a.heap + block, 4);
    return link;
}

// Marks a block as in use the way the model does: its first bytes hold a record.
void Use(PpmAllocator& a, uint32_t block) { std::memset(a.heap + block, 0, 2); }

class PpmAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(a.Start(1));
        a.Reset();
    }
    PpmAllocator a;
};

TEST(PpmAllocatorClasses, UnitClassesFollowTheSteps) {
    const struct {
        uint32_t units;
        int32_t cls;
        uint32_t classUnits;
    } cases[] = {{1, 0, 1},    {4, 3, 4},    {5, 4, 6},      {6, 4, 6},
                 {7, 5, 8},    {12, 7, 12},  {13, 8, 15},    {24, 11, 24},
                 {25, 12, 28}, {29, 13, 32}, {127, 37, 128}, {128, 37, 128}};
    for (const auto& c : cases) {
        EXPECT_EQ(PpmAllocator::UnitClass(c.units), c.cls) << c.units;
        EXPECT_EQ(PpmAllocator::ClassUnits(c.cls), c.classUnits) << c.units;
    }
}

TEST_F(PpmAllocatorTest, ResetLaysOutTextAndUnits) {
    EXPECT_EQ(a.heapLimit, 87381u * 12);
    EXPECT_EQ(a.textTop, 0u);
    EXPECT_EQ(a.textLimit, kSize1);
    EXPECT_EQ(a.unitsBase, kSize1);
    EXPECT_EQ(a.lowFree, kSize1);
    EXPECT_EQ(a.highFree, kHeapSize);
    EXPECT_EQ(a.glueCountdown, 0);
}

TEST_F(PpmAllocatorTest, ContextsFromTheTopArraysFromTheBottomFreeBlocksReused) {
    EXPECT_EQ(a.AllocContext(), kHeapSize - 12);
    EXPECT_EQ(a.AllocContext(), kHeapSize - 24);
    // 5 units take a 6-unit block (class 4).
    EXPECT_EQ(a.AllocUnits(5), kSize1);
    EXPECT_EQ(a.lowFree, kSize1 + 72);
    a.FreeUnits(kSize1, 5);
    EXPECT_EQ(a.freeLists[4], kSize1);
    EXPECT_EQ(a.AllocUnits(6), kSize1);
    EXPECT_EQ(a.freeLists[4], 0u);
    // A 128-unit request on an empty free list is cut from lowFree.
    EXPECT_EQ(a.AllocUnits(128), kSize1 + 72);
    EXPECT_EQ(a.lowFree, kSize1 + 72 + 1536);
}

TEST_F(PpmAllocatorTest, GrowAndShrinkMoveOnlyBetweenClasses) {
    const uint32_t two = a.AllocUnits(2);
    EXPECT_EQ(a.GrowUnits(two, 2), kSize1 + 24);  // 3 units: class 2, new block
    EXPECT_EQ(a.freeLists[1], two);               // the old block back to class 1
    const uint32_t four = a.AllocUnits(4);
    EXPECT_EQ(a.GrowUnits(four, 5 - 1), kSize1 + 24 + 36 + 48);  // 4 -> 5 units: class 4
    const uint32_t six = kSize1 + 24 + 36 + 48;
    EXPECT_EQ(a.GrowUnits(six, 5), six);  // 5 -> 6 units: same class 4, same block
    // Shrinking 6 -> 2 units takes the free 2-unit block and frees the 6-unit one.
    EXPECT_EQ(a.ShrinkUnits(six, 6, 2), two);
    EXPECT_EQ(a.freeLists[4], six);
    EXPECT_EQ(a.freeLists[1], 0u);
}

TEST_F(PpmAllocatorTest, ShrinkWithoutAFreeBlockSplitsTheTail) {
    const uint32_t big = a.AllocUnits(128);
    EXPECT_EQ(a.ShrinkUnits(big, 128, 1), big);
    // 127 spare units: not a class, so 124 (class 36) and then 3 (class 2).
    EXPECT_EQ(a.freeLists[36], big + 12);
    EXPECT_EQ(a.freeLists[2], big + 12 + 124 * 12);
}

TEST_F(PpmAllocatorTest, MergeJoinsNeighboursAndCutsLongRuns) {
    // Use up the whole units area: 597 blocks of 128 units leave 38 units.
    uint32_t blocks[597];
    for (uint32_t& block : blocks) {
        block = a.AllocUnits(128);
        Use(a, block);
    }
    EXPECT_EQ(a.highFree - a.lowFree, 38u * 12);
    const uint32_t first = a.AllocUnits(1);
    const uint32_t second = a.AllocUnits(1);
    const uint32_t third = a.AllocUnits(1);
    const uint32_t rest32 = a.AllocUnits(32);
    const uint32_t rest3 = a.AllocUnits(3);
    Use(a, first), Use(a, second), Use(a, third), Use(a, rest32), Use(a, rest3);
    EXPECT_EQ(a.lowFree, a.highFree);
    EXPECT_EQ(second, first + 12);
    EXPECT_EQ(third, first + 24);

    a.FreeUnits(first, 1);
    a.FreeUnits(second, 1);
    a.FreeUnits(third, 1);
    a.FreeUnits(blocks[10], 128);
    a.FreeUnits(blocks[11], 128);

    // No 2-unit block and no room: the first slow path merges. The three single units
    // become one 3-unit block, which is split into 2 + 1; the two 128-unit neighbours
    // become 256 units and go back as two 128-unit pieces.
    EXPECT_EQ(a.AllocUnits(2), first);
    EXPECT_EQ(a.glueCountdown, 255);
    EXPECT_EQ(a.freeLists[0], first + 24);
    EXPECT_EQ(a.freeLists[2], 0u);
    EXPECT_EQ(a.freeLists[37], blocks[11]);
    EXPECT_EQ(LinkOf(a, blocks[11]), blocks[10]);
    EXPECT_EQ(LinkOf(a, blocks[10]), 0u);

    // Class 37 is served from its list; then nothing larger is free and the units come
    // from the top of the text area, 128 units at a time.
    EXPECT_EQ(a.AllocUnits(128), blocks[11]);
    EXPECT_EQ(a.AllocUnits(128), blocks[10]);
    EXPECT_EQ(a.AllocUnits(128), kSize1 - 1536);
    EXPECT_EQ(a.glueCountdown, 254);
    EXPECT_EQ(a.textLimit, kSize1 - 1536);
    EXPECT_EQ(a.unitsBase, kSize1 - 1536);
}

TEST_F(PpmAllocatorTest, TextAreaCarvingStopsWhenTheTextIsFull) {
    // Take every unit, then carve until the text area (131128 bytes) is nearly gone.
    while (a.highFree - a.lowFree >= 1536) Use(a, a.AllocUnits(128));
    while (a.highFree != a.lowFree) Use(a, a.AllocContext());
    uint32_t carved = 0;
    for (;;) {
        const uint32_t block = a.AllocUnits(128);
        if (block == 0) break;
        Use(a, block);
        ++carved;
    }
    // Carving needs more than 1536 bytes above textTop: 131128 / 1536 = 85 rest 568.
    EXPECT_EQ(carved, 85u);
    EXPECT_EQ(a.textLimit, kSize1 - 85u * 1536);
    a.textTop = 0;
    EXPECT_NE(a.AllocContext(), 0u);  // 12 bytes still fit
}

TEST_F(PpmAllocatorTest, SameSizeKeepsTheHeapOtherSizeReplacesIt) {
    uint8_t* heap = a.heap;
    ASSERT_TRUE(a.Start(1));
    EXPECT_EQ(a.heap, heap);
    ASSERT_TRUE(a.Start(2));
    EXPECT_EQ(a.size, 2u << 20);
    EXPECT_EQ(a.heapLimit, (2u << 20) / 12 * 12);
    a.Stop();
    EXPECT_FALSE(a.HasHeap());
}

}  // namespace
