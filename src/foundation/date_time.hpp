#pragma once
// DateTime: a broken-down local time, the form in which every file and folder time
// travels through the module, and its conversions: to and from the system's 64-bit
// file time (100-nanosecond units since 1601-01-01 UTC) and the 32-bit MS-DOS form.

#include <cstdint>

struct DateTime {
    DateTime()
        : year(0),
          month(0),
          day(0),
          hour(0),
          minute(0),
          second(0),
          remainder(0),
          weekday(0),
          yearDay(0) {}

    bool IsEmpty() const { return year == 0; }

    int32_t year;       // e.g. 2004; 0: no time
    int32_t month;      // 1..12
    int32_t day;        // 1..31
    int32_t hour;       // 0..23
    int32_t minute;     // 0..59
    int32_t second;     // 0..59
    int32_t remainder;  // below one second, in 100-ns units (0..9999999)
    int32_t weekday;    // 0 = Sunday; set only by DateTimeFromFileTime
    int32_t yearDay;    // day of the year from 0; set only by DateTimeFromFileTime
};

// Seconds between 1601-01-01 and 1970-01-01, and file-time units per second.
const uint64_t kFileTimeUnixEpochSeconds = 11644473600ULL;
const uint64_t kFileTimeUnitsPerSecond = 10000000ULL;

// A UTC file time as local broken-down time, with weekday, yearDay and remainder.
// (Platform half: FileTimeToLocalFileTime + FileTimeToSystemTime; localtime_r.)
DateTime DateTimeFromFileTime(uint64_t fileTime);

// The local broken-down time as a UTC file time (SystemTimeToFileTime + remainder +
// LocalFileTimeToFileTime; mktime on POSIX). 0 when the record cannot be converted.
uint64_t DateTimeToFileTime(const DateTime& time);

// The UTC file time of the record; 0 for an empty record.
uint64_t DateTimeValue(const DateTime& time);

// Year, month, day, hour, minute, second and remainder all equal.
bool DateTimeEqual(const DateTime& a, const DateTime& b);
bool DateTimeIsLater(const DateTime& a, const DateTime& b);
bool DateTimeIsLaterOrEqual(const DateTime& a, const DateTime& b);

// MS-DOS date and time, date in the high 16 bits:
//   bits 0-4 second / 2, 5-10 minute, 11-15 hour, 16-20 day, 21-24 month,
//   25-31 year - 1980.
uint32_t DateTimeToDos(const DateTime& time);
DateTime DateTimeFromDos(uint32_t dosTime);  // remainder 0; weekday, yearDay 0

bool IsLeapYear(int32_t year);

// Day of the year counting from 0 (1 January is 0).
int32_t DayOfYear(int32_t year, int32_t month, int32_t day);
