// DiskFile with read-ahead: every read, seek, position and length is what the file
// without the buffer gives; writes and truncation act where the reader stands; a file
// opened again reads the new file. CreateNew makes only what does not exist yet.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/disk_file.hpp"
#include "foundation/error_reporter.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_recorder.hpp"

namespace {

class ReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Recorder().Reset();
        errorReporter.Reset();
    }

    // A file of `size` pseudo-random bytes under the scratch folder.
    std::string MakeFile(const std::string& name, size_t size, uint32_t seed) {
        std::mt19937 random(seed);
        std::string bytes(size, 0);
        for (char& c : bytes) c = static_cast<char>(random());
        EXPECT_TRUE(dir.WriteFile(name, bytes));
        contents[name] = bytes;
        return dir.Join(name);
    }

    TempDir dir;
    std::map<std::string, std::string> contents;
};

// Random reads of every size class (inside the buffer, across its end, at least half a
// buffer, beyond the end of the file) and seeks of every origin, checked against the
// bytes of the file and against the same steps on a file without the buffer.
TEST_F(ReadAheadTest, ReadsAndSeeksAgreeWithTheFileWithoutBuffer) {
    const size_t size = 5 * DiskFile::kReadAheadSize + 123;
    std::string name = MakeFile("data.bin", size, 1);
    const std::string& bytes = contents["data.bin"];
    DiskFile buffered;
    DiskFile plain;
    buffered.UseReadAhead();
    ASSERT_TRUE(buffered.Open(name.c_str(), nullptr));
    ASSERT_TRUE(plain.Open(name.c_str(), nullptr));
    const int32_t readSizes[] = {1,
                                 7,
                                 35,
                                 4000,
                                 DiskFile::kReadAheadSize / 2 - 1,
                                 DiskFile::kReadAheadSize / 2,
                                 DiskFile::kReadAheadSize + 5};
    std::mt19937 random(7);
    std::vector<char> a(DiskFile::kReadAheadSize + 16);
    std::vector<char> b(a.size());
    int64_t expected = 0;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (random() % 6) {
        case 0:
        case 1:
        case 2: {
            int32_t count = readSizes[random() % (sizeof(readSizes) / sizeof(readSizes[0]))];
            int32_t got = buffered.Read(a.data(), count);
            ASSERT_EQ(got, plain.Read(b.data(), count));
            int64_t available = static_cast<int64_t>(size) - expected;
            ASSERT_EQ(got, available < 0 ? 0 : (available < count ? available : count));
            ASSERT_EQ(0, std::memcmp(a.data(), bytes.data() + expected, static_cast<size_t>(got)));
            expected += got;
            break;
        }
        case 3: {
            int64_t target = static_cast<int64_t>(random() % (size + 10));
            buffered.Seek(SeekStart, target);
            plain.Seek(SeekStart, target);
            expected = target;
            break;
        }
        case 4: {
            int64_t distance = static_cast<int64_t>(random() % 20000) - 10000;
            if (expected + distance < 0) distance = -expected;
            buffered.Seek(SeekCurrent, distance);
            plain.Seek(SeekCurrent, distance);
            expected += distance;
            break;
        }
        default: {
            int64_t back = static_cast<int64_t>(random() % 70000);
            if (back > static_cast<int64_t>(size)) back = static_cast<int64_t>(size);
            buffered.Seek(SeekEnd, -back);
            plain.Seek(SeekEnd, -back);
            expected = static_cast<int64_t>(size) - back;
            break;
        }
        }
        ASSERT_EQ(buffered.Tell(), expected);
        ASSERT_EQ(plain.Tell(), expected);
        if (step % 50 == 0) {
            ASSERT_EQ(buffered.Length(), static_cast<int64_t>(size));
            ASSERT_EQ(buffered.Tell(), expected);  // Length leaves the position alone
        }
    }
    EXPECT_EQ(errorReporter.exitCode, 0);
}

TEST_F(ReadAheadTest, WritesAndTruncationActWhereTheReaderStands) {
    std::string name = MakeFile("update.bin", 1000, 2);
    std::string bytes = contents["update.bin"];
    {
        DiskFile file;
        file.UseReadAhead();
        ASSERT_TRUE(file.Open(name.c_str(), nullptr, true));
        char buffer[10];
        ASSERT_EQ(file.Read(buffer, 10), 10);  // the buffer holds the whole file now
        file.Write("XYZ", 3);
        EXPECT_EQ(file.Tell(), 13);
        char next = 0;
        ASSERT_EQ(file.Read(&next, 1), 1);
        EXPECT_EQ(next, bytes[13]);
        file.Seek(SeekStart, 500);
        EXPECT_TRUE(file.TruncateHere());
        EXPECT_EQ(file.Length(), 500);
        EXPECT_EQ(file.Tell(), 500);
        EXPECT_TRUE(file.Close());
    }
    bytes.replace(10, 3, "XYZ");
    bytes.resize(500);
    EXPECT_EQ(dir.ReadFile("update.bin"), bytes);
}

TEST_F(ReadAheadTest, OpeningAnotherFileDropsWhatWasReadAhead) {
    std::string first = MakeFile("first.bin", 3000, 3);
    std::string second = MakeFile("second.bin", 3000, 4);
    DiskFile file;
    file.UseReadAhead();
    ASSERT_TRUE(file.Open(first.c_str(), nullptr));
    char buffer[100];
    ASSERT_EQ(file.Read(buffer, 100), 100);
    EXPECT_EQ(std::string(buffer, 100), contents["first.bin"].substr(0, 100));
    file.Close();
    ASSERT_TRUE(file.Open(second.c_str(), nullptr));
    EXPECT_EQ(file.Tell(), 0);
    ASSERT_EQ(file.Read(buffer, 100), 100);
    EXPECT_EQ(std::string(buffer, 100), contents["second.bin"].substr(0, 100));
    // A seek back into what the first file's buffer held reads the second file.
    file.Seek(SeekStart, 50);
    ASSERT_EQ(file.Read(buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), contents["second.bin"].substr(50, 10));
}

TEST_F(ReadAheadTest, SeeksBeforeTheFirstReadAreKept) {
    // The buffer comes with the first read; a seek made before it still counts.
    std::string name = MakeFile("late.bin", 3000, 5);
    DiskFile file;
    ASSERT_TRUE(file.Open(name.c_str(), nullptr));
    file.Seek(SeekStart, 2000);
    file.UseReadAhead();
    char buffer[10];
    ASSERT_EQ(file.Read(buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), contents["late.bin"].substr(2000, 10));
    EXPECT_EQ(file.Tell(), 2010);
}

TEST_F(ReadAheadTest, CreateNewMakesOnlyWhatDoesNotExist) {
    ASSERT_TRUE(dir.WriteFile("taken.txt", "keep"));
    ASSERT_TRUE(dir.MakeFolder("folder"));
    struct Case {
        const char* name;
        bool made;
    } cases[] = {
        {"taken.txt", false}, {"folder", false}, {"missing\\new.txt", false}, {"new.txt", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskFile file;
        EXPECT_EQ(file.CreateNew(dir.Join(c.name).c_str(), nullptr), c.made);
        EXPECT_EQ(file.createdNew, c.made);
        if (c.made) {
            file.Write("new", 3);
            EXPECT_FALSE(file.IsDevice());
            EXPECT_TRUE(file.Close());
        }
    }
    EXPECT_EQ(dir.ReadFile("taken.txt"), "keep");
    EXPECT_TRUE(dir.IsFolder("folder"));
    EXPECT_EQ(dir.ReadFile("new.txt"), "new");
}

}  // namespace
