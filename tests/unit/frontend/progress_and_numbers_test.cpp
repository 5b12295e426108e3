// The progress bar's percentage and the grouped numbers of the replace prompt.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/number_format.hpp"
#include "frontend/progress_percent.hpp"

namespace {

struct PercentCase {
    int64_t total;
    int64_t done;
    int32_t percent;
};

TEST(ProgressPercent, FollowsTheShareDone) {
    const PercentCase cases[] = {
        {0, 0, 0},  // nothing to do yet
        {0, 5, 0},
        {100, 0, 0},
        {100, 50, 50},
        {3, 1, 33},  // truncated
        {3, 2, 66},
        {100, 101, 100},          // done beyond total
        {1000000, 1000000, 100},  // not shifted yet
        {4000000, 2000000, 49},   // both shifted by 8 bits first: 7812 * 100 / 15625
        {0xFFFFFFFFLL, 0x7FFFFFFFLL, 49},
        {0x200000000LL, 0x100000000LL, 50},  // beyond 32 bits the bar still follows
        {0x100000000LL, 0x1000LL, 0},
        {-5, 3, 0},  // no sense from a negative total
    };
    for (const PercentCase& c : cases)
        EXPECT_EQ(ProgressPercent(c.total, c.done), c.percent) << c.total << " " << c.done;
}

struct NumberCase {
    int32_t value;
    char separator;
    const char* text;
};

TEST(FormatNumberWith, GroupsOfThreeWithTheGivenSeparator) {
    const NumberCase cases[] = {
        {0, ',', "0"},
        {999, ',', "999"},
        {1000, ',', "1,000"},
        {1234567, ',', "1,234,567"},
        {1234567, '.', "1.234.567"},
        {1234567, 0, "1234567"},
        {-1234, ',', "-1,234"},
        {INT32_MIN, ',', "-2,147,483,648"},
        {INT32_MAX, '\'', "2'147'483'647"},
    };
    for (const NumberCase& c : cases) {
        char out[NumberTextSize];
        FormatNumberWith(c.value, c.separator, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

TEST(FormatUnsignedWith, SizesOfFourGigabytesAndMore) {
    char out[32];
    FormatUnsignedWith(5000000000ULL, ',', out, sizeof out);
    EXPECT_STREQ(out, "5,000,000,000");
    FormatUnsignedWith(UINT64_MAX, ',', out, sizeof out);
    EXPECT_STREQ(out, "18,446,744,073,709,551,615");
}

TEST(FormatNumberWith, CutsToTheBuffer) {
    char out[8];
    std::memset(out, '#', sizeof out);
    FormatNumberWith(1234567, ',', out, 6);
    EXPECT_STREQ(out, "1,234");
    EXPECT_EQ(out[6], '#');
}

TEST(FormatNumber, GroupsWithTheLocaleSeparator) {
    // The test process runs in the C locale, which names no separator: a comma groups.
    char out[NumberTextSize];
    FormatNumber(1234567, out);
    EXPECT_STREQ(out, "1,234,567");
}

}  // namespace

TEST(FormatByteAmount, OneDecimalInTheLargestUnitBelow1024) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1048575, "1023.9 KiB"},  // truncated, never rounded up into the next unit
        {12900000, "12.3 MiB"},
        {5000000000ULL, "4.6 GiB"},
        {UINT64_MAX, "15.9 EiB"},
    };
    for (const Case& c : cases) {
        char out[32];
        FormatByteAmount(c.bytes, out, sizeof out);
        EXPECT_STREQ(c.text, out) << c.bytes;
    }
    char small[5];
    FormatByteAmount(1536, small, sizeof small);
    EXPECT_STREQ("1.5 ", small);  // cut to the buffer, terminated
}
