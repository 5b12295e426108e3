// The portable conversions: UTF-8, little-endian byte pairs and the shared OEM buffer.
#include "foundation/code_pages.hpp"

// One buffer serves the whole process, so a second OemToAnsiShared call overwrites the name the
// first one returned; copy the result before calling again.
char OemNameBuffer[kNameBufferSize];

char* OemToAnsiShared(const char* src) {
    // The whole array's size is passed, so a converted name longer than kNameBufferSize - 1 bytes
    // is cut at a character boundary.
    OemToAnsi(src, OemNameBuffer, sizeof(OemNameBuffer));
    return OemNameBuffer;
}

namespace {

// Continuation bytes have the form 10xxxxxx; the terminating zero byte does not, which is what
// stops the inner loops at the end of the string.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

// The lead byte picks how many continuation bytes follow, and six bits from each are appended. For
// example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, so one unit 0x00E9.
void Utf8ToWide(const char* src, wchar16* dest, size_t destSize) {
    if (destSize == 0) return;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    size_t left = destSize - 1;  // one unit is kept for the terminator
    size_t out = 0;
    for (;;) {
        unsigned int b = *s;
        if (b == 0) break;
        unsigned int codePoint;
        int continuations;
        if (b < 0x80) {
            codePoint = b;
            continuations = 0;
        } else if ((b >> 5) == 6) {
            codePoint = b & 0x1F;
            continuations = 1;
        } else if ((b >> 4) == 0xE) {
            codePoint = b & 0x0F;
            continuations = 2;
        } else if ((b >> 3) == 0x1E) {
            codePoint = b & 0x07;
            continuations = 3;
        } else {
            // A stray continuation byte or a lead byte of F8 and above ends the output here;
            // nothing is replaced or skipped.
            break;
        }
        // The terminator fails the continuation test, so nothing past it is read.
        bool complete = true;
        for (int i = 1; i <= continuations; i++) {
            if (!IsContinuation(s[i])) {
                complete = false;
                break;
            }
            codePoint = (codePoint << 6) | (s[i] & 0x3F);
        }
        if (!complete) break;
        // Code points up to 0xFFFF take one unit; this includes overlong forms and encoded
        // surrogates, which are copied through unchanged.
        if (codePoint <= 0xFFFF) {
            if (left < 1) break;
            dest[out++] = static_cast<wchar16>(codePoint);
            left--;
        } else {
            // A supplementary character needs two free units or it is left out whole. Values above
            // 0x10FFFF, which the F5 to F7 leads can produce, end the output. For example, U+1F600
            // gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            if (left < 2 || codePoint > 0x10FFFF) break;
            dest[out++] = static_cast<wchar16>(0xD800 + ((codePoint - 0x10000) >> 10));
            dest[out++] = static_cast<wchar16>(0xDC00 + (codePoint & 0x3FF));
            left -= 2;
        }
        s += 1 + continuations;
    }
    dest[out] = 0;
}

// The lead byte ranges exclude C0, C1 and F5 to FF, so those bytes and lone continuation bytes
// fall to the final else and cost one byte each.
size_t DecodeUtf8Char(const char* src, size_t left, uint32_t* codePoint) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    if (left == 0 || s[0] == 0) {
        *codePoint = 0;
        return 0;
    }
    unsigned int b = s[0];
    if (b < 0x80) {
        *codePoint = b;
        return 1;
    }
    size_t continuations;
    uint32_t minimum;
    uint32_t value;
    if (b >= 0xC2 && b <= 0xDF) {
        continuations = 1;
        minimum = 0x80;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        continuations = 2;
        minimum = 0x800;
        value = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        continuations = 3;
        minimum = 0x10000;
        value = b & 0x07;
    } else {
        *codePoint = 0xFFFD;
        return 1;
    }
    size_t i = 1;
    // The loop stops at the expected count, at the `left` limit, or at the first byte that is not
    // a continuation (a zero byte included).
    for (; i <= continuations && i < left && IsContinuation(s[i]); i++)
        value = (value << 6) | (s[i] & 0x3F);
    // For example, E2 82 41 stops at i = 2 and returns 2, so the 41 is decoded next as 'A' instead
    // of being swallowed.
    if (i <= continuations) {
        // A cut sequence: the bytes read so far stand for one replacement character.
        *codePoint = 0xFFFD;
        return i;
    }
    // Overlong forms are checked only now that the whole sequence is read: E0 80 80 decodes to 0,
    // below 0x800, so it gives U+FFFD but still uses 3 bytes. ED A0 80 decodes to the surrogate
    // 0xD800 and is replaced the same way.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) value = 0xFFFD;
    *codePoint = value;
    return continuations + 1;
}

