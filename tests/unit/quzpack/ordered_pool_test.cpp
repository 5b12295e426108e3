// Jobs on several threads, results in number order: whatever the thread count the
// writer sees the same sequence, never more than `ahead` results wait, and a failing
// job fails where it stands in the order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "quzpack/ordered_pool.hpp"

namespace {

TEST(OrderedPool, ResultsComeInOrderWhateverTheThreads) {
    for (unsigned threads : {1u, 2u, 4u, 8u}) {
        // Later jobs finish first: the pool must still hand them out in order.
        OrderedPool<size_t> pool(20, threads, 3, [](size_t i) {
            std::this_thread::sleep_for(std::chrono::microseconds((20 - i) * 200));
            return i * i;
        });
        for (size_t i = 0; i < 20; ++i) EXPECT_EQ(pool.Take(i), i * i) << threads;
    }
}

TEST(OrderedPool, StartsNoMoreThanAheadBeyondTheTakenOne) {
    std::atomic<size_t> started{0};
    OrderedPool<int> pool(50, 4, 2, [&](size_t) {
        started++;
        return 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Job 0 (waited for) and up to 2 beyond it: 3 at most.
    EXPECT_LE(started.load(), 3u);
    for (size_t i = 0; i < 50; ++i) pool.Take(i);
    EXPECT_EQ(started.load(), 50u);
}

TEST(OrderedPool, AFailingJobThrowsInItsPlace) {
    OrderedPool<int> pool(10, 3, 4, [](size_t i) -> int {
        if (i == 5) throw std::runtime_error("job 5");
        return int(i);
    });
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(pool.Take(i), int(i));
    EXPECT_THROW(pool.Take(5), std::runtime_error);
    // Destroying the pool now must not hang on the jobs never started.
}

}  // namespace
