// The little the compiler expects from a C++ runtime, for a module linked without one:
// the memory functions it calls for copies and clears, the allocation operators (on the
// module's heap wrappers), the pure-virtual trap, and the global constructors.
// Built with -fno-builtin so that these loops do not turn into calls to themselves.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "foundation/memory.hpp"

extern "C" {

void* memcpy(void* dest, const void* src, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(dest);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    while (count-- != 0) *d++ = *s++;
    return dest;
}

void* memmove(void* dest, const void* src, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(dest);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    if (d < s) {
        while (count-- != 0) *d++ = *s++;
    } else {
        while (count-- != 0) d[count] = s[count];
    }
    return dest;
}

void* memset(void* dest, int byte, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(dest);
    while (count-- != 0) *d++ = static_cast<unsigned char>(byte);
    return dest;
}

int memcmp(const void* a, const void* b, size_t count) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (; count != 0; --count, ++x, ++y)
        if (*x != *y) return *x < *y ? -1 : 1;
    return 0;
}

// Destructors of function-local statics would be registered here; the process ends with
// ExitProcess and needs none of them.
int atexit(void (*)(void)) { return 0; }

// A call through an unfinished object: there is no sensible way on.
void __cxa_pure_virtual() { ExitProcess(2); }

// The linker's list of global constructors: a count or -1 first, then the functions,
// then a null entry.
typedef void (*Constructor)();
extern Constructor __CTOR_LIST__[];

}  // extern "C"

void RunGlobalConstructors() {
    uintptr_t count = reinterpret_cast<uintptr_t>(__CTOR_LIST__[0]);
    if (count == static_cast<uintptr_t>(-1)) {
        count = 0;
        while (__CTOR_LIST__[count + 1] != nullptr) ++count;
    }
    // The list runs in reverse, as the usual start-up code does.
    for (uintptr_t i = count; i >= 1; --i) __CTOR_LIST__[i]();
}

void* operator new(size_t size) { return MemAlloc(size); }
void* operator new[](size_t size) { return MemAlloc(size); }
void operator delete(void* block) noexcept { MemFree(block); }
void operator delete[](void* block) noexcept { MemFree(block); }
void operator delete(void* block, size_t) noexcept { MemFree(block); }
void operator delete[](void* block, size_t) noexcept { MemFree(block); }
