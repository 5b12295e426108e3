/*
 * Provides calendar rules (leap years, days per month, the day of the year) and converts a
 * DateTime to a file-time value through the system half, after checking every field. Comparisons
 * go through that value, so an invalid or zero-year time compares as 0. The DOS packing keeps
 * two-second precision and 7 bits of years from 1980.
 */
#include "foundation/date_time.hpp"

#include "foundation/date_time_system.hpp"

namespace {
// February holds 28 here; DaysInMonth and DayOfYear add the leap day.
const int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int32_t DaysInMonth(int32_t year, int32_t month) {
    return month == 2 && IsLeapYear(year) ? 29 : kMonthDays[month - 1];
}

// The fields the system's own conversion accepts (SystemTimeToFileTime); the POSIX
// half would silently normalise others, so both halves refuse them here.
bool HasValidFields(const DateTime& time) {
    if (time.year < 1601 || time.year > 30827) return false;
    if (time.month < 1 || time.month > 12) return false;
    if (time.day < 1 || time.day > DaysInMonth(time.year, time.month)) return false;
    return time.hour >= 0 && time.hour < 24 && time.minute >= 0 && time.minute < 60 &&
           time.second >= 0 && time.second < 60 && time.remainder >= 0;
}
}  // namespace

// For example, 1900 is divisible by 100 but not by 400, so it is not a leap year; 2000 is
// divisible by 400, so it is.
bool IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The count starts at zero: for 2024-03-01 it is 0 + 31 + 28 + 1 = 60.
int32_t DayOfYear(int32_t year, int32_t month, int32_t day) {
    int32_t days = day - 1;
    for (int32_t m = 1; m < month && m <= 12; ++m) days += kMonthDays[m - 1];
    if (month > 2 && IsLeapYear(year)) ++days;
    return days;
}

uint64_t DateTimeToFileTime(const DateTime& time) {
    // Invalid fields give 0, the same value DateTimeValue gives for year 0, so such times compare
    // as the earliest.
    if (!HasValidFields(time)) return 0;
    return LocalFieldsToFileTime(time);
}

uint64_t DateTimeValue(const DateTime& time) {
    return time.year == 0 ? 0 : DateTimeToFileTime(time);
}

bool DateTimeEqual(const DateTime& a, const DateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.remainder == b.remainder;
}

// Comparing file-time values, rather than fields, lets the system half account for local time.
bool DateTimeIsLater(const DateTime& a, const DateTime& b) {
    return DateTimeValue(a) > DateTimeValue(b);
}

bool DateTimeIsLaterOrEqual(const DateTime& a, const DateTime& b) {
    return DateTimeIsLater(a, b) || DateTimeEqual(a, b);
}

uint32_t DateTimeToDos(const DateTime& time) {
    // Each field is cut to its width so that an out-of-range value cannot spill into
    // its neighbours.
    uint32_t year = static_cast<uint32_t>(time.year - 1980) & 0x7F;
    // For example, 2024-03-15 10:30:45 packs as 44 << 25 | 3 << 21 | 15 << 16 | 10 << 11 | 30 << 5
    // | 22. The odd second is lost: unpacking gives 44.
    return year << 25 | (static_cast<uint32_t>(time.month) & 0x0F) << 21 |
           (static_cast<uint32_t>(time.day) & 0x1F) << 16 |
           (static_cast<uint32_t>(time.hour) & 0x1F) << 11 |
           (static_cast<uint32_t>(time.minute) & 0x3F) << 5 |
           (static_cast<uint32_t>(time.second / 2) & 0x1F);
}

DateTime DateTimeFromDos(uint32_t dosTime) {
    DateTime time;
    // The field stores seconds halved, so only even seconds come back.
    time.second = static_cast<int32_t>(dosTime & 0x1F) * 2;
    time.minute = static_cast<int32_t>(dosTime >> 5 & 0x3F);
    time.hour = static_cast<int32_t>(dosTime >> 11 & 0x1F);
    time.day = static_cast<int32_t>(dosTime >> 16 & 0x1F);
    time.month = static_cast<int32_t>(dosTime >> 21 & 0x0F);
    time.year = static_cast<int32_t>(dosTime >> 25 & 0x7F) + 1980;
    return time;
}
