/*
 * Growth helpers behind GrowArray: GrownCount checks the new element count, then GrowStorage
 * enlarges the block when capacity falls short. Both end the process through
 * errorReporter.OutOfMemory instead of returning failure.
 */
#include "foundation/grow_array.hpp"

#include "foundation/error_reporter.hpp"

int32_t GrownCount(int32_t count, int32_t n) {
    // Testing n against INT32_MAX - count avoids computing an overflowing sum.
    if (n < 0 || n > INT32_MAX - count) errorReporter.OutOfMemory();
    return count + n;
}

void GrowStorage(void** data, int32_t* capacity, int32_t count, size_t elementSize) {
    if (*capacity >= count) return;
    // Grow by a quarter plus 32 so that adding one element at a time stays cheap.
    int64_t wanted = static_cast<int64_t>(*capacity) + *capacity / 4 + 32;
    // Example: capacity 32 grows to 72, but a count of 100 jumps straight to 100.
    if (wanted < count) wanted = count;
    if (wanted > INT32_MAX) wanted = INT32_MAX;
    uint64_t bytes = static_cast<uint64_t>(wanted) * elementSize;
    if (bytes > static_cast<uint64_t>(SIZE_MAX)) errorReporter.OutOfMemory();
    void* grown = MemRealloc(*data, static_cast<size_t>(bytes));
    if (grown == nullptr) errorReporter.OutOfMemory();
    *data = grown;
    *capacity = static_cast<int32_t>(wanted);
}
