// Case mapping used for name comparison and upper-casing on POSIX, where no locale
// service with the Windows rules exists.
#include "foundation/posix/unicode_case.hpp"

namespace {

// Ranges where upper and lower case alternate: even (or odd) code point upper, next lower.
bool IsUpperOfPair(uint32_t c) {
    if (c >= 0x100 && c <= 0x12F) return (c & 1) == 0;
    if (c >= 0x132 && c <= 0x137) return (c & 1) == 0;
    if (c >= 0x139 && c <= 0x148) return (c & 1) == 1;
    if (c >= 0x14A && c <= 0x177) return (c & 1) == 0;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) == 1;
    if (c >= 0x460 && c <= 0x481) return (c & 1) == 0;
    if (c >= 0x48A && c <= 0x4BF) return (c & 1) == 0;
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) == 1;
    if (c >= 0x4D0 && c <= 0x52F) return (c & 1) == 0;
    return false;
}

}  // namespace

uint32_t LowerCaseOf(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    if (IsUpperOfPair(c)) return c + 1;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c == 0x3C2) return 0x3C3;  // final sigma compares like sigma
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c == 0x4C0) return 0x4CF;
    return c;
}

uint32_t UpperCaseOf(uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c < 0xE0) return c;
    if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return 'I';
    if (c > 0x100 && IsUpperOfPair(c - 1)) return c - 1;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 37;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 63;
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c == 0x4CF) return 0x4C0;
    return c;
}
