// Heap wrappers with failure injection, GrowArray growth and NameList order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_reporter.hpp"
#include "foundation/grow_array.hpp"
#include "foundation/memory.hpp"
#include "foundation/name_list.hpp"
#include "support/ui_recorder.hpp"

namespace {

// Reinterprets the char16_t text as wchar16 without copying, so the pointer is valid only while
// the string lives.
const wchar16* W(const std::u16string& s) { return reinterpret_cast<const wchar16*>(s.c_str()); }
// Reads WideLen units back into a string that can be compared. A null pointer becomes <null>, so a
// missing result fails differently from an empty one.
std::u16string FromWide(const wchar16* s) {
    return s == nullptr ? u"<null>"
                        : std::u16string(reinterpret_cast<const char16_t*>(s), WideLen(s));
}

class ContainersTest : public ::testing::Test {
protected:
    // Passing 0 to MemFailNthAllocation here and again in TearDown keeps a failure armed by one
    // test from reaching the next.
    void SetUp() override {
        Recorder().Reset();
        errorReporter.Reset();
        MemFailNthAllocation(0);
    }
    void TearDown() override { MemFailNthAllocation(0); }
};

TEST_F(ContainersTest, GrowthSequenceOneAtATime) {
    GrowArray<uint8_t> array;
    std::vector<int32_t> capacities;
    // Traced from capacity 0, the capacity goes to 32, then 32+8+32=72, then 72+18+32=122, and so
    // on up to 359+89+32=480. That holds all 400 elements, so seven growths are recorded.
    for (int i = 0; i < 400; ++i) {
        int32_t before = array.capacity;
        array.Add(1);
        if (array.capacity != before) capacities.push_back(array.capacity);
    }
    // Each step: capacity + capacity / 4 + 32.
    std::vector<int32_t> expected = {32, 72, 122, 184, 262, 359, 480};
    EXPECT_EQ(capacities, expected);
    EXPECT_EQ(array.count, 400);
}

TEST_F(ContainersTest, LargeAddTakesTheCountNeeded) {
    struct Case {
        int32_t first, second, capacityAfterSecond;
    } cases[] = {
        {0, 100, 100},   // 32 would be too small
        {0, 20, 32},     // the regular step is enough
        {32, 1, 72},     // full array: one more grows by the step
        {32, 200, 232},  // the step (72) is too small: exactly the count
    };
    for (const Case& c : cases) {
        GrowArray<uint32_t> array;
        // Add takes a count of elements. With 32 filled and capacity 32, adding 200 needs 232,
        // which is more than the step's 72, so the count needed is taken.
        if (c.first > 0) array.Add(c.first);
        array.Add(c.second);
        EXPECT_EQ(array.capacity, c.capacityAfterSecond) << c.first << " + " << c.second;
        EXPECT_EQ(array.count, c.first + c.second);
    }
}

TEST_F(ContainersTest, ElementsSurviveGrowthAndResetFrees) {
    GrowArray<wchar16> array;
    for (int i = 0; i < 1000; ++i) array.Push(static_cast<wchar16>(i));
    // The 1000 pushes pass through several reallocations, and reading each index back checks that
    // growth kept the old elements.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(array[i], static_cast<wchar16>(i));
    array.Reset();
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.capacity, 0);
}

TEST_F(ContainersTest, InjectedFailureHitsTheNthAllocationOnce) {
    // Only allocations made after this call are counted. The second one returns null and the third
    // succeeds, so the injected failure fires once.
    MemFailNthAllocation(2);
    void* first = MemAlloc(16);
    void* second = MemAlloc(16);
    void* third = MemAlloc(16);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    MemFree(first);
    MemFree(second);  // null is ignored
    MemFree(third);
}

TEST_F(ContainersTest, FailedReallocKeepsTheOldBlock) {
    char* block = static_cast<char*>(MemAlloc(8));
    ASSERT_NE(block, nullptr);
    MemCopy(block, "1234567", 8);
    // MemRealloc counts as an allocation here. The failed call returns null and leaves the block
    // and its text in place; the next call, with the injection spent, moves them into the larger
    // block.
    MemFailNthAllocation(1);
    EXPECT_EQ(MemRealloc(block, 1 << 20), nullptr);
    EXPECT_STREQ(block, "1234567");
    char* grown = static_cast<char*>(MemRealloc(block, 1 << 20));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "1234567");
    MemFree(grown);
    void* fresh = MemRealloc(nullptr, 10);  // null: a plain allocation
    EXPECT_NE(fresh, nullptr);
    MemFree(fresh);
}

// Counts live instances through the shared counter, so the test can see whether MemNew ran the
// constructor and MemDelete ran the destructor.
struct Counted {
    explicit Counted(int* counter) : counter(counter) { ++*counter; }
    ~Counted() { --*counter; }
    int* counter;
};

