// The run of a module as both front ends drive it: which steps happen, in which order, and
// what is skipped after a declined licence, a cancel, errors, in silent and temporary mode.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "extraction/settings.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"
#include "setup/run_sequence.hpp"
#include "support/archive_bytes.hpp"
#include "support/temp_dir.hpp"
#include "unit/setup/script_fixture.hpp"

using namespace archive_bytes;

namespace {

using Steps = std::vector<RunStep>;

// A front end that records what the sequence does and answers from its fields.
struct RecordingFrontEnd {
    // start is handed to the sequence as its window; RunAll fills in its destination and checks
    // its ended flag.
    DialogRecord start = {};
    Steps steps;
    std::vector<std::string> texts;  // "<default>" for the default text
    std::vector<std::string> summaries;
    std::vector<std::string> folderReports;
    bool licenseAnswer = true;
    int licenseQuestions = 0;
    int32_t cancelAtPumpOfExtraction = 0;  // Cancel is pressed at this message of the extraction

    // The callbacks capture nothing and get the object back by casting the context pointer, which
    // is set to this.
    RunFrontEnd Hooks() {
        RunFrontEnd hooks = {};
        hooks.window = &start;
        hooks.context = this;
        // A null text stands for the default text and is recorded as "<default>".
        hooks.showText = [](void* self, const char* text) {
            static_cast<RecordingFrontEnd*>(self)->texts.push_back(text != nullptr ? text
                                                                                   : "<default>");
        };
        hooks.acceptLicense = [](void* self) {
            RecordingFrontEnd& me = *static_cast<RecordingFrontEnd*>(self);
            ++me.licenseQuestions;
            return me.licenseAnswer;
        };
        // Besides recording the text, this reports it as an error through LogError.
        hooks.reportFolderNotAccessible = [](void* self, const char* text) {
            static_cast<RecordingFrontEnd*>(self)->folderReports.push_back(text);
            LogError("%s", text);
        };
        hooks.showSummary = [](void* self, const char* text) {
            static_cast<RecordingFrontEnd*>(self)->summaries.push_back(text);
        };
        // When Extraction starts, Recorder() is asked to press Cancel at the given message pump;
        // zero means no cancel.
        hooks.stepStarting = [](void* self, RunStep step) {
            RecordingFrontEnd& me = *static_cast<RecordingFrontEnd*>(self);
            me.steps.push_back(step);
            if (step == RunStep::Extraction && me.cancelAtPumpOfExtraction > 0)
                Recorder().CancelAtPump(me.cancelAtPumpOfExtraction);
        };
        return hooks;
    }
};

// SetUp resets the script state and error reporter, then makes dest and tmp. It points TMPDIR at
// tmp so temporary folders land there, and enters dir as the current folder. TearDown leaves that
// folder before resetting the state again.
class RunSequence : public ::testing::Test {
protected:
    void SetUp() override {
        ResetScriptState();
        errorReporter.Reset();
        ASSERT_TRUE(dir.MakeFolder("dest"));
        ASSERT_TRUE(dir.MakeFolder("tmp"));
        // The guards are held by pointer so they can be built in SetUp once tmp exists, and
        // released at a chosen moment in TearDown.
        tmp = std::make_unique<EnvGuard>("TMPDIR", ToSystemPath(dir.Join("tmp")).c_str());
        folder = std::make_unique<FolderGuard>(ToSystemPath(dir.Path()));
    }
    void TearDown() override {
        folder.reset();
        ResetScriptState();
    }

    // The module file: a comment (the script) and the given files.
    void WriteModule(const std::string& script, const std::vector<Entry>& files) {
        // The script becomes a "CMT" service entry ahead of the files. An empty script adds no
        // such entry, which gives the module without a script.
        std::vector<Block> blocks;
        if (!script.empty())
            blocks.push_back(EntryBlock(ServiceEntry("CMT", Bytes(script.begin(), script.end()))));
        for (const Entry& file : files) blocks.push_back(EntryBlock(file));
        Bytes bytes = SimpleArchive(blocks);
        ASSERT_TRUE(dir.WriteFile("setup.sfx", std::string(bytes.begin(), bytes.end())));
        std::strcpy(sfxSettings.moduleName, dir.Join("setup.sfx").c_str());
    }

