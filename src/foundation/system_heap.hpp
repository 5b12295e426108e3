#pragma once
// The platform half of the heap wrappers (win32/system_heap.cpp: HeapAlloc on the
// process heap; posix/system_heap.cpp: malloc). Only memory.cpp calls these.

#include <cstddef>

void* SystemHeapAlloc(size_t size);
void* SystemHeapRealloc(void* block, size_t size);
void SystemHeapFree(void* block);