TEST_F(ContainersTest, MemNewAndMemDelete) {
    int alive = 0;
    Counted* object = MemNew<Counted>(&alive);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(alive, 1);
    MemDelete(object);
    EXPECT_EQ(alive, 0);
    MemFailNthAllocation(1);
    // A failed allocation makes MemNew return null without running the constructor, so the counter
    // stays at 0.
    EXPECT_EQ(MemNew<Counted>(&alive), nullptr);
    EXPECT_EQ(alive, 0);
    MemDelete<Counted>(nullptr);
}

TEST_F(ContainersTest, GrowArrayOutOfMemoryEndsWithCode8) {
    // EXPECT_EXIT runs the block in a child process, so the armed failure and the exit with code 8
    // stay out of this test's process.
    EXPECT_EXIT(
        {
            GrowArray<uint8_t> array;
            MemFailNthAllocation(1);
            array.Add(1);
        },
        ::testing::ExitedWithCode(8), "E: Not enough memory");
}

TEST_F(ContainersTest, GrowArrayCountOverflowEndsWithCode8) {
    // The sum of 10 and INT32_MAX does not fit in the int32 count, and the array reports it as out
    // of memory instead of wrapping around.
    EXPECT_EXIT(
        {
            GrowArray<uint8_t> array;
            array.Add(10);
            array.Add(INT32_MAX);
        },
        ::testing::ExitedWithCode(8), "Not enough memory");
}

TEST_F(ContainersTest, NameListGivesTheWideFormOnlyWithItsName) {
    NameList list;
    EXPECT_EQ(list.AppendName("A", nullptr), 0u);
    // The temporary string behind W is gone before GetNext reads the wide form, so the later
    // comparison also shows that the list keeps its own copy.
    EXPECT_EQ(list.AppendName("B", W(u"B\u00e9")), 2u);
    EXPECT_EQ(list.AppendName("C", W(u"")), 4u);  // empty wide form: none
    EXPECT_EQ(list.count, 3);

    // Two passes show that Rewind restarts at the first name after GetNext has run off the end.
    for (int pass = 0; pass < 2; ++pass) {
        const char* narrow = nullptr;
        const wchar16* wide = nullptr;
        ASSERT_TRUE(list.GetNext(&narrow, &wide));
        EXPECT_STREQ(narrow, "A");
        EXPECT_EQ(wide, nullptr);
        ASSERT_TRUE(list.GetNext(&narrow, &wide));
        EXPECT_STREQ(narrow, "B");
        EXPECT_EQ(FromWide(wide), u"B\u00e9");
        ASSERT_TRUE(list.GetNext(&narrow, &wide));
        EXPECT_STREQ(narrow, "C");
        EXPECT_EQ(wide, nullptr);
        EXPECT_FALSE(list.GetNext(&narrow, &wide));
        EXPECT_EQ(narrow, nullptr);
        list.Rewind();
    }
}

TEST_F(ContainersTest, NameListSkipsWideFormsTheCallerDidNotAskFor) {
    NameList list;
    list.AppendName("one", W(u"ONE"));
    list.AppendName("two", W(u"TWO"));
    EXPECT_STREQ(list.GetNextNarrow(), "one");  // its wide form is passed over
    const char* narrow = nullptr;
    const wchar16* wide = nullptr;
    // The wide form skipped for the first name is not handed out with the second.
    ASSERT_TRUE(list.GetNext(&narrow, &wide));
    EXPECT_STREQ(narrow, "two");
    EXPECT_EQ(FromWide(wide), u"TWO");
    EXPECT_EQ(list.GetNextNarrow(), nullptr);
}

TEST_F(ContainersTest, NameListEmptyAndClear) {
    NameList list;
    const char* narrow = "x";
    // A null wide pointer is accepted, and an empty list still sets the narrow pointer to null.
    EXPECT_FALSE(list.GetNext(&narrow, nullptr));
    EXPECT_EQ(narrow, nullptr);
    list.AppendName("x", nullptr);
    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.GetNextNarrow(), nullptr);
    // After Clear, the next name added is the first one returned.
    list.AppendName("y", nullptr);
    EXPECT_STREQ(list.GetNextNarrow(), "y");
}

TEST_F(ContainersTest, GetNextCopyStaysInsideTheBuffers) {
    NameList list;
    list.AppendName("abcdefgh", W(u"ABCDEFGH"));
    list.AppendName("z", nullptr);
    char narrow[5];
    wchar16 wide[5];
    // The size 5 includes the terminator, so of eight characters four are copied into each buffer
    // and both strings are closed.
    ASSERT_TRUE(list.GetNextCopy(narrow, wide, 5));
    EXPECT_STREQ(narrow, "abcd");
    EXPECT_EQ(FromWide(wide), u"ABCD");
    ASSERT_TRUE(list.GetNextCopy(narrow, wide, 5));
    EXPECT_STREQ(narrow, "z");
    EXPECT_EQ(FromWide(wide), u"");  // no wide form: the empty string
    EXPECT_FALSE(list.GetNextCopy(narrow, wide, 5));
    list.Rewind();
    // A null narrow buffer makes GetNextCopy return false even though a name is waiting after
    // Rewind.
    EXPECT_FALSE(list.GetNextCopy(nullptr, wide, 5));
}

}  // namespace
