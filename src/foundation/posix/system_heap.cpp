#include "foundation/system_heap.hpp"

#include <stdlib.h>

// malloc(0) may give null; the heap of Windows gives a block, and callers take null
// for exhausted memory, so ask for one byte instead.
void* SystemHeapAlloc(size_t size) { return malloc(size != 0 ? size : 1); }

void* SystemHeapRealloc(void* block, size_t size) { return realloc(block, size != 0 ? size : 1); }

void SystemHeapFree(void* block) { free(block); }
