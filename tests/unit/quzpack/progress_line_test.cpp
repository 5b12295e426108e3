// The packer's progress line: its text for given numbers, amounts in readable units, the
// cut at the terminal's width, and names made harmless for a terminal.
#include <gtest/gtest.h>

#include <cstdio>

#include "quzpack/progress_line.hpp"

namespace {

TEST(ProgressLine, Amounts) {
    struct Case {
        uint64_t bytes;
        const char* shown;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1048575, "1023.9 KiB"},  // rounded down, never "1024.0 KiB"
        {13212057, "12.5 MiB"},
        {3221225472ull, "3.0 GiB"},
        {UINT64_MAX, "15.9 EiB"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, ProgressLine::Amount(c.bytes)) << c.bytes;
}

TEST(ProgressLine, Text) {
    struct Case {
        uint64_t done, total, speed;
        const char* name;
        int columns;
        const char* shown;
    } cases[] = {
        {0, 31457280, 0, "a.txt", 80, "  0%  0 B of 30.0 MiB  0 B/s  a.txt"},
        {13212057, 31457280, 8493466, "docs/manual.pdf", 80,
         " 41%  12.5 MiB of 30.0 MiB  8.0 MiB/s  docs/manual.pdf"},
        {31457280, 31457280, 1024, "z", 80, "100%  30.0 MiB of 30.0 MiB  1.0 KiB/s  z"},
        {5, 0, 0, "empty", 80, "100%  5 B of 0 B  0 B/s  empty"},  // nothing to do is done
        {9, 4, 0, "grew", 80, "100%  9 B of 4 B  0 B/s  grew"},    // never past 100
        {UINT64_MAX / 2, UINT64_MAX, 0, "huge", 80, " 50%  7.9 EiB of 15.9 EiB  0 B/s  huge"},
        // Cut one short of the width (the last column would wrap), never inside a character.
        {0, 1024, 0, "abcdefghij", 31, "  0%  0 B of 1.0 KiB  0 B/s  a"},
        {0, 1024, 0, "\xC3\xA4\xC3\xB6\xC3\xBC", 32,
         "  0%  0 B of 1.0 KiB  0 B/s  \xC3\xA4\xC3\xB6"},
        // Names from an archive cannot steer the terminal.
        {0, 1024, 0, "a\x1B[2Jb\x7F\xC2\x9B", 80, "  0%  0 B of 1.0 KiB  0 B/s  a?[2Jb??"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, ProgressLine::Text(c.done, c.total, c.speed, c.name, c.columns))
            << c.name;
}

// A switched-off line writes nothing, however often it is told; a fresh one waits a
// quarter of a second before its first drawing.
TEST(ProgressLine, SilentWhenOffAndAtFirst) {
    for (bool enabled : {false, true}) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(nullptr, out);
        {
            ProgressLine line(enabled, out, 80);
            line.Start(100);
            for (int i = 0; i <= 100; ++i) line.Update(static_cast<uint64_t>(i), "file");
            line.Clear();
        }
        EXPECT_EQ(0L, std::ftell(out)) << enabled;
        std::fclose(out);
    }
}

}  // namespace
