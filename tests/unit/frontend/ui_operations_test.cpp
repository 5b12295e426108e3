// The rules every front end of the user-interface operations keeps (shared state, the
// kept password, the replace answers), seen through the test recorder.
#include <gtest/gtest.h>

#include <string>

#include "extraction/settings.hpp"
#include "foundation/file_system.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_recorder.hpp"
#include "foundation/ui_operations.hpp"

namespace {

// Resetting the recorder before and after each test keeps scripted answers, prompts, lines and the
// error and cancel counts from reaching another test.
class UiOperationsTest : public ::testing::Test {
protected:
    void SetUp() override { Recorder().Reset(); }
    void TearDown() override { Recorder().Reset(); }
};

// A null text counts as an error but writes no line, and an empty text neither counts nor writes.
// LogText writes its text as given, so the '%' is not read as a format.
TEST_F(UiOperationsTest, LogErrorForms) {
    LogError(nullptr);
    EXPECT_EQ(uiState.errorCount, 1);
    EXPECT_TRUE(Recorder().lines.empty());
    LogError("");
    EXPECT_EQ(uiState.errorCount, 1);
    LogError("Cannot open %s", "x");
    EXPECT_EQ(uiState.errorCount, 2);
    LogLine("Extracting %s", "y");
    LogText("100%");  // not a format
    EXPECT_EQ(uiState.errorCount, 2);
    EXPECT_EQ(Recorder().NormalLines(), (std::vector<std::string>{"Extracting y", "100%"}));
    EXPECT_EQ(Recorder().ErrorLines(), (std::vector<std::string>{"Cannot open x"}));
}

// CancelAtPump(1) presses Cancel at the first message pump. The second call still logs its line
// but returns false and leaves cancelState at kCancelByUser. The true argument turns "Extracting"
// into "Skipping".
TEST_F(UiOperationsTest, FileStatusSeesACancelPressedWhileItDispatched) {
    EXPECT_TRUE(FileStatus("a.txt", false));
    Recorder().CancelAtPump(1);
    EXPECT_FALSE(FileStatus("b.txt", true));
    EXPECT_EQ(Recorder().NormalLines(),
              (std::vector<std::string>{"Extracting a.txt", "Skipping b.txt"}));
    EXPECT_EQ(uiState.cancelState, kCancelByUser);
}

// Only one password is scripted. The second call can succeed only by reusing the kept one, and the
// single prompt entry confirms the user was asked once.
TEST_F(UiOperationsTest, TheFirstPasswordIsKeptForTheProcess) {
    Recorder().AddPassword("secret");
    char password[kPasswordBufferSize];
    ASSERT_TRUE(AskPassword(kPasswordForFile, "one.txt", password, sizeof(password)));
    EXPECT_STREQ(password, "secret");
    ASSERT_TRUE(AskPassword(kPasswordForFile, "two.txt", password, sizeof(password)));
    EXPECT_STREQ(password, "secret");
    EXPECT_EQ(Recorder().prompts, (std::vector<std::string>{"password 1 one.txt"}));  // asked once
}

// An empty answer returns false and clears the buffer but does not cancel. On the second call
// nothing is scripted, which the recorder treats as Cancel, so cancelState is set.
TEST_F(UiOperationsTest, EmptyPasswordAsksAgainCancelStops) {
    Recorder().AddPassword("");
    char password[kPasswordBufferSize] = "junk";
    EXPECT_FALSE(AskPassword(kPasswordForHeaders, "arc", password, sizeof(password)));
    EXPECT_STREQ(password, "");
    EXPECT_EQ(uiState.cancelState, 0);
    EXPECT_FALSE(
        AskPassword(kPasswordForHeaders, "arc", password, sizeof(password)));  // no answer: Cancel
    EXPECT_EQ(uiState.cancelState, kCancelByUser);
    EXPECT_EQ(Recorder().prompts.size(), 2u);
}

// The name goes into a writable 1024-byte buffer because AskReplace may write a new name into it.
// With overwriteAll set, the answer is yes without a prompt, and the existing file loses its
// read-only attribute.
TEST_F(UiOperationsTest, OverwriteAllAnswersYesAndClearsReadOnly) {
    TempDir dir;
    ASSERT_TRUE(dir.WriteFile("old.txt", "old"));
    std::string name = dir.Join("old.txt");
    ASSERT_TRUE(SetAttributesOf(name.c_str(), nullptr, kAttrReadOnly));
    sfxSettings.overwriteAll = true;
    char buffer[1024];
    StrCopyBounded(buffer, name.c_str(), sizeof(buffer));
    char answer = 0;
    AskReplace(&answer, buffer, 3, 0);
    EXPECT_EQ(answer, kReplaceYes);
    EXPECT_TRUE(Recorder().prompts.empty());
    EXPECT_EQ(AttributesOf(name.c_str(), nullptr) & kAttrReadOnly, 0u);
}

// The script answers No, then Rename with a new name written into the buffer, then 'L'. After 'L'
// a fourth call answers No with no prompt, so only three prompts are recorded. Clearing
// sfxSettings.skipExisting brings the prompt back, and with nothing left in the script the result
// is Cancel.
TEST_F(UiOperationsTest, ReplaceAnswersFromTheScript) {
    char name[1024] = "file.txt";
    char answer = 0;
    Recorder().AddReplace('N');
    Recorder().AddReplace('R', "renamed.txt");
    Recorder().AddReplace('L');
    AskReplace(&answer, name, 1, 0);
    EXPECT_EQ(answer, kReplaceNo);
    AskReplace(&answer, name, 1, 0);
    EXPECT_EQ(answer, kReplaceRename);
    EXPECT_STREQ(name, "renamed.txt");
    AskReplace(&answer, name, 1, 0);  // "No to all"
    EXPECT_EQ(answer, kReplaceNo);
    AskReplace(&answer, name, 1, 0);  // decided by the setting now
    EXPECT_EQ(answer, kReplaceNo);
    EXPECT_EQ(Recorder().prompts.size(), 3u);
    sfxSettings.skipExisting = false;
    AskReplace(&answer, name, 1, 0);  // nothing scripted: Cancel
    EXPECT_EQ(answer, kReplaceCancel);
    EXPECT_EQ(uiState.cancelState, kCancelByUser);
}

// A next-volume answer without a name keeps the current name, and one with a name replaces it.
// Both give a nonzero result, while giving up, or an empty script, gives 0.
TEST_F(UiOperationsTest, NextVolumeAnswers) {
    char name[1024] = "arc.part2.quz";
    Recorder().AddNextVolume();
    Recorder().AddNextVolume("elsewhere.part2.quz");
    Recorder().AddNextVolumeGiveUp();
    EXPECT_NE(AskNextVolume(name), 0);
    EXPECT_STREQ(name, "arc.part2.quz");
    EXPECT_NE(AskNextVolume(name), 0);
    EXPECT_STREQ(name, "elsewhere.part2.quz");
    EXPECT_EQ(AskNextVolume(name), 0);
    EXPECT_EQ(AskNextVolume(name), 0);  // nothing scripted: give up
}

}  // namespace