bool Utf8ToWideReplacing(const char* src, wchar16* dest, size_t destSize) {
    if (destSize == 0) return false;
    size_t left = destSize - 1;
    size_t out = 0;
    bool fits = true;
    for (;;) {
        uint32_t codePoint;
        // The largest size_t is passed as the limit, so only the terminating zero byte bounds the
        // reading.
        size_t used = DecodeUtf8Char(src, static_cast<size_t>(-1), &codePoint);
        if (used == 0) break;
        size_t need = codePoint > 0xFFFF ? 2 : 1;
        // Checking the whole need first keeps a surrogate pair from being split when only one unit
        // is left.
        if (need > left) {
            fits = false;
            break;
        }
        if (need == 2) {
            dest[out++] = static_cast<wchar16>(0xD800 + ((codePoint - 0x10000) >> 10));
            dest[out++] = static_cast<wchar16>(0xDC00 + (codePoint & 0x3FF));
        } else {
            dest[out++] = static_cast<wchar16>(codePoint);
        }
        left -= need;
        src += used;
    }
    dest[out] = 0;
    return fits;
}

size_t EncodeUtf8Char(uint32_t codePoint, char* out) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
    if (codePoint < 0x80) {
        bytes[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
    bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    return 4;
}

bool WideToUtf8(const wchar16* src, char* dest, size_t destSize) {
    if (destSize == 0) return false;
    size_t left = destSize - 1;
    size_t out = 0;
    bool fits = true;
    while (*src != 0) {
        unsigned int codePoint = *src;
        size_t used = 1;
        // A high surrogate followed by a low one is joined. For example, D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. When src[0] is a high surrogate, src[1] is at worst the
        // terminator, so it can be read.
        if (codePoint >= 0xD800 && codePoint < 0xDC00 && src[1] >= 0xDC00 && src[1] < 0xE000) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (src[1] - 0xDC00);
            used = 2;
        } else if (codePoint >= 0xD800 && codePoint < 0xE000) {
            codePoint = 0xFFFD;  // unpaired surrogate
        }
        char bytes[4];
        size_t count = EncodeUtf8Char(codePoint, bytes);
        // Each character's bytes are written all or not at all, so the output never ends in a
        // partial sequence.
        if (count > left) {
            fits = false;
            break;
        }
        for (size_t i = 0; i < count; i++) dest[out++] = bytes[i];
        left -= count;
        src += used;
    }
    dest[out] = 0;
    return fits;
}

// dest must hold 2 * count bytes. The zero unit is written before the loop stops, so the output
// ends with two zero bytes when the terminator comes within count units.
uint8_t* WideToLeBytes(const wchar16* src, uint8_t* dest, size_t count) {
    for (size_t i = 0; i < count; i++) {
        wchar16 unit = src[i];
        dest[2 * i] = static_cast<uint8_t>(unit & 0xFF);
        dest[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
        if (unit == 0) break;
    }
    return dest;
}

wchar16* LeBytesToWide(const uint8_t* src, wchar16* dest, size_t count) {
    for (size_t i = 0; i < count; i++) {
        // The low byte comes first. For example, the bytes 41 00 give the unit 0x0041.
        wchar16 unit = static_cast<wchar16>(src[2 * i] | (src[2 * i + 1] << 8));
        dest[i] = unit;
        if (unit == 0) break;
    }
    return dest;
}
