#pragma once
// Tables the match search reads at random, from the platform's large-table memory (see
// packer_platform.hpp: large pages where the system gives them, so that random reads
// over megabytes do not also miss the address translation cache).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "packer_platform.hpp"

template <typename T>
class LargeTable {
public:
    LargeTable() = default;
    ~LargeTable() { packer_platform::FreeLargeTable(data_, count_ * sizeof(T)); }
    LargeTable(const LargeTable&) = delete;
    LargeTable& operator=(const LargeTable&) = delete;

    // `count` entries, all `value`. Throws std::bad_alloc when the memory is not there.
    void Assign(size_t count, T value) {
        if (count != count_) {
            packer_platform::FreeLargeTable(data_, count_ * sizeof(T));
            data_ = nullptr;
            count_ = 0;
            if (count == 0) return;
            data_ = static_cast<T*>(packer_platform::AllocateLargeTable(count * sizeof(T)));
            if (data_ == nullptr) throw std::bad_alloc();
            count_ = count;
        }
        std::fill(data_, data_ + count_, value);
    }

    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }

private:
    T* data_ = nullptr;
    size_t count_ = 0;
};

using PositionTable = LargeTable<uint32_t>;
