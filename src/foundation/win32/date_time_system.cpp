/*
 * Converts between 64-bit UTC file times and local calendar fields in DateTime, using the system's
 * UTC-to-local conversions. Split and Join move a 64-bit value into and out of FILETIME's two
 * 32-bit halves. DateTimeFromFileTime keeps the part below the whole second in remainder, and
 * LocalFieldsToFileTime adds it back, so the sub-second part survives a round trip.
 */
#include "foundation/date_time_system.hpp"

#include <windows.h>

namespace {
FILETIME Split(uint64_t value) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(value);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

uint64_t Join(const FILETIME& time) {
    return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}
}  // namespace

DateTime DateTimeFromFileTime(uint64_t fileTime) {
    DateTime result;
    FILETIME utc = Split(fileTime);
    FILETIME local;
    SYSTEMTIME system;
    // If either conversion fails, result goes back without the fields below being set.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &system))
        return result;
    result.year = system.wYear;
    result.month = system.wMonth;
    result.day = system.wDay;
    result.hour = system.wHour;
    result.minute = system.wMinute;
    result.second = system.wSecond;
    result.weekday = system.wDayOfWeek;
    result.yearDay = DayOfYear(result.year, result.month, result.day);
    // What lies below the whole second: the local time minus the same time with its
    // milliseconds dropped.
    system.wMilliseconds = 0;
    FILETIME whole;
    if (SystemTimeToFileTime(&system, &whole))
        result.remainder = static_cast<int32_t>(local.dwLowDateTime - whole.dwLowDateTime);
    return result;
}

uint64_t LocalFieldsToFileTime(const DateTime& time) {
    SYSTEMTIME system;
    system.wYear = static_cast<WORD>(time.year);
    system.wMonth = static_cast<WORD>(time.month);
    system.wDayOfWeek = 0;
    system.wDay = static_cast<WORD>(time.day);
    system.wHour = static_cast<WORD>(time.hour);
    system.wMinute = static_cast<WORD>(time.minute);
    system.wSecond = static_cast<WORD>(time.second);
    system.wMilliseconds = 0;
    FILETIME local;
    // Either failing conversion gives 0.
    if (!SystemTimeToFileTime(&system, &local)) return 0;
    FILETIME localWithRemainder = Split(Join(local) + static_cast<uint32_t>(time.remainder));
    FILETIME utc;
    if (!LocalFileTimeToFileTime(&localWithRemainder, &utc)) return 0;
    return Join(utc);
}
