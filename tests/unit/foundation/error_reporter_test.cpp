// The error reporter: the exit-code combination rule, messages through the user
// interface, the fatal path (in child processes) and the user-break check.
#include <gtest/gtest.h>

#include <string>

#include "foundation/disk_file.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/platform.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_recorder.hpp"
#include "foundation/ui_operations.hpp"

namespace {

class ErrorReporterTest : public ::testing::Test {
protected:
    // Every test starts with an empty recorder, a reset reporter and the break clock stopped, so
    // the first CheckBreakAt call in a test starts the clock instead of pumping.
    void SetUp() override {
        Recorder().Reset();
        errorReporter.Reset();
        errorReporter.breakClockStarted = false;
    }
};

TEST(ExitCodeRuleTest, CombinationTable) {
    // The rows fix the rule case by case: 0 never replaces anything, a warning (1) and a user
    // break (255) replace only 0, a fatal error (2) replaces only 0 and 1, and each other code in
    // the table replaces whatever was there, so 255 then 3 gives 3 while 3 then 2 stays 3.
    struct Case {
        int32_t current, code, result;
    } cases[] =
        {
            {0, 1, 1},     {3, 1, 3},   {2, 1, 2},   {255, 1, 255},  // a warning never replaces
            {0, 255, 255}, {1, 255, 1}, {3, 255, 3}, {9, 255, 9},    // nor does a user break
            {0, 2, 2},     {1, 2, 2},   {3, 2, 3},   {9, 2, 9},      // fatal replaces 0 and 1
            {255, 2, 255}, {5, 2, 5},   {2, 3, 3},   {255, 3, 3},
            {9, 3, 3},     {1, 3, 3},  // the latest serious code wins
            {3, 5, 5},     {5, 3, 3},   {8, 9, 9},   {9, 6, 6},
            {255, 8, 8},   {0, 9, 9},   {0, 0, 0},   {3, 0, 3},  // success hides nothing
        };
    // Streaming both inputs names the failing row in the message.
    for (const Case& c : cases)
        EXPECT_EQ(CombineExitCodes(c.current, c.code), c.result) << c.current << " then " << c.code;
}

TEST_F(ErrorReporterTest, SetExitCodeFollowsTheRule) {
    // CrcError is stored as 3, so the warning and the user break that follow both lose to it, and
    // CreateError (9) then replaces it as the table predicts.
    errorReporter.SetExitCode(ExitCode::CrcError);
    errorReporter.SetExitCode(ExitCode::Warning);
    EXPECT_EQ(errorReporter.exitCode, 3);
    errorReporter.SetExitCode(ExitCode::UserBreak);
    EXPECT_EQ(errorReporter.exitCode, 3);
    errorReporter.SetExitCode(ExitCode::CreateError);
    EXPECT_EQ(errorReporter.exitCode, 9);
    errorReporter.Reset();
    EXPECT_EQ(errorReporter.exitCode, 0);
}

TEST_F(ErrorReporterTest, FatalEndsWithTheCombinedCode) {
    // Fatal combines its own code with the one already set before the child exits: warning 1 then
    // fatal 2 gives 2, create error 9 outranks fatal 2 and stays 9, and a user break 255 loses to
    // the earlier warning, so the exit is 1.
    EXPECT_EXIT(
        {
            errorReporter.SetExitCode(ExitCode::Warning);
            errorReporter.Fatal(ExitCode::FatalError);
        },
        ::testing::ExitedWithCode(2), "fatal-finish");
    EXPECT_EXIT(
        {
            errorReporter.SetExitCode(ExitCode::CreateError);
            errorReporter.Fatal(ExitCode::FatalError);
        },
        ::testing::ExitedWithCode(9), "fatal-finish");
    EXPECT_EXIT(
        {
            errorReporter.SetExitCode(ExitCode::Warning);
            errorReporter.Fatal(ExitCode::UserBreak);
        },
        ::testing::ExitedWithCode(1), "fatal-finish");
}

TEST_F(ErrorReporterTest, FatalDeletesTheOutputBeingWritten) {
    TempDir dir;
    ASSERT_TRUE(dir.WriteFile("input", "in"));
    std::string input = dir.Join("input");
    std::string output = dir.Join("output");
    // The files are opened and written inside the child, so Fatal must remove the half-written
    // output there before it exits; the parent checks the folder only after the child is gone, and
    // the opened input must still be present.
    EXPECT_EXIT(
        {
            DiskFile in;
            in.Open(input.c_str(), nullptr);
            DiskFile out;
            out.Create(output.c_str(), nullptr);
            out.Write("half", 4);
            errorReporter.Fatal(ExitCode::FatalError);
        },
        ::testing::ExitedWithCode(2), "fatal-finish errors=0");
    EXPECT_FALSE(dir.Exists("output"));
    EXPECT_TRUE(dir.Exists("input"));
}

TEST_F(ErrorReporterTest, ReportsLogTheirMessagesWithTheName) {
    errorReporter.ReportOpenError("arc.quz");
    errorReporter.ReportCreateError("out.txt");
    EXPECT_EQ(errorReporter.exitCode, 0);  // neither records a code
    EXPECT_EQ(Recorder().ErrorLines(),
              (std::vector<std::string>{"Cannot open arc.quz", "Cannot create out.txt"}));
    // Both messages count as shown errors even though neither sets an exit code.
    EXPECT_EQ(uiState.errorCount, 2);
}

TEST_F(ErrorReporterTest, FatalReportsEndWithTheirCodes) {
    // Read, close and seek errors end with code 2 and a write error with 5; the close message
    // carries no file name, and the seek report leaves the child's shown-error count at 0.
    EXPECT_EXIT(errorReporter.ReportReadError("r.bin"), ::testing::ExitedWithCode(2),
                "E: Read error in the file r.bin");
    EXPECT_EXIT(errorReporter.ReportWriteError("w.bin"), ::testing::ExitedWithCode(5),
                "E: Write error in the file w.bin. Probably the disk is full");
    EXPECT_EXIT(errorReporter.ReportCloseError("c.bin"), ::testing::ExitedWithCode(2),
                "E: File close error\n");
    EXPECT_EXIT(errorReporter.ReportSeekError("s.bin"), ::testing::ExitedWithCode(2),
                "fatal-finish errors=0");
}

TEST_F(ErrorReporterTest, AfterACancelReportsAreSilentButStillEnd) {
    // With the user's cancel set, a non-fatal report records nothing, while a fatal one still ends
    // the process with its code and shows no error.
    uiState.cancelState = kCancelByUser;
    errorReporter.ReportOpenError("x");
    EXPECT_TRUE(Recorder().lines.empty());
    EXPECT_EXIT(errorReporter.ReportReadError("r.bin"), ::testing::ExitedWithCode(2),
                "fatal-finish errors=0");
}

TEST_F(ErrorReporterTest, OutOfMemoryIsShownEvenAfterACancel) {
    // Out-of-memory ignores the cancel state: its message appears and is counted (errors=1) before
    // the exit with 8.
    uiState.cancelState = kCancelByUser;
    EXPECT_EXIT(errorReporter.OutOfMemory(), ::testing::ExitedWithCode(8),
                "E: Not enough memory\nfatal-finish errors=1");
}

TEST_F(ErrorReporterTest, ErrorMessageRules) {
    // The last OS error code is set before the call and must be the same after it, so showing a
    // message never disturbs it.
    SetLastErrorCode(5);
    ErrorMessage("Cannot open %s", "a%sb%d");  // the name is never a format
    EXPECT_EQ(LastErrorCode(), 5u);
    // An empty or null format shows nothing at all, so only the first message reaches the
    // recorder.
    ErrorMessage("", "ignored");
    ErrorMessage(nullptr, "ignored");
    EXPECT_EQ(Recorder().ErrorLines(), (std::vector<std::string>{"Cannot open a%sb%d"}));
    // Once the dialog has ended, messages are dropped as well: both the line count and the error
    // count stay at 1.
    uiState.cancelState = kCancelDialogEnded;
    ErrorMessage("After the end %s", "x");
    EXPECT_EQ(Recorder().lines.size(), 1u);
    EXPECT_EQ(uiState.errorCount, 1);
}

TEST_F(ErrorReporterTest, AskRetryWriteShowsTheMessageAndKeepsTheErrorCode) {
    // One scripted Retry answer serves only the first prompt; the second prompt finds none.
    Recorder().AddRetry(true);
    SetLastErrorCode(112);
    EXPECT_TRUE(errorReporter.AskRetryWrite("disk.bin"));
    EXPECT_EQ(LastErrorCode(), 112u);
    EXPECT_FALSE(errorReporter.AskRetryWrite("disk.bin"));  // no scripted answer: Cancel
    ASSERT_EQ(Recorder().prompts.size(), 2u);
    // The recorder prefixes each prompt with "retry", followed by the write-error message with the
    // name filled in.
    EXPECT_EQ(Recorder().prompts[0],
              "retry Write error in the file disk.bin. Probably the disk is full");
}

TEST_F(ErrorReporterTest, CheckBreakWaitsForItsGracePeriodThenPumps) {
    errorReporter.CheckBreakAt(1000);  // starts the clock
    errorReporter.CheckBreakAt(1100);  // 100 ms: still within the grace period
    EXPECT_EQ(Recorder().pumpCount, 0);
    // The first pump comes only after more than 100 ms: 1101 is 101 ms past the start, and each
    // later check pumps again, giving two pumps in all.
    errorReporter.CheckBreakAt(1101);
    errorReporter.CheckBreakAt(5000);
    EXPECT_EQ(Recorder().pumpCount, 2);
    uiState.cancelState = kCancelByUser;
    // Stopping the clock makes the call at 7000 start a new grace period, so the pending cancel is
    // acted on only at 7101, 101 ms later, with exit code 255.
    errorReporter.breakClockStarted = false;
    errorReporter.CheckBreakAt(7000);  // a cancel in the grace period does nothing yet
    EXPECT_EXIT(errorReporter.CheckBreakAt(7101), ::testing::ExitedWithCode(255), "fatal-finish");
}

TEST_F(ErrorReporterTest, CancelDuringAPumpIsSeenByTheNextCheck) {
    // Starting at 0, the check at 200 is past the grace period and pumps; the recorder sets the
    // cancel during that first pump, yet that call returns normally, and only the check at 300
    // exits with 255.
    errorReporter.CheckBreakAt(0);
    Recorder().CancelAtPump(1);
    errorReporter.CheckBreakAt(200);  // pumps; the Cancel button is pressed meanwhile
    EXPECT_EQ(uiState.cancelState, kCancelByUser);
    EXPECT_EXIT(errorReporter.CheckBreakAt(300), ::testing::ExitedWithCode(255), "");
}

}  // namespace
