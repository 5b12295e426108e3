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

namespace {
const time_t kSecondsPerDay = 86400;

bool UtcOffsetAt(time_t when, long* offset) {
    struct tm local;
    if (localtime_r(&when, &local) == nullptr) return false;
    *offset = local.tm_gmtoff;
    return true;
}
}  // namespace

uint64_t LocalFieldsToFileTime(const DateTime& time) {
    struct tm local = {};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    local.tm_isdst = -1;  // let the time zone rules decide for that date
    // mktime looks at the time-zone file again on every call, once per extracted file;
    // localtime_r reads it once. The fields read as UTC, less the offset in force a day
    // earlier, give the time; at a clock change that local time may not exist or exist
    // twice, and then, as mktime does, the offset from before the change counts unless
    // only the later one gives these fields.
    struct tm fields = local;  // timegm normalises what it is given
    time_t asUtc = timegm(&fields);
    time_t unixTime;
    long before = 0;
    long after = 0;
    if (asUtc == static_cast<time_t>(-1) || !UtcOffsetAt(asUtc - kSecondsPerDay, &before) ||
        !UtcOffsetAt(asUtc + kSecondsPerDay, &after)) {
        unixTime = mktime(&local);
    } else {
        long offset = 0;
        unixTime = asUtc - before;
        if (UtcOffsetAt(unixTime, &offset) && offset != before &&
            UtcOffsetAt(asUtc - after, &offset) && offset == after)
            unixTime = asUtc - after;
    }
    int64_t seconds =
        static_cast<int64_t>(unixTime) + static_cast<int64_t>(kFileTimeUnixEpochSeconds);
    if (seconds < 0) return 0;
    return static_cast<uint64_t>(seconds) * kFileTimeUnitsPerSecond +
           static_cast<uint32_t>(time.remainder);
}
