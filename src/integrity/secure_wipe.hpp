// Overwrites secrets (passwords, keys, hash states) so that the compiler cannot drop the
// stores as dead: the empty assembly statement tells it the memory is still read.
#pragma once
#include <cstddef>

inline void WipeSecret(void* memory, size_t size) {
    __builtin_memset(memory, 0, size);
    __asm__ __volatile__("" : : "r"(memory) : "memory");
}
