// DateTime: the MS-DOS form, file-time round trips in local time, leap years, ordering.
#include <gtest/gtest.h>

#include "foundation/date_time.hpp"

namespace {

// Builds a record field by field. The remainder is the part below one second, which Show prints as
// seven digits.
DateTime Make(int year, int month, int day, int hour, int minute, int second, int remainder = 0) {
    DateTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.remainder = remainder;
    return time;
}

std::string Show(const DateTime& t) {
    char text[64];
    snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d.%07d", t.year, t.month, t.day,
             t.hour, t.minute, t.second, t.remainder);
    return text;
}

TEST(DateTimeTest, ConstructionIsEmpty) {
    DateTime time;
    EXPECT_TRUE(time.IsEmpty());
    EXPECT_EQ(DateTimeValue(time), 0u);
}

TEST(DateTimeTest, FromDosKnownValue) {
    DateTime time = DateTimeFromDos(0x30217C00);
    EXPECT_EQ(Show(time), "2004-01-01 15:32:00.0000000");
}

TEST(DateTimeTest, ToDosHalvesAndTruncatesSeconds) {
    // The MS-DOS form keeps seconds halved in the low five bits, so one second becomes 0. The half
    // above holds year minus 1980, month and day.
    uint32_t dos = DateTimeToDos(Make(1980, 1, 1, 0, 0, 1));
    EXPECT_EQ(dos & 0x1F, 0u);
    EXPECT_EQ(dos, 0x00210000u);  // day 1, month 1, year 0
}

TEST(DateTimeTest, DosRoundTrips) {
    // Every case has even seconds and a zero remainder, because the MS-DOS form keeps only
    // two-second steps. 1980 and 2107 are the ends of its seven-bit year range.
    const DateTime cases[] = {
        Make(1980, 1, 1, 0, 0, 0),    Make(2000, 2, 29, 23, 59, 58),
        Make(2004, 2, 29, 12, 0, 2),  Make(2023, 12, 31, 13, 14, 16),
        Make(2100, 2, 28, 6, 30, 30), Make(2107, 12, 31, 23, 59, 58),
    };
    for (const DateTime& time : cases) {
        DateTime back = DateTimeFromDos(DateTimeToDos(time));
        EXPECT_TRUE(DateTimeEqual(back, time)) << Show(time) << " came back as " << Show(back);
    }
}

TEST(DateTimeTest, LeapYears) {
    struct Case {
        int year;
        bool leap;
    } cases[] = {{1900, false}, {2000, true},  {2004, true},
                 {2100, false}, {2023, false}, {1600, true}};
    // Under the Gregorian rule, 1900 and 2100 divide by 100 but not by 400, so they are not leap
    // years, while 1600 and 2000 divide by 400 and are.
    for (const Case& c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

TEST(DateTimeTest, FileTimeRoundTripsInLocalTime) {
    // Noon keeps every case clear of daylight-saving changes.
    const DateTime cases[] = {
        Make(2000, 2, 29, 12, 0, 0, 1234567), Make(2004, 3, 1, 12, 30, 15),
        Make(2100, 3, 1, 12, 0, 59, 9999999), Make(1980, 1, 1, 12, 0, 0),
        Make(2023, 7, 15, 12, 45, 1, 1),      Make(1999, 12, 31, 12, 59, 59, 5000000),
    };
    // A conversion failure gives file time 0, so the ASSERT stops before a failed case is read
    // back. DateTimeValue of a filled record equals its file time.
    for (const DateTime& time : cases) {
        uint64_t fileTime = DateTimeToFileTime(time);
        ASSERT_NE(fileTime, 0u) << Show(time);
        DateTime back = DateTimeFromFileTime(fileTime);
        EXPECT_TRUE(DateTimeEqual(back, time)) << Show(time) << " came back as " << Show(back);
        EXPECT_EQ(DateTimeValue(time), fileTime);
    }
}

TEST(DateTimeTest, YearDayAndWeekdayFromFileTime) {
    struct Case {
        DateTime time;
        int yearDay;
        int weekday;
    } cases[] = {
        {Make(2004, 3, 1, 12, 0, 0), 60, 1},  // leap year: 1 March is day 60, a Monday
        {Make(2003, 3, 1, 12, 0, 0), 59, 6},  // otherwise 59
        {Make(2100, 3, 1, 12, 0, 0), 59, 1},  // not a leap year
        {Make(2000, 12, 31, 12, 0, 0), 365, 0}, {Make(2004, 1, 1, 12, 0, 0), 0, 4},
    };
    // yearDay counts from 0 on 1 January, so 1 March is 31+29=60 in a leap year and 59 otherwise,
    // and 31 December 2000 is 365. weekday 0 is Sunday, so 1 January 2004, a Thursday, is 4.
    for (const Case& c : cases) {
        DateTime back = DateTimeFromFileTime(DateTimeToFileTime(c.time));
        EXPECT_EQ(back.yearDay, c.yearDay) << Show(c.time);
        EXPECT_EQ(back.weekday, c.weekday) << Show(c.time);
    }
}

TEST(DateTimeTest, FileTimeOfTheUnixEpochIsTheSameInstantEverywhere) {
    // 1970-01-01 00:00:00 UTC, whatever the local zone shows for it.
    uint64_t epoch = kFileTimeUnixEpochSeconds * kFileTimeUnitsPerSecond + 42;
    // Zone offsets shift whole seconds only, so the 42 units below a second come back unchanged,
    // and converting the local record back reaches the same instant.
    DateTime local = DateTimeFromFileTime(epoch);
    EXPECT_EQ(local.remainder, 42);
    EXPECT_EQ(DateTimeToFileTime(local), epoch);
}

TEST(DateTimeTest, ImpossibleFieldsGiveNoFileTime) {
    // Each case has one impossible field (29 February 2003, month 13, hour 24) or a year the
    // conversion does not cover, and 0 signals the failure.
    EXPECT_EQ(DateTimeToFileTime(Make(2003, 2, 29, 12, 0, 0)), 0u);
    EXPECT_EQ(DateTimeToFileTime(Make(2004, 13, 1, 12, 0, 0)), 0u);
    EXPECT_EQ(DateTimeToFileTime(Make(2004, 1, 1, 24, 0, 0)), 0u);
    EXPECT_EQ(DateTimeToFileTime(Make(1500, 1, 1, 0, 0, 0)), 0u);
}

TEST(DateTimeTest, Ordering) {
    DateTime a = Make(2004, 5, 6, 12, 0, 0, 10);
    DateTime b = Make(2004, 5, 6, 12, 0, 0, 11);
    EXPECT_TRUE(DateTimeIsLaterOrEqual(a, a));
    EXPECT_FALSE(DateTimeIsLater(a, a));
    EXPECT_TRUE(DateTimeIsLater(b, a));
    EXPECT_FALSE(DateTimeIsLater(a, b));
    EXPECT_FALSE(DateTimeEqual(a, b));
    // Records that are equal to the second are ordered by their remainder, and a default record
    // counts as earlier than a filled one.
    EXPECT_TRUE(DateTimeIsLater(a, DateTime()));  // an empty record is the earliest
}

}  // namespace
