// POSIX half of the name comparison: narrow names are UTF-8 and compare by their code
// points after simple case folding, so "Ä" equals "ä" as under the Windows locale rules.
#include "foundation/code_pages.hpp"
#include "foundation/posix/unicode_case.hpp"
#include "foundation/strings.hpp"

namespace {

// U+FFFD from the decoder is genuine only when it came from its own encoding EF BF BD.
bool IsMalformed(const char* s, size_t used, uint32_t codePoint) {
    return codePoint == 0xFFFD && !(used == 3 && static_cast<unsigned char>(s[0]) == 0xEF);
}

// Decodes both strings character by character, at most n bytes of each. A malformed
// byte compares as itself, above every character, so distinct byte strings never
// compare equal by accident.
int CompareFolded(const char* a, const char* b, size_t n) {
    size_t leftA = n;
    size_t leftB = n;
    for (;;) {
        uint32_t x;
        uint32_t y;
        size_t usedA = DecodeUtf8Char(a, leftA, &x);
        size_t usedB = DecodeUtf8Char(b, leftB, &y);
        if (usedA == 0 || usedB == 0) return usedA == usedB ? 0 : usedA == 0 ? -1 : 1;
        if (IsMalformed(a, usedA, x)) x = 0x110000 + static_cast<unsigned char>(*a);
        if (IsMalformed(b, usedB, y)) y = 0x110000 + static_cast<unsigned char>(*b);
        x = LowerCaseOf(x);
        y = LowerCaseOf(y);
        if (x != y) return x < y ? -1 : 1;
        if (x >= 0x110000) {
            // Malformed: step one byte at a time on both sides so they stay aligned.
            usedA = usedB = 1;
        }
        a += usedA;
        b += usedB;
        leftA -= usedA;
        leftB -= usedB;
    }
}

}  // namespace

int CompareNoCase(const char* a, const char* b) {
    return CompareFolded(a, b, static_cast<size_t>(-1));
}

int CompareNoCaseN(const char* a, const char* b, size_t n) { return CompareFolded(a, b, n); }
