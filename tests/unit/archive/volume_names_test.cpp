// Names of further volumes in both schemes, and where the volume number is.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/volumes.hpp"

namespace {

struct NameCase {
    const char* name;
    bool oldScheme;
    const char* next;
};

std::string Next(const std::string& name, bool oldScheme, bool* made = nullptr) {
    char buffer[kNameBufferSize];
    strcpy(buffer, name.c_str());
    bool ok = MakeNextVolumeName(buffer, oldScheme);
    if (made != nullptr) *made = ok;
    return buffer;
}

TEST(MakeNextVolumeName, NamesInBothSchemes) {
    const NameCase cases[] = {
        // new scheme: the last digit group counts
        {"setup.part1.exe", false, "setup.part2.quz"},
        {"setup.part1.sfx", false, "setup.part2.quz"},
        {"setup.part2.quz", false, "setup.part3.quz"},
        {"setup.part9.quz", false, "setup.part10.quz"},
        {"setup.part09.quz", false, "setup.part10.quz"},
        {"setup.part99.quz", false, "setup.part100.quz"},
        {"setup.part1", false, "setup.part2"},
        {"9.quz", false, "10.quz"},
        {"C:\\v2\\setup.part1.exe", false, "C:\\v2\\setup.part2.quz"},
        // new scheme, no number: this is the first volume
        {"setup.exe", false, "setup.part2.quz"},
        {"C:\\disk2\\setup.exe", false, "C:\\disk2\\setup.part2.quz"},
        // old scheme: the extension counts
        {"setup.exe", true, "setup.q00"},
        {"setup.quz", true, "setup.q00"},
        {"setup.SFX", true, "setup.q00"},
        {"setup", true, "setup.q00"},
        {"setup.", true, "setup.q00"},
        {"setup.q00", true, "setup.q01"},
        {"setup.q09", true, "setup.q10"},
        {"setup.q99", true, "setup.r00"},
        {"setup.999", true, "setup.A00"},
        {"v1.2\\setup.q5", true, "v1.2\\setup.q00"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.next, Next(c.name, c.oldScheme));
    }
}

TEST(MakeNextVolumeName, SuccessiveOldSchemeNames) {
    std::string name = "setup.exe";
    const char* expected[] = {"setup.q00", "setup.q01", "setup.q02"};
    for (const char* next : expected) {
        name = Next(name, true);
        EXPECT_EQ(next, name);
    }
}

TEST(MakeNextVolumeName, NeverOutgrowsTheBuffer) {
    const std::string ninePart = "part9.quz";
    struct Case {
        std::string name;
        bool oldScheme;
        bool fits;
    } cases[] = {
        // one more digit: 1022 + 1 characters still fit with the terminator
        {std::string(1022 - ninePart.size(), 'a') + ninePart, false, true},
        {std::string(1023 - ninePart.size(), 'a') + ninePart, false, false},
        // an increment without growth always fits
        {std::string(1023 - 9, 'a') + "part8.quz", false, true},
        // ".quz" appended to a name without extension
        {std::string(1019, 'a'), true, true},
        {std::string(1020, 'a'), true, false},
        // ".part2" inserted into a name without number
        {std::string(1023 - 4 - 6, 'a') + ".exe", false, true},
        {std::string(1023 - 4 - 5, 'a') + ".exe", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        bool made = false;
        std::string next = Next(c.name, c.oldScheme, &made);
        EXPECT_EQ(c.fits, made);
        EXPECT_LE(next.size(), 1023u);
        if (!c.fits) EXPECT_EQ(c.name, next);
    }
}

TEST(FindVolumeNumber, PositionOfTheLastDigitOfTheNumber) {
    struct Case {
        const char* name;
        int32_t position;
    } cases[] = {
        {"setup.part12.quz", 11},
        {"setup.part1.exe", 10},
        {"name2.part1b.quz", 10},
        {"setup12b3.quz", 8},
        {"vol.12a3.quz", 5},        // an earlier group after a dot of the name: it counts
        {"dir.x\\ab12c3.quz", 11},  // the dot is in the folder, not the name part
        {"nodigits.quz", 0},
        {"", 0},
        {"7", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.position, FindVolumeNumber(c.name));
    }
}

}  // namespace
