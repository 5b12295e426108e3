// Local date and time fields to file times agree with mktime in zones with clock changes,
// also for the hour that is skipped or repeated.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "foundation/date_time.hpp"
#include "foundation/date_time_system.hpp"

namespace {

// Sets TZ for one test and puts the previous value back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        const char* old = getenv("TZ");
        // The old value is copied into a std::string because the pointer from getenv may not
        // survive the setenv that follows.
        hadZone = old != nullptr;
        if (hadZone) previous = old;
        setenv("TZ", zone, 1);
        // tzset makes the C library reread TZ. Without it, mktime could keep using the previous
        // zone.
        tzset();
    }
    ~ZoneScope() {
        if (hadZone)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        // The restore also calls tzset so later tests see the original zone again.
        tzset();
    }

private:
    bool hadZone = false;
    std::string previous;
};

TEST(LocalTime, FieldsGiveTheInstantMktimeGives) {
    // The zones cover no offset, clock changes in both hemispheres and an offset that is not a
    // whole number of hours.
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Sydney",
                             "America/Sao_Paulo", "Asia/Kolkata"}) {
        ZoneScope scope(zone);
        for (int year : {1990, 2007, 2021, 2026}) {
            for (int month = 1; month <= 12; ++month) {
                for (int day = 1; day <= 28; day += 3) {
                    // Every hour of days 1, 4, …, 28 is tried, so any skipped or repeated hour on
                    // those days is hit.
                    for (int hour = 0; hour < 24; ++hour) {
                        DateTime fields;
                        fields.year = year;
                        fields.month = month;
                        fields.day = day;
                        fields.hour = hour;
                        fields.minute = 30;
                        fields.second = 7;
                        struct tm local = {};
                        local.tm_year = year - 1900;
                        local.tm_mon = month - 1;
                        local.tm_mday = day;
                        local.tm_hour = hour;
                        local.tm_min = 30;
                        local.tm_sec = 7;
                        // tm_isdst of -1 lets mktime choose daylight time itself, also for skipped
                        // or repeated times. LocalFieldsToFileTime must make the same choice.
                        local.tm_isdst = -1;
                        int64_t expected = static_cast<int64_t>(mktime(&local));
                        // The file time is divided down to seconds, then shifted by the epoch
                        // difference, giving Unix seconds comparable with mktime.
                        int64_t got = static_cast<int64_t>(LocalFieldsToFileTime(fields) /
                                                           kFileTimeUnitsPerSecond) -
                                      static_cast<int64_t>(kFileTimeUnixEpochSeconds);
                        ASSERT_EQ(got, expected) << zone << " " << year << "-" << month << "-"
                                                 << day << " " << hour << ":30:07";
                    }
                }
            }
        }
    }
}

}  // namespace
