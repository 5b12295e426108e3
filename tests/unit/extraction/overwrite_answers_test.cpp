// The replace question for files that exist already, answered through the recorder.
#include <filesystem>

#include "extraction/settings.hpp"
#include "extraction_fixture.hpp"

using namespace fixture;

namespace {

// Both new contents differ from the old ones the tests write first, so each read shows which
// version won.
Bytes TwoFiles() { return Archive({File("a.txt", "new a"), File("b.txt", "new b")}); }

}  // namespace

// One scenario: the answers are queued in order, and expectedQuestions is the number of replace
// prompts the recorder saw.
struct ReplaceCase {
    const char* label;
    std::vector<char> answers;
    const char* expectedA;
    const char* expectedB;
    size_t expectedQuestions;
    int expectedExit;  // 1 when nothing at all was extracted
};

class ReplaceAnswerTest : public ExtractionTest,
                          public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceAnswerTest, ExistingFilesFollowTheAnswers) {
    const ReplaceCase& c = GetParam();
    ASSERT_TRUE(DestWrite("a.txt", "old a"));
    ASSERT_TRUE(DestWrite("b.txt", "old b"));
    // Each replace question consumes one queued answer; after A or L no second question comes,
    // which the counts of 1 check.
    for (char answer : c.answers) Recorder().AddReplace(answer);
    EXPECT_EQ(c.expectedExit, Extract(TwoFiles()));
    EXPECT_EQ(c.expectedA, DestRead("a.txt"));
    EXPECT_EQ(c.expectedB, DestRead("b.txt"));
    EXPECT_EQ(c.expectedQuestions, Recorder().prompts.size());
    EXPECT_TRUE(Recorder().ErrorLines().empty());  // a refusal is no error
}

// The generator names each instance after its label, as in
// Answers/ReplaceAnswerTest.ExistingFilesFollowTheAnswers/NoToAll.
INSTANTIATE_TEST_SUITE_P(Answers, ReplaceAnswerTest,
                         ::testing::Values(ReplaceCase{"YesNo", {'Y', 'N'}, "new a", "old b", 2, 0},
                                           ReplaceCase{"NoYes", {'N', 'Y'}, "old a", "new b", 2, 0},
                                           ReplaceCase{"YesToAll", {'A'}, "new a", "new b", 1, 0},
                                           ReplaceCase{"NoToAll", {'L'}, "old a", "old b", 1, 1}),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(ExtractionTest, OverwriteAllSetByTheScriptAsksNothing) {
    ASSERT_TRUE(DestWrite("a.txt", "old a"));
    // SetUp resets this global, so the setting does not leak into other tests.
    sfxSettings.overwriteAll = true;
    EXPECT_EQ(0, Extract(TwoFiles()));
    EXPECT_EQ("new a", DestRead("a.txt"));
    EXPECT_TRUE(Recorder().prompts.empty());
}

TEST_F(ExtractionTest, SkipExistingKeepsFilesWithoutAsking) {
    ASSERT_TRUE(DestWrite("a.txt", "old a"));
    sfxSettings.skipExisting = true;
    // Only a.txt exists beforehand; b.txt meets no conflict and is written.
    EXPECT_EQ(0, Extract(TwoFiles()));
    EXPECT_EQ("old a", DestRead("a.txt"));
    EXPECT_EQ("new b", DestRead("b.txt"));
    EXPECT_TRUE(Recorder().prompts.empty());
}

TEST_F(ExtractionTest, RenameToABareNameStaysInTheSameFolder) {
    ASSERT_TRUE(dir.MakeFolder(Dest("sub")));
    ASSERT_TRUE(DestWrite("sub\\a.txt", "old"));
    // A bare name is taken relative to the folder of the file in the way, sub, not relative to the
    // destination.
    Recorder().AddReplace('R', "renamed.txt");
    EXPECT_EQ(0, Extract(Archive({File("sub\\a.txt", "new")})));
    EXPECT_EQ("old", DestRead("sub\\a.txt"));
    EXPECT_EQ("new", DestRead("sub\\renamed.txt"));
}

TEST_F(ExtractionTest, RenameToAPathUsesThatPath) {
    ASSERT_TRUE(DestWrite("a.txt", "old"));
    // A name with a folder part is taken relative to the destination, and its folder is created.
    Recorder().AddReplace('R', "other\\b.txt");
    EXPECT_EQ(0, Extract(Archive({File("a.txt", "new")})));
    EXPECT_EQ("new", DestRead("other\\b.txt"));
}

TEST_F(ExtractionTest, RenameCannotLeaveTheDestination) {
    ASSERT_TRUE(DestWrite("a.txt", "old"));
    // Three levels up from a\b\dest would reach the scratch root; the climb is cut off and the
    // file lands in the destination itself, as the full listing shows.
    Recorder().AddReplace('R', "..\\..\\..\\escaped.txt");
    EXPECT_EQ(0, Extract(Archive({File("a.txt", "new")})));
    EXPECT_EQ("new", DestRead("escaped.txt"));
    EXPECT_EQ((std::vector<std::string>{"a", "a/b", "a/b/dest", "a/b/dest/a.txt",
                                        "a/b/dest/escaped.txt"}),
              Everything());
}

TEST_F(ExtractionTest, ReadOnlyFileAnsweredYesIsReplaced) {
    ASSERT_TRUE(DestWrite("ro.txt", "old"));
    // Every write bit is removed, so the old file cannot simply be opened for writing.
    std::filesystem::permissions(ToSystemPath(dir.Join(Dest("ro.txt"))),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    Recorder().AddReplace('Y');
    EXPECT_EQ(0, Extract(Archive({File("ro.txt", "new")})));
    EXPECT_EQ("new", DestRead("ro.txt"));
}

TEST_F(ExtractionTest, FolderWhoseNameIsAFileReplacesItOnYes) {
    // A plain file occupies the folder's name; on Y it gives way to the folder, and docs\x.txt
    // goes inside.
    ASSERT_TRUE(DestWrite("docs", "a file in the way"));
    Recorder().AddReplace('Y');
    EXPECT_EQ(0, Extract(Archive({Folder("docs"), File("docs\\x.txt", "x")})));
    EXPECT_TRUE(dir.IsFolder(Dest("docs")));
    EXPECT_EQ("x", DestRead("docs\\x.txt"));
}

TEST_F(ExtractionTest, CancelAtTheReplaceQuestionEndsTheRun) {
    ASSERT_TRUE(DestWrite("a.txt", "old"));
    Recorder().AddReplace('C');
    // C ends the child process of EXPECT_EXIT with code 255; the child shares the filesystem, so
    // the check below sees that a.txt was left untouched.
    EXPECT_EXIT(Extract(TwoFiles()), ::testing::ExitedWithCode(255), "");
    EXPECT_EQ("old", DestRead("a.txt"));
}
