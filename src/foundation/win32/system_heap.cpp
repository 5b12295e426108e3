/*
 * Allocates, resizes and frees blocks on the process's default heap with no flags, so a failed
 * allocation returns null instead of raising an exception.
 */
#include "foundation/system_heap.hpp"

#include <windows.h>

void* SystemHeapAlloc(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void* SystemHeapRealloc(void* block, size_t size) {
    return HeapReAlloc(GetProcessHeap(), 0, block, size);
}

void SystemHeapFree(void* block) { HeapFree(GetProcessHeap(), 0, block); }
