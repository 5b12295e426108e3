#pragma once
// Modification times as file blocks store them: an MS-DOS date and time in local time
// (two-second steps, years 1980 to 2107) and, when that loses something, the time
// extension (flag 0x1000) that adds the odd second and the sub-second remainder in
// 100-nanosecond units.
//
// Time extension written here (modification time only):
//   u16 flags   bits 12-15: 8 = present | 4 = add one second | n = remainder bytes (0..3)
//   n bytes     the top n bytes of the 24-bit remainder, least significant first

#include <cstdint>

#include "le_bytes.hpp"

// A broken-down local time with its sub-second remainder (0..9,999,999 units of 100 ns).
struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    uint32_t remainder = 0;
};

struct EncodedTime {
    uint32_t dosTime = 0;
    Bytes extension;       // empty when the DOS form holds the whole time
    bool clamped = false;  // the time lay outside 1980..2107 and was moved to the edge
};

// The local time of a POSIX time stamp (seconds and nanoseconds since 1970, UTC).
LocalTime LocalTimeOf(int64_t seconds, uint32_t nanoseconds);

// The stored form of a local modification time.
EncodedTime EncodeModificationTime(const LocalTime& time);

// The stored form of a modification time with creation and last-access times (either may
// be null): each present extra time adds its MS-DOS form and its remainder after the
// modification time's bytes, in that order, under its own nibble of the flags word.
// Extra times outside 1980..2107 are left out.
EncodedTime EncodeTimes(const LocalTime& modified, const LocalTime* created,
                        const LocalTime* accessed);

// Decodes a stored modification time (the DOS form plus an optional extension) back into
// local time, the way the module does. extension may be null.
LocalTime DecodeModificationTime(uint32_t dosTime, const uint8_t* extension, size_t size);
