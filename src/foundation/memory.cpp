/*
 * Heap wrappers over the system heap, with a countdown that makes one chosen allocation return
 * null for tests.
 */
#include "foundation/memory.hpp"

#include "foundation/system_heap.hpp"

namespace {
// Allocations left before the injected failure; 0: no injection.
int32_t failCountdown = 0;

bool InjectedFailure() {
    if (failCountdown == 0) return false;
    // With n = 1 the very next allocation fails; the countdown then stays at 0, so the injection
    // turns itself off.
    return --failCountdown == 0;
}
}  // namespace

void MemFailNthAllocation(int32_t n) { failCountdown = n > 0 ? n : 0; }

void* MemAlloc(size_t size) {
    if (InjectedFailure()) return nullptr;
    return SystemHeapAlloc(size);
}

void* MemRealloc(void* block, size_t size) {
    if (block == nullptr) return MemAlloc(size);
    if (InjectedFailure()) return nullptr;
    return SystemHeapRealloc(block, size);
}

void MemFree(void* block) {
    if (block != nullptr) SystemHeapFree(block);
}
