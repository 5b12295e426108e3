#pragma once
// All dynamic memory of the module comes from the process heap through these wrappers
// (HeapAlloc on Windows, malloc on POSIX). They return null on failure and never report;
// a caller that cannot go on calls errorReporter.OutOfMemory().

#include <cstddef>
#include <cstdint>

// Uninitialised memory of size bytes, or null.
void* MemAlloc(size_t size);

// MemAlloc for a null block; otherwise resizes (the block may move). On failure the
// result is null and the old block stays allocated.
void* MemRealloc(void* block, size_t size);

// Frees a block; null is ignored.
void MemFree(void* block);

// Tests only: the n-th allocation (MemAlloc or MemRealloc) from now fails, once; 0 turns
// the injection off. Lets tests reach every out-of-memory path.
void MemFailNthAllocation(int32_t n);

// Objects on the heap without the C++ runtime: construct in MemAlloc'd memory; null when
// memory is exhausted. MemDelete runs the destructor and frees; null is ignored.
struct MemPlacement {};
inline void* operator new(size_t, void* where, MemPlacement) noexcept { return where; }
inline void operator delete(void*, void*, MemPlacement) noexcept {}

template <class T, class... Args>
T* MemNew(Args&&... args) {
    void* memory = MemAlloc(sizeof(T));
    if (memory == nullptr) return nullptr;
    return new (memory, MemPlacement()) T(static_cast<Args&&>(args)...);
}

template <class T>
void MemDelete(T* object) {
    if (object == nullptr) return;
    object->~T();
    MemFree(object);
}
