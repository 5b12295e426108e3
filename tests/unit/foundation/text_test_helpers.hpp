// Small helpers shared by the string, code-page, path and wildcard tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/code_pages.hpp"
#include "foundation/strings.hpp"

namespace text_test {

inline const wchar16* W(const std::u16string& s) {
    return reinterpret_cast<const wchar16*>(s.c_str());
}

inline std::u16string FromWide(const wchar16* s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s), WideLen(s));
}

// The narrow form of a wide text in this build's narrow encoding (ANSI code page, or
// UTF-8 on POSIX).
inline std::string Narrow(const std::u16string& wide) {
    char buffer[4096];
    EXPECT_TRUE(WideToNarrow(W(wide), buffer, sizeof(buffer)));
    return buffer;
}

// Whether narrow text is UTF-8 here (POSIX) rather than a single-byte ANSI code page (Wine:
// cp1252).
inline bool NarrowIsUtf8() {
    wchar16 out[8];
    NarrowToWide("\xC3\xA9", out, 8);
    return out[0] == 0xE9 && out[1] == 0;
}

// A buffer with guard bytes on both sides, to show that nothing is written outside it.
template <typename T>
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size, T fill = T(0x5A))
        : size_(size), storage_(size + 2 * Guard, GuardValue()) {
        for (size_t i = 0; i < size; i++) storage_[Guard + i] = fill;
    }
    T* data() { return storage_.data() + Guard; }
    size_t size() const { return size_; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < Guard; i++)
            if (storage_[i] != GuardValue() || storage_[Guard + size_ + i] != GuardValue())
                return false;
        return true;
    }

private:
    static constexpr size_t Guard = 64;
    static T GuardValue() { return T(0x7B); }
    size_t size_;
    std::vector<T> storage_;
};

// Sets LeadByteTable to a double-byte code page with the given lead bytes for the
// lifetime of the object (the real table of the test machine is restored afterwards).
class FakeDoubleByteCodePage {
public:
    explicit FakeDoubleByteCodePage(std::initializer_list<unsigned char> leadBytes) {
        std::memcpy(saved_, LeadByteTable, sizeof(saved_));
        std::memset(LeadByteTable, 0, sizeof(saved_));
        for (unsigned char b : leadBytes) LeadByteTable[b] = 1;
        LeadByteTable[256] = 1;
    }
    ~FakeDoubleByteCodePage() { std::memcpy(LeadByteTable, saved_, sizeof(saved_)); }

private:
    uint8_t saved_[257];
};

}  // namespace text_test
