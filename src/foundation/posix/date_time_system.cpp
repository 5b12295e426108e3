#include "foundation/date_time_system.hpp"

#include <time.h>

DateTime DateTimeFromFileTime(uint64_t fileTime) {
    DateTime result;
    int64_t seconds = static_cast<int64_t>(fileTime / kFileTimeUnitsPerSecond) -
                      static_cast<int64_t>(kFileTimeUnixEpochSeconds);
    time_t unixTime = static_cast<time_t>(seconds);
    struct tm local;
    if (localtime_r(&unixTime, &local) == nullptr) return result;
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    result.remainder = static_cast<int32_t>(fileTime % kFileTimeUnitsPerSecond);
    result.weekday = local.tm_wday;
    result.yearDay = DayOfYear(result.year, result.month, result.day);
    return result;
}

uint64_t LocalFieldsToFileTime(const DateTime& time) {
    struct tm local = {};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    local.tm_isdst = -1;  // let the time zone rules decide for that date
    time_t unixTime = mktime(&local);
    int64_t seconds =
        static_cast<int64_t>(unixTime) + static_cast<int64_t>(kFileTimeUnixEpochSeconds);
    if (seconds < 0) return 0;
    return static_cast<uint64_t>(seconds) * kFileTimeUnitsPerSecond +
           static_cast<uint32_t>(time.remainder);
}
