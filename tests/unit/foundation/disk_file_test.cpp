// DiskFile: names, positions beyond 4 GiB, the open-file table and the fatal paths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/date_time.hpp"
#include "foundation/disk_file.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "foundation/platform.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_recorder.hpp"
#include "foundation/ui_operations.hpp"

namespace {

// Views the UTF-16 text as wchar16 without copying, so the pointer is valid only while the string
// lives.
const wchar16* W(const std::u16string& s) { return reinterpret_cast<const wchar16*>(s.c_str()); }

class DiskFileTest : public ::testing::Test {
protected:
    // The -1 is set before and after each test so that the 0 used by WideNamesAndTheNarrowFallback
    // to turn off the wide calls does not reach other tests.
    void SetUp() override {
        Recorder().Reset();
        errorReporter.Reset();
        OverrideNtMajorVersion(-1);
    }
    void TearDown() override { OverrideNtMajorVersion(-1); }

    // A file of `size` bytes 0, 1, 2, ... under the scratch folder.
    std::string MakeFile(const std::string& name, int size) {
        std::string bytes;
        // Byte i holds i modulo 256, so a byte read back also tells its position, as with the 96
        // read at offset 96 in NegativeSeeksAreMadeAbsolute.
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(i);
        EXPECT_TRUE(dir.WriteFile(name, bytes));
        return dir.Join(name);
    }

