/*
 * Converts file times between POSIX stamps, broken-down local time and the stored form, which is a
 * packed MS-DOS word plus an optional extension. EncodeModificationTime clamps the year and packs
 * the word. It adds the extension only when an odd second or a remainder would otherwise be lost.
 * EncodeTimes builds on that result and appends the creation and access times.
 * DecodeModificationTime reverses only the modification part.
 */
#include "time_encoding.hpp"

#include "packer_platform.hpp"

LocalTime LocalTimeOf(int64_t seconds, uint32_t nanoseconds) {
    LocalTime local;
    packer_platform::LocalParts parts;
    // On failure the default LocalTime comes back with year 0, and EncodeModificationTime then
    // moves it to 1980-01-01.
    if (!packer_platform::ToLocalParts(seconds, parts))
        return local;  // year 0: clamped by the encoder
    local.year = parts.year;
    local.month = parts.month;
    local.day = parts.day;
    local.hour = parts.hour;
    local.minute = parts.minute;
    local.second = parts.second > 59 ? 59 : parts.second;  // a leap second
    local.remainder = nanoseconds / 100;
    return local;
}

EncodedTime EncodeModificationTime(const LocalTime& time) {
    EncodedTime encoded;
    LocalTime t = time;
    if (t.year < 1980) {
        t = LocalTime{1980, 1, 1, 0, 0, 0, 0};
        encoded.clamped = true;
    } else if (t.year > 2107) {
        t = LocalTime{2107, 12, 31, 23, 59, 58, 0};
        encoded.clamped = true;
    }
    // Years since 1980 sit in bits 25-31, followed by month, day, hour, minute and half the
    // second: 2024-03-15 10:30:45 stores 44, 3, 15, 10, 30 and 22.
    encoded.dosTime = (static_cast<uint32_t>(t.year - 1980) << 25) |
                      (static_cast<uint32_t>(t.month) << 21) |
                      (static_cast<uint32_t>(t.day) << 16) | (static_cast<uint32_t>(t.hour) << 11) |
                      (static_cast<uint32_t>(t.minute) << 5) | static_cast<uint32_t>(t.second / 2);
    const bool oddSecond = (t.second & 1) != 0;
    const uint32_t remainder = t.remainder & 0xFFFFFF;
    // An even second with no remainder fits the DOS word, so the extension stays empty. Clamped
    // times always end here, because their remainder is reset to 0.
    if (!oddSecond && remainder == 0) return encoded;

    // Omit the low bytes of the remainder that are zero.
    int n = 3;
    while (n > 0 && ((remainder >> (8 * (3 - n))) & 0xFF) == 0) --n;
    // n counts bytes from the top after dropping zero low bytes: 0x120000 gives n = 1 and the byte
    // 0x12, while 0x4C4B40 gives n = 3 and the bytes 0x40 0x4B 0x4C.
    const uint16_t nibble = static_cast<uint16_t>(8 | (oddSecond ? 4 : 0) | n);
    PutU16(encoded.extension, static_cast<uint16_t>(nibble << 12));
    for (int j = 0; j < n; ++j)
        PutU8(encoded.extension, static_cast<uint8_t>(remainder >> (8 * (j + 3 - n))));
    return encoded;
}

namespace {

uint32_t DosForm(const LocalTime& t) {
    return (static_cast<uint32_t>(t.year - 1980) << 25) | (static_cast<uint32_t>(t.month) << 21) |
           (static_cast<uint32_t>(t.day) << 16) | (static_cast<uint32_t>(t.hour) << 11) |
           (static_cast<uint32_t>(t.minute) << 5) | static_cast<uint32_t>(t.second / 2);
}

// The nibble and the remainder bytes of one time (n = 0..3 bytes, top bytes only).
uint16_t NibbleAndBytes(const LocalTime& t, Bytes& bytes) {
    const bool oddSecond = (t.second & 1) != 0;
    const uint32_t remainder = t.remainder & 0xFFFFFF;
    int n = 3;
    while (n > 0 && ((remainder >> (8 * (3 - n))) & 0xFF) == 0) --n;
    for (int j = 0; j < n; ++j) PutU8(bytes, static_cast<uint8_t>(remainder >> (8 * (j + 3 - n))));
    // Bit 8 is set even when n is 0 and the second is even, so every extra time is flagged
    // present.
    return static_cast<uint16_t>(8 | (oddSecond ? 4 : 0) | n);
}

}  // namespace

EncodedTime EncodeTimes(const LocalTime& modified, const LocalTime* created,
                        const LocalTime* accessed) {
    EncodedTime encoded = EncodeModificationTime(modified);
    const LocalTime* extras[2] = {created, accessed};
    bool anyExtra = false;
    for (const LocalTime* t : extras)
        anyExtra = anyExtra || (t != nullptr && t->year >= 1980 && t->year <= 2107);
    if (!anyExtra) return encoded;

    // The modification nibble keeps bits 12-15 and its bytes lead the body. Without an extension
    // the flags start at 0, and a reader then finds no modification nibble.
    uint16_t flags = encoded.extension.empty() ? 0 : GetU16(encoded.extension.data());
    Bytes body(encoded.extension.begin() + (encoded.extension.empty() ? 0 : 2),
               encoded.extension.end());
    for (int i = 0; i < 2; ++i) {
        const LocalTime* t = extras[i];
        if (t == nullptr || t->year < 1980 || t->year > 2107) continue;
        PutU32(body, DosForm(*t));
        const uint16_t nibble = NibbleAndBytes(*t, body);
        // The creation time (i = 0) takes bits 8-11 and the access time (i = 1) takes bits 4-7.
        flags |= static_cast<uint16_t>(nibble << ((3 - (i + 1)) * 4));
    }
    encoded.extension.clear();
    PutU16(encoded.extension, flags);
    encoded.extension.insert(encoded.extension.end(), body.begin(), body.end());
    return encoded;
}

LocalTime DecodeModificationTime(uint32_t dosTime, const uint8_t* extension, size_t size) {
    LocalTime t;
    t.year = static_cast<int>((dosTime >> 25) + 1980);
    t.month = static_cast<int>((dosTime >> 21) & 0x0F);
    t.day = static_cast<int>((dosTime >> 16) & 0x1F);
    t.hour = static_cast<int>((dosTime >> 11) & 0x1F);
    t.minute = static_cast<int>((dosTime >> 5) & 0x3F);
    t.second = static_cast<int>((dosTime & 0x1F) * 2);
    if (extension == nullptr || size < 2) return t;
    const unsigned nibble = GetU16(extension) >> 12;
    if ((nibble & 8) == 0) return t;
    const int n = static_cast<int>(nibble & 3);
    uint32_t remainder = 0;
    for (int j = 0; j < n && 2 + static_cast<size_t>(j) < size; ++j)
        remainder |= static_cast<uint32_t>(extension[2 + j]) << (8 * (j + 3 - n));
    t.remainder = remainder;
    if (nibble & 4) t.second += 1;  // stays within the minute: DOS seconds are even
    return t;
}