    // The console's order: open, install into the proposed destination, finish.
    int32_t RunAll(const std::string& destination = "") {
        // InstallRun runs only when OpenRun succeeded, the start was not ended and no cancel is
        // pending; FinishRun always runs and gives the exit code. An empty destination means the
        // proposed dir/dest.
        RunFrontEnd hooks = frontEnd.Hooks();
        std::strcpy(frontEnd.start.destination, dir.Join("dest").c_str());
        if (OpenRun(hooks) && !frontEnd.start.ended && uiState.cancelState == 0)
            InstallRun(hooks,
                       destination.empty() ? frontEnd.start.destination : destination.c_str());
        return FinishRun(hooks, true);
    }

    static Entry Good(const std::string& name) { return FileEntry(name, "content of " + name); }
    // The stored CRC no longer matches the content, so testing or extracting this file reports a
    // CRC error.
    static Entry Corrupt(const std::string& name) {
        Entry entry = FileEntry(name, "content");
        entry.dataCrc = 0x12345678;
        return entry;
    }

    TempDir dir;
    std::unique_ptr<EnvGuard> tmp;
    std::unique_ptr<FolderGuard> folder;
    RecordingFrontEnd frontEnd;
};

TEST_F(RunSequence, AFullRunTakesEveryStepInOrder) {
    WriteModule("Text=Welcome\r\n", {Good("a.txt")});
    EXPECT_EQ(0, RunAll());
    EXPECT_EQ((Steps{RunStep::Init, RunStep::Display, RunStep::License, RunStep::TempFolder,
                     RunStep::Presetup, RunStep::Delete, RunStep::Extraction, RunStep::Shortcuts,
                     RunStep::Setup}),
              frontEnd.steps);
    // The default text is shown first and then replaced by the script's Text.
    EXPECT_EQ((std::vector<std::string>{"<default>", "Welcome"}), frontEnd.texts);
    EXPECT_EQ(1, frontEnd.licenseQuestions);
    EXPECT_TRUE(dir.Exists("dest\\a.txt"));
    EXPECT_TRUE(frontEnd.summaries.empty());
    EXPECT_EQ(nullptr, sfxSettings.scriptText);  // freed at the end
}

TEST_F(RunSequence, WithoutAScriptOnlyTheDefaultTextAndTheInstallStepsRun) {
    WriteModule("", {Good("a.txt")});
    EXPECT_EQ(0, RunAll());
    // With no script, Init, Display, License and TempFolder are not reported, but the default text
    // is still shown.
    EXPECT_EQ((Steps{RunStep::Presetup, RunStep::Delete, RunStep::Extraction, RunStep::Shortcuts,
                     RunStep::Setup}),
              frontEnd.steps);
    EXPECT_EQ((std::vector<std::string>{"<default>"}), frontEnd.texts);
}

TEST_F(RunSequence, ADeclinedLicenseEndsTheRunBeforeAnythingIsWritten) {
    WriteModule("License=Terms\r\n", {Good("a.txt")});
    frontEnd.licenseAnswer = false;
    EXPECT_EQ(static_cast<int32_t>(ExitCode::UserBreak), RunAll());
    EXPECT_EQ((Steps{RunStep::Init, RunStep::Display, RunStep::License}), frontEnd.steps);
    EXPECT_FALSE(dir.Exists("dest\\a.txt"));
}

TEST_F(RunSequence, ACancelDuringExtractionSkipsShortcutsAndSetup) {
    WriteModule("Title=App\r\n", {Good("a.txt"), Good("b.txt"), Good("c.txt")});
    // Within the break check's grace period a cancel ends the extraction at the next file
    // and the run goes on to its end (later, the break check ends the process at once).
    errorReporter.breakClockStarted = false;
    frontEnd.cancelAtPumpOfExtraction = 3;
    EXPECT_EQ(static_cast<int32_t>(ExitCode::UserBreak), RunAll());
    EXPECT_EQ((Steps{RunStep::Init, RunStep::Display, RunStep::License, RunStep::TempFolder,
                     RunStep::Presetup, RunStep::Delete, RunStep::Extraction}),
              frontEnd.steps);
}

// After a CRC error, shortcuts are still made, but Setup gives way to the Summary step, whose
// message is chosen by the exit code.
TEST_F(RunSequence, ErrorsShowTheSummaryChosenByTheExitCodeAndSkipSetup) {
    WriteModule("Title=App\r\n", {Good("a.txt"), Corrupt("b.txt")});
    EXPECT_EQ(static_cast<int32_t>(ExitCode::CrcError), RunAll());
    EXPECT_EQ((Steps{RunStep::Init, RunStep::Display, RunStep::License, RunStep::TempFolder,
                     RunStep::Presetup, RunStep::Delete, RunStep::Extraction, RunStep::Shortcuts,
                     RunStep::Summary}),
              frontEnd.steps);
    ASSERT_EQ(1u, frontEnd.summaries.size());
    EXPECT_EQ(MessageText(MsgFilesCorrupt), frontEnd.summaries[0]);
}

// Create and CRC errors have their own messages, while warnings and write errors share the general
// one.
TEST_F(RunSequence, SummaryMessages) {
    EXPECT_EQ(MsgFilesNotCreated, SummaryMessageId(static_cast<int32_t>(ExitCode::CreateError)));
    EXPECT_EQ(MsgFilesCorrupt, SummaryMessageId(static_cast<int32_t>(ExitCode::CrcError)));
    EXPECT_EQ(MsgErrorsEncountered, SummaryMessageId(static_cast<int32_t>(ExitCode::Warning)));
    EXPECT_EQ(MsgErrorsEncountered, SummaryMessageId(static_cast<int32_t>(ExitCode::WriteError)));
}

// Silent=1 still reports Display but shows no text, and leaves out the License step.
TEST_F(RunSequence, SilentModeOneShowsNothingAndAsksNoLicense) {
    WriteModule("Silent=1\r\nText=Welcome\r\nLicense=Terms\r\n", {Good("a.txt")});
    EXPECT_EQ(0, RunAll());
    EXPECT_TRUE(frontEnd.texts.empty());
    EXPECT_EQ(0, frontEnd.licenseQuestions);
    EXPECT_EQ((Steps{RunStep::Init, RunStep::Display, RunStep::TempFolder, RunStep::Presetup,
                     RunStep::Delete, RunStep::Extraction, RunStep::Shortcuts, RunStep::Setup}),
              frontEnd.steps);
}

TEST_F(RunSequence, SilentModeTwoStillAsksForTheLicense) {
    WriteModule("Silent=2\r\nLicense=Terms\r\n", {Good("a.txt")});
    EXPECT_EQ(0, RunAll());
    EXPECT_EQ(1, frontEnd.licenseQuestions);
    EXPECT_TRUE(frontEnd.texts.empty());
}

// A destination below an ordinary file cannot be created. The report goes to
// reportFolderNotAccessible, the run stops after TempFolder, and it ends with a warning.
TEST_F(RunSequence, AFolderThatCannotBeEnteredEndsInstallWithAWarning) {
    WriteModule("Title=App\r\n", {Good("a.txt")});
    ASSERT_TRUE(dir.WriteFile("blocker", "a file where the folder should be"));
    EXPECT_EQ(static_cast<int32_t>(ExitCode::Warning), RunAll(dir.Join("blocker\\inside")));
    ASSERT_EQ(1u, frontEnd.folderReports.size());
    EXPECT_NE(std::string::npos,
              frontEnd.folderReports[0].find(MessageText(MsgFolderNotAccessible)));
    EXPECT_EQ((Steps{RunStep::Init, RunStep::Display, RunStep::License, RunStep::TempFolder}),
              frontEnd.steps);
}

// The files go into a proposed folder under tmp rather than dest, and that folder is removed in a
// last TempFolderRemoval step.
TEST_F(RunSequence, TemporaryModeExtractsIntoATemporaryFolderAndRemovesIt) {
    WriteModule("TempMode\r\n", {Good("a.txt")});
    sfxSettings.silentMode = 1;
    sfxSettings.silentFromCommandLine = true;
    EXPECT_EQ(0, RunAll());
    EXPECT_EQ((Steps{RunStep::Init, RunStep::Display, RunStep::TempFolder, RunStep::Presetup,
                     RunStep::Delete, RunStep::Extraction, RunStep::Shortcuts, RunStep::Setup,
                     RunStep::TempFolderRemoval}),
              frontEnd.steps);
    EXPECT_FALSE(dir.Exists("dest\\a.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(ToSystemPath(dir.Join("tmp"))));
}

// Passing false to FinishRun says the start could not be shown; no step is taken and the exit code
// is FatalError.
TEST_F(RunSequence, AStartThatCouldNotBeShownIsAFatalErrorWithoutSetup) {
    WriteModule("Title=App\r\n", {Good("a.txt")});
    RunFrontEnd hooks = frontEnd.Hooks();
    EXPECT_EQ(static_cast<int32_t>(ExitCode::FatalError), FinishRun(hooks, false));
    EXPECT_TRUE(frontEnd.steps.empty());
}

}  // namespace

TEST_F(RunSequence, ExtractOnlyLeavesOutEveryPassThatActsOnTheSystem) {
    WriteModule("TempMode\r\nPresetup=prep.sh\r\nDelete=*.old\r\nSetup=setup.sh\r\n",
                {Good("a.txt")});
    ASSERT_TRUE(dir.WriteFile("dest\\keep.old", "stays"));
    sfxSettings.silentMode = 1;
    sfxSettings.silentFromCommandLine = true;
    sfxSettings.extractOnly = true;
    EXPECT_EQ(0, RunAll());
    EXPECT_EQ((Steps{RunStep::Init, RunStep::Display, RunStep::Extraction}), frontEnd.steps);
    EXPECT_TRUE(dir.Exists("dest\\a.txt"));  // not in a temporary folder
    EXPECT_TRUE(dir.Exists("dest\\keep.old"));
    EXPECT_FALSE(sfxSettings.tempMode);
    EXPECT_TRUE(std::filesystem::is_empty(ToSystemPath(dir.Join("tmp"))));
}

// A listing or a test reads the script only for its title; no pass runs, nothing is written.
TEST_F(RunSequence, ExamineRunShowsTheLastTitleAndWritesNothing) {
    struct Case {
        ExtractionMode mode;
        std::vector<Entry> files;
        int32_t exitCode;
    };
    // A listing reads no file data, so a corrupt entry still gives 0, while a test checks the data
    // and reports the CRC error.
    const Case cases[] = {
        {ExtractionMode::List, {Good("a.txt"), Corrupt("b.txt")}, 0},  // a listing reads no data
        {ExtractionMode::Test, {Good("a.txt")}, 0},
        {ExtractionMode::Test,
         {Good("a.txt"), Corrupt("b.txt")},
         static_cast<int32_t>(ExitCode::CrcError)},
    };
    for (const Case& c : cases) {
        // State and front end are reset for each case, so recordings and script text do not carry
        // over between rows.
        ResetScriptState();
        frontEnd = RecordingFrontEnd();
        WriteModule("Title=First\r\nSetup=setup.sh\r\nDelete=*\r\nTitle=Second %sfxname%\r\n",
                    c.files);
        std::string title;
        RunFrontEnd hooks = frontEnd.Hooks();
        // Titles are recorded with a "title:" prefix so that they can be told apart from texts in
        // the same list.
        hooks.showTitle = [](void* self, const char* text) {
            static_cast<RecordingFrontEnd*>(self)->texts.push_back(std::string("title:") + text);
        };
        EXPECT_EQ(c.exitCode, ExamineRun(hooks, c.mode));
        ASSERT_EQ(1u, frontEnd.texts.size());
        // rfind from position 0 is a prefix check, so only the start of the title is compared.
        EXPECT_EQ(0u, frontEnd.texts[0].rfind("title:Second ", 0)) << frontEnd.texts[0];
        EXPECT_EQ((Steps{RunStep::Extraction}), frontEnd.steps);
        EXPECT_TRUE(std::filesystem::is_empty(ToSystemPath(dir.Join("dest"))));
        EXPECT_EQ(nullptr, sfxSettings.scriptText);
    }
}
