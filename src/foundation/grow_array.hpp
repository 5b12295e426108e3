#pragma once
// GrowArray: a growable array of plain elements (bytes, 16-bit units, 32-bit integers)
// on the process heap. Growth: capacity + capacity / 4 + 32, or the count needed when
// that is larger, so adding one at a time gives 0, 32, 72, 122, ...
// Running out of memory ends the process (errorReporter.OutOfMemory, exit code 8).

#include <cstddef>
#include <cstdint>

#include "foundation/memory.hpp"

// Makes room for count elements of elementSize bytes: grows *data to the next capacity
// when *capacity < count. Ends the process when memory (or the 32-bit size) runs out.
void GrowStorage(void** data, int32_t* capacity, int32_t count, size_t elementSize);

// count + n, ending the process when the sum leaves the 32-bit range or n is negative.
int32_t GrownCount(int32_t count, int32_t n);

template <class T>
class GrowArray {
public:
    GrowArray() : data(nullptr), count(0), capacity(0) {}
    ~GrowArray() { MemFree(data); }
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;

    // Adds n elements at the end; they are not initialised.
    void Add(int32_t n) {
        count = GrownCount(count, n);
        if (capacity < count) {
            void* storage = data;
            GrowStorage(&storage, &capacity, count, sizeof(T));
            data = static_cast<T*>(storage);
        }
    }

    // Adds n elements copied from items.
    void Append(const T* items, int32_t n) {
        int32_t at = count;
        Add(n);
        for (int32_t i = 0; i < n; ++i) data[at + i] = items[i];
    }

    void Push(const T& item) {
        Add(1);
        data[count - 1] = item;
    }

    // Frees the elements: empty, nothing allocated.
    void Reset() {
        MemFree(data);
        data = nullptr;
        count = 0;
        capacity = 0;
    }

    T& operator[](int32_t index) { return data[index]; }
    const T& operator[](int32_t index) const { return data[index]; }

    T* data;
    int32_t count;
    int32_t capacity;
};