    TempDir dir;
};

TEST_F(DiskFileTest, CreateWriteCloseOpenRead) {
    std::string name = dir.Join("data.bin");
    {
        DiskFile file;
        ASSERT_TRUE(file.Create(name.c_str(), nullptr));
        EXPECT_TRUE(file.created);
        EXPECT_STREQ(file.name, name.c_str());
        file.Write("hello, world", 12);
        EXPECT_EQ(file.Tell(), 12);
        EXPECT_EQ(file.Length(), 12);
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(dir.ReadFile("data.bin"), "hello, world");

    DiskFile file;
    ASSERT_TRUE(file.Open(name.c_str(), nullptr));
    EXPECT_FALSE(file.created);
    char buffer[32] = {};
    EXPECT_EQ(file.Read(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(file.ReadByte(), ',');
    // Read returns the count actually read. The 12 bytes less the 6 already consumed leave 6, then
    // 0 at the end, where ReadByte also gives 0.
    EXPECT_EQ(file.Read(buffer, 32), 6);
    EXPECT_EQ(file.Read(buffer, 32), 0);  // end of file
    EXPECT_EQ(file.ReadByte(), 0);
}

// A created file that is destroyed without Close is removed as unfinished output, while a closed
// one, or one that was only opened, is kept.
TEST_F(DiskFileTest, UnclosedCreatedFileIsDeletedClosedOneStays) {
    {
        DiskFile file;
        ASSERT_TRUE(file.Create(dir.Join("unfinished").c_str(), nullptr));
        file.Write("x", 1);
    }
    EXPECT_FALSE(dir.Exists("unfinished"));
    {
        DiskFile file;
        ASSERT_TRUE(file.Create(dir.Join("finished").c_str(), nullptr));
        file.Write("x", 1);
        file.Close();
    }
    EXPECT_TRUE(dir.Exists("finished"));
    {
        DiskFile file;  // opened, not created: destruction only closes
        ASSERT_TRUE(file.Open(dir.Join("finished").c_str(), nullptr));
    }
    EXPECT_TRUE(dir.Exists("finished"));
}

TEST_F(DiskFileTest, FailedOpenKeepsNamesFailedCreateStoresThem) {
    std::string present = MakeFile("present", 3);
    DiskFile file;
    ASSERT_TRUE(file.Open(present.c_str(), nullptr));
    // A failed Open leaves the earlier file open with its name in place. A failed Create instead
    // stores the new names and sets created even though nothing is open.
    EXPECT_FALSE(file.Open(dir.Join("missing").c_str(), nullptr));
    EXPECT_STREQ(file.name, present.c_str());
    EXPECT_TRUE(file.IsOpen());  // the earlier file is still there
    file.Close();

    std::string impossible = dir.Join("no-such-folder\\file");
    DiskFile made;
    EXPECT_FALSE(made.Create(impossible.c_str(), W(u"")));
    EXPECT_TRUE(made.created);
    EXPECT_STREQ(made.name, impossible.c_str());
    EXPECT_FALSE(made.IsOpen());
}

TEST_F(DiskFileTest, CreatingTheSameNameAgainStartsAnEmptyFile) {
    DiskFile file;
    ASSERT_TRUE(file.Create(dir.Join("again").c_str(), nullptr));
    file.Write("first", 5);
    // The names passed are the object's own fields. Creating again while the file is open
    // truncates it, so only the byte written afterwards is left.
    ASSERT_TRUE(file.Create(file.name, file.wideName));  // its own names, still open
    file.Write("2", 1);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(dir.ReadFile("again"), "2");
}

TEST_F(DiskFileTest, OpenOrReportAndCreateOrReport) {
    DiskFile file;
    std::string missing = dir.Join("missing");
    // A missing input is reported as an error line but leaves the exit code at 0. A failed create
    // sets 9, and both failures count toward errorCount.
    EXPECT_FALSE(file.OpenOrReport(missing.c_str(), nullptr));
    EXPECT_EQ(errorReporter.exitCode, 0);
    ASSERT_EQ(Recorder().ErrorLines().size(), 1u);
    EXPECT_EQ(Recorder().ErrorLines()[0], "Cannot open " + missing);

    std::string impossible = dir.Join("no-such-folder\\file");
    EXPECT_FALSE(file.CreateOrReport(impossible.c_str(), nullptr));
    EXPECT_EQ(errorReporter.exitCode, 9);
    EXPECT_EQ(Recorder().ErrorLines().back(), "Cannot create " + impossible);
    EXPECT_EQ(uiState.errorCount, 2);
}

TEST_F(DiskFileTest, OpeningAFolderFails) {
    DiskFile file;
    // The scratch folder itself exists, yet Open refuses it because it is a folder.
    EXPECT_FALSE(file.Open(dir.Path().c_str(), nullptr));
}

TEST_F(DiskFileTest, WideNamesAndTheNarrowFallback) {
    std::string utf8 =
        "Gr\xc3\xbc\xc3\x9f"
        "e-\xe6\x97\xa5\xe6\x9c\xac.txt";  // Grüße-日本.txt
    std::u16string wide = Utf16(dir.Join(utf8));
    {
        DiskFile file;
        // With a non-empty wide name the narrow argument is not used for the path, which is why
        // "?" still creates the file at the wide path.
        ASSERT_TRUE(file.Create("?", W(wide)));
        file.Write("wide", 4);
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(dir.ReadFile(utf8), "wide");
    {
        DiskFile file;  // no narrow name: it is made from the wide one
        ASSERT_TRUE(file.Open(nullptr, W(wide)));
        EXPECT_NE(file.name[0], 0);
    }
    // An empty wide name leaves the narrow name in charge.
    std::string plain = dir.Join("plain.txt");
    DiskFile file;
    ASSERT_TRUE(file.Create(plain.c_str(), W(u"")));
    EXPECT_EQ(file.wideName[0], 0);
    file.Close();
    EXPECT_TRUE(dir.Exists("plain.txt"));
    // Without the wide calls the wide name is ignored.
    OverrideNtMajorVersion(0);
    DiskFile narrowOnly;
    std::u16string ignored = Utf16(dir.Join("ignored.txt"));
    ASSERT_TRUE(narrowOnly.Create(dir.Join("narrow.txt").c_str(), W(ignored)));
    narrowOnly.Close();
    EXPECT_TRUE(dir.Exists("narrow.txt"));
    EXPECT_FALSE(dir.Exists("ignored.txt"));
}

TEST_F(DiskFileTest, NegativeSeeksAreMadeAbsolute) {
    std::string name = MakeFile("hundred", 100);
    DiskFile file;
    ASSERT_TRUE(file.Open(name.c_str(), nullptr));
    struct Case {
        int32_t origin;
        int64_t offset;
        int64_t before;
        int64_t after;
    } cases[] = {
        {SeekCurrent, -10, 100, 90}, {SeekEnd, -4, 0, 96}, {SeekStart, 7, 50, 7},
        {SeekCurrent, 5, 10, 15},    {SeekEnd, 0, 3, 100},
    };
    // Each case first seeks to before and then applies the origin. From 100, current -10 gives 90;
    // from the end of the 100-byte file, -4 gives 96 and 0 gives 100.
    for (const Case& c : cases) {
        file.Seek(SeekStart, c.before);
        file.Seek(c.origin, c.offset);
        EXPECT_EQ(file.Tell(), c.after) << c.origin << " " << c.offset;
    }
    EXPECT_EQ(file.Length(), 100);
    file.Seek(SeekEnd, -4);
    EXPECT_EQ(file.ReadByte(), 96);
}

TEST_F(DiskFileTest, ClosedFileSeeksAndWritesNothing) {
    DiskFile file;
    // With nothing open, RawSeek reports success, and Close returns true while still counting the
    // close.
    EXPECT_TRUE(file.RawSeek(SeekStart, 123));
    EXPECT_TRUE(file.Close());  // nothing open: true
    EXPECT_EQ(file.closeCount, 1u);
    // With reportErrors on, a failed read ends the process, as FailedReadEndsWithTwo shows. With
    // it off, Read and Tell give -1 instead.
    file.reportErrors = false;
    char byte;
    EXPECT_EQ(file.Read(&byte, 1), -1);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_FALSE(file.IsDevice());
}

TEST_F(DiskFileTest, WriteOfZeroBytesChangesNothing) {
    DiskFile file;
    ASSERT_TRUE(file.Create(dir.Join("empty").c_str(), nullptr));
    // A null buffer with zero length is accepted and neither writes to nor extends the file.
    file.Write(nullptr, 0);
    EXPECT_EQ(file.Length(), 0);
    file.Close();
    EXPECT_EQ(dir.FileSize("empty"), 0);
}

TEST_F(DiskFileTest, PositionsAcrossTheFourGigabyteBoundary) {
    // A sparse file: only a few bytes beyond 4 GiB are written.
    std::string name = dir.Join("sparse.bin");
    const int64_t lowAllOnes = 4294967295LL;  // low half 0xFFFFFFFF is a valid position
    const int64_t beyond = 5LL * 1024 * 1024 * 1024 + 3;
    {
        DiskFile file;
        ASSERT_TRUE(file.Create(name.c_str(), nullptr));
        // Writing at 4294967295 puts 'A' in the last byte below 4 GiB and 'B' at 4294967296, which
        // the later read at that offset checks.
        file.Seek(SeekStart, lowAllOnes);
        EXPECT_EQ(file.Tell(), lowAllOnes);
        file.Write("AB", 2);
        EXPECT_EQ(file.Tell(), lowAllOnes + 2);
        file.Seek(SeekStart, beyond);
        file.Write("Z", 1);
        EXPECT_EQ(file.Length(), beyond + 1);
        // Moving back from beyond+1 by beyond+1-lowAllOnes lands on lowAllOnes, a relative move of
        // over a gigabyte across the 32-bit boundary.
        file.Seek(SeekCurrent, -(beyond + 1 - lowAllOnes));  // back across the boundary
        EXPECT_EQ(file.Tell(), lowAllOnes);
        EXPECT_TRUE(file.Close());
    }
    DiskFile file;
    ASSERT_TRUE(file.Open(name.c_str(), nullptr));
    EXPECT_EQ(file.Length(), beyond + 1);
    file.Seek(SeekEnd, -(beyond + 1 - lowAllOnes));
    EXPECT_EQ(file.Tell(), lowAllOnes);
    EXPECT_EQ(file.ReadByte(), 'A');
    EXPECT_EQ(file.ReadByte(), 'B');
    file.Seek(SeekStart, beyond);
    EXPECT_EQ(file.ReadByte(), 'Z');
    file.Seek(SeekStart, 4294967296LL);
    EXPECT_EQ(file.ReadByte(), 'B');
    file.Close();
    RemoveFile(name.c_str(), nullptr);
}

TEST_F(DiskFileTest, PreallocateAndTruncate) {
    DiskFile file;
    ASSERT_TRUE(file.Create(dir.Join("sized").c_str(), nullptr));
    file.Preallocate(1000);
    // Room is reserved, the visible length stays: a file cut short never looks whole.
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.Length(), 0);
    file.Write("0123456789abcdef", 16);
    file.Seek(SeekStart, 10);
    // Truncating at position 10 cuts the 16 written bytes to 10. The size on disk after Close
    // confirms that the reserved room did not become length.
    EXPECT_TRUE(file.TruncateHere());
    EXPECT_EQ(file.Length(), 10);
    file.Close();
    EXPECT_EQ(dir.FileSize("sized"), 10);
}

TEST_F(DiskFileTest, PositionGuardRestoresUnlessTheFileWasClosed) {
    std::string name = MakeFile("guarded", 50);
    DiskFile file;
    ASSERT_TRUE(file.Open(name.c_str(), nullptr));
    file.Seek(SeekStart, 20);
    {
        // The guard restores the position it saw, 20, when its scope ends. After a Close and
        // reopen inside its scope, it leaves the new position alone.
        PositionGuard guard(file);
        file.Seek(SeekStart, 40);
    }
    EXPECT_EQ(file.Tell(), 20);
    {
        PositionGuard guard(file);
        file.Close();
        ASSERT_TRUE(file.Open(name.c_str(), nullptr));
        file.Seek(SeekStart, 33);
    }
    EXPECT_EQ(file.Tell(), 33);  // closed and reopened meanwhile: left alone
}

TEST_F(DiskFileTest, SetTimesAndAttributes) {
    std::string name = dir.Join("timed");
    DateTime modification;
    modification.year = 2004;
    modification.month = 2;
    modification.day = 29;
    modification.hour = 12;
    modification.minute = 34;
    modification.second = 56;
    modification.remainder = 7000000;
    {
        DiskFile file;
        ASSERT_TRUE(file.Create(name.c_str(), nullptr));
        file.Write("t", 1);
        DateTime empty;
        // Only the modification time is compared afterwards through FindOne, and DateTimeEqual
        // includes its remainder of 7000000 units.
        EXPECT_TRUE(file.SetTimes(&modification, &empty, nullptr));
        EXPECT_TRUE(file.Close());
    }
    FoundEntry entry;
    ASSERT_TRUE(FindOne(name.c_str(), nullptr, &entry));
    EXPECT_TRUE(DateTimeEqual(entry.mtime, modification));

    DiskFile file;
    ASSERT_TRUE(file.Open(name.c_str(), nullptr));
    // The read-only attribute set through the open file is seen by AttributesOf after Close, and
    // ClearAttributesOf removes it again.
    EXPECT_TRUE(file.SetAttributes(kAttrReadOnly));
    file.Close();
    EXPECT_NE(AttributesOf(name.c_str(), nullptr) & kAttrReadOnly, 0u);
    EXPECT_TRUE(ClearAttributesOf(name.c_str(), nullptr));
    EXPECT_EQ(AttributesOf(name.c_str(), nullptr) & kAttrReadOnly, 0u);
}

TEST_F(DiskFileTest, CloseAllDeletesUnfinishedOutputAndClosesTheRest) {
    std::string input = MakeFile("input", 10);
    DiskFile reader;
    DiskFile writer;
    DiskFile finished;
    ASSERT_TRUE(reader.Open(input.c_str(), nullptr));
    ASSERT_TRUE(writer.Create(dir.Join("output").c_str(), nullptr));
    writer.Write("partial", 7);
    ASSERT_TRUE(finished.Create(dir.Join("done").c_str(), nullptr));
    finished.Close();

    // CloseAll closes the open reader and writer, deletes the output that was created but not
    // closed, and turns off reportErrors. The input and the file already closed stay on disk.
    EXPECT_TRUE(CloseAll());
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(reader.reportErrors);
    EXPECT_TRUE(dir.Exists("input"));
    EXPECT_FALSE(dir.Exists("output"));
    EXPECT_TRUE(dir.Exists("done"));
}

TEST_F(DiskFileTest, FileBeyondTheTableIsNotClosedByCloseAll) {
    std::string input = MakeFile("shared", 1);
    std::vector<std::unique_ptr<DiskFile>> files;
    // Fills every slot of the open-file table with readers of one shared file, so the next file
    // opened gets no slot.
    for (int i = 0; i < DiskFile::kOpenFileSlots; ++i) {
        files.emplace_back(new DiskFile);
        ASSERT_TRUE(files.back()->Open(input.c_str(), nullptr)) << i;
    }
    DiskFile extra;  // the 257th
    ASSERT_TRUE(extra.Create(dir.Join("extra").c_str(), nullptr));
    extra.Write("e", 1);
    // CloseAll reaches only files in the table. The extra file stays open and is not deleted, even
    // though it was created and not closed.
    EXPECT_TRUE(CloseAll());
    for (const auto& file : files) EXPECT_FALSE(file->IsOpen());
    EXPECT_TRUE(extra.IsOpen());
    EXPECT_TRUE(dir.Exists("extra"));
    EXPECT_TRUE(extra.Close());
    EXPECT_TRUE(dir.Exists("extra"));
}

TEST_F(DiskFileTest, SilentFailuresWithoutReportErrors) {
    std::string name = MakeFile("readonly-open", 4);
    DiskFile file;
    // Open without the update argument gives a read-only handle, so the write fails. With
    // reportErrors off, neither the write nor the negative seeks prompt or log anything, and the
    // file keeps its 4 bytes.
    ASSERT_TRUE(file.Open(name.c_str(), nullptr));  // no update: writes fail
    file.reportErrors = false;
    file.Write("xx", 2);
    file.Seek(SeekStart, -1);
    EXPECT_FALSE(file.RawSeek(SeekStart, -1));
    EXPECT_TRUE(Recorder().prompts.empty());
    EXPECT_TRUE(Recorder().lines.empty());
    file.Close();
    EXPECT_EQ(dir.ReadFile("readonly-open").size(), 4u);
}

TEST_F(DiskFileTest, FailedWriteAndCancelEndsWithFiveAndDeletesOutput) {
    std::string name = MakeFile("target", 4);
    std::string output = dir.Join("being-written");
    // In the child process, the write to the read-only target fails again after the retry and is
    // cancelled. The run ends with 5 after deleting the unfinished output, and the parent then
    // checks the disk.
    EXPECT_EXIT(
        {
            errorReporter.SetExitCode(ExitCode::CrcError);  // an earlier CRC error
            DiskFile out;
            out.Create(output.c_str(), nullptr);
            out.Write("data", 4);
            DiskFile file;
            file.Open(name.c_str(), nullptr);
            Recorder().AddRetry(true);  // the first answer is Retry, then Cancel
            file.Write("xx", 2);
        },
        ::testing::ExitedWithCode(5),
        "E: Write error in the file .*target. Probably the disk is full\n"
        "fatal-finish errors=1");
    EXPECT_FALSE(dir.Exists("being-written"));
    EXPECT_EQ(dir.ReadFile("target").size(), 4u);
}

TEST_F(DiskFileTest, FailedSeekEndsWithTwoAndLogsNothing) {
    std::string name = MakeFile("seek", 4);
    // The anchored pattern means stderr starts with the finish line, so a failed seek exits with 2
    // without printing an error line first.
    EXPECT_EXIT(
        {
            DiskFile file;
            file.Open(name.c_str(), nullptr);
            file.Seek(SeekStart, -5);
        },
        ::testing::ExitedWithCode(2), "^fatal-finish errors=0");
}

TEST_F(DiskFileTest, FailedReadEndsWithTwo) {
    // Unlike ClosedFileSeeksAndWritesNothing, reportErrors is left as constructed here, so the
    // read with nothing open is fatal with code 2.
    EXPECT_EXIT(
        {
            DiskFile file;  // nothing open: the read fails and is reported
            char buffer[4];
            file.Read(buffer, 4);
        },
        ::testing::ExitedWithCode(2), "E: Read error in the file");
}

}  // namespace
