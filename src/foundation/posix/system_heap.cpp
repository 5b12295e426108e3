#include "foundation/system_heap.hpp"

#include <stdlib.h>
#include <sys/mman.h>

namespace {

// Large blocks (the PPMd model's heap, the window) are read at random: on 2 MiB pages the
// processor finds their addresses without walking the page tables for most reads, which
// makes model decoding about a quarter faster. They start on a 2 MiB boundary so that
// every part of them can lie on such pages; the advice is only a hint to the kernel.
constexpr size_t kLargePage = size_t(1) << 21;
constexpr size_t kLargeBlock = size_t(4) << 20;

}  // namespace

// malloc(0) may give null; the heap of Windows gives a block, and callers take null
// for exhausted memory, so ask for one byte instead.
void* SystemHeapAlloc(size_t size) {
    if (size < kLargeBlock) return malloc(size != 0 ? size : 1);
    void* block = nullptr;
    if (posix_memalign(&block, kLargePage, size) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void* SystemHeapRealloc(void* block, size_t size) { return realloc(block, size != 0 ? size : 1); }

void SystemHeapFree(void* block) { free(block); }
