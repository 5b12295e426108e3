#pragma once
// Tables the match search reads at random. Tables of a large page or more come from the
// platform's large-table memory (see packer_platform.hpp: large pages where the system
// gives them, so that random reads over megabytes do not also miss the address
// translation cache); smaller ones from the heap, which a packer run of many small files
// reuses instead of mapping and unmapping pages for every file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "packer_platform.hpp"

template <typename T>
class LargeTable {
public:
    LargeTable() = default;
    ~LargeTable() { Free(); }
    LargeTable(const LargeTable&) = delete;
    LargeTable& operator=(const LargeTable&) = delete;

    // `count` entries, all `value`. Throws std::bad_alloc when the memory is not there.
    void Assign(size_t count, T value) {
        if (count != count_) {
            Free();
            if (count == 0) return;
            const size_t bytes = count * sizeof(T);
            void* memory = bytes >= kLargePage ? packer_platform::AllocateLargeTable(bytes)
                                               : std::malloc(bytes);
            if (memory == nullptr) throw std::bad_alloc();
            data_ = static_cast<T*>(memory);
            count_ = count;
        }
        std::fill(data_, data_ + count_, value);
    }

    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }

private:
    static constexpr size_t kLargePage = size_t(2) << 20;

    void Free() {
        const size_t bytes = count_ * sizeof(T);
        if (bytes >= kLargePage)
            packer_platform::FreeLargeTable(data_, bytes);
        else
            std::free(data_);
        data_ = nullptr;
        count_ = 0;
    }

    T* data_ = nullptr;
    size_t count_ = 0;
};

using PositionTable = LargeTable<uint32_t>;
