// RunScript over whole scripts: which command acts in which pass, and what it leaves in
// the settings and in the start dialog.
#include "script_fixture.hpp"

#include "support/temp_dir.hpp"
#include "setup/program_runner.hpp"
#include "setup/shell_calls.hpp"

#include <string>
#include <vector>

namespace {

// Every pass, for checks that a command acts the same whatever pass runs it.
const ScriptPass allPasses[] = {ScriptPass::Init,       ScriptPass::Display,  ScriptPass::License,
                                ScriptPass::TempFolder, ScriptPass::Presetup, ScriptPass::Delete,
                                ScriptPass::Shortcuts,  ScriptPass::Setup};

// Gives "<null>" for unset text, so a case can tell it apart from an empty string.
std::string DisplayText() {
    return sfxSettings.displayText != nullptr ? sfxSettings.displayText : "<null>";
}

// Adds a final backslash when it is missing, so cases can append a folder name directly: "App"
// becomes the program folder followed by "App".
std::string ProgramFiles() {
    char folder[1024];
    EXPECT_TRUE(ReadProgramFilesFolder(folder, sizeof(folder)));
    std::string text = folder;
    if (text.empty() || text.back() != '\\') text += '\\';
    return text;
}

}  // namespace

using ScriptPasses = ScriptTest;

// A null script in every pass leaves the settings and the dialog record as ResetScriptState and
// the TestDialog constructor left them.
TEST_F(ScriptPasses, NoScriptDoesNothing) {
    TestDialog dialog;
    for (ScriptPass pass : allPasses) RunScript(dialog.Window(), nullptr, pass);
    EXPECT_EQ(sfxSettings.displayText, nullptr);
    EXPECT_EQ(sfxSettings.silentMode, 0);
    EXPECT_STREQ(dialog.record.caption, "");
    EXPECT_EQ(dialog.record.choiceCount, 0);
}

// Init and License ignore Text, while Display joins successive values with "<br>", so "a" then "b"
// gives "a<br>b".
TEST_F(ScriptPasses, TextLinesAccumulateInTheDisplayPassOnly) {
    const char* script = "Text=a\r\nText=b\r\n";
    TestDialog dialog;
    RunScript(dialog.Window(), script, ScriptPass::Init);
    RunScript(dialog.Window(), script, ScriptPass::License);
    EXPECT_EQ(DisplayText(), "<null>");
    RunScript(dialog.Window(), script, ScriptPass::Display);
    EXPECT_EQ(DisplayText(), "a<br>b");

    ResetScriptState();
    RunScript(dialog.Window(), "Text=\nText=x", ScriptPass::Display);
    EXPECT_EQ(DisplayText(), "<br>x");  // an empty Text line counts too
}

// Names match in any case, but a blank before the name or before "=" makes the line unknown;
// blanks inside the value are kept.
TEST_F(ScriptPasses, NamesIgnoreCaseButAreNotTrimmed) {
    struct Case {
        const char* script;
        const char* text;
    } cases[] = {
        {"text=Hello", "Hello"},   {"TEXT=Hello", "Hello"},     {" Text=Hello", "<null>"},
        {"Text =Hello", "<null>"}, {"Text= Hello ", " Hello "},
    };
    for (const Case& c : cases) {
        ResetScriptState();
        RunScript(nullptr, c.script, ScriptPass::Display);
        EXPECT_EQ(DisplayText(), c.text) << c.script;
    }
}

// The block keeps its lines with trailing blanks cut, yet those lines are still read as commands.
// Title=X sets the caption until the Title=Y after the block replaces it, and the second script,
// with no later Title, leaves X.
TEST_F(ScriptPasses, TextBlockLinesAreAlsoCommands) {
    const char* script = "Text\r\n{\r\nLine one   \r\nTitle=X\r\nLine two\r\n}\r\nTitle=Y\r\n";
    TestDialog dialog;
    RunScript(dialog.Window(), script, ScriptPass::Display);
    EXPECT_EQ(DisplayText(), "Line one\r\nTitle=X\r\nLine two\r\n");
    EXPECT_STREQ(dialog.record.caption, "Y");  // the last Title decides

    ResetScriptState();
    TestDialog inner;
    RunScript(inner.Window(), "Text\n{\nLine one   \nTitle=X\nLine two\n}\n", ScriptPass::Display);
    EXPECT_STREQ(inner.record.caption, "X");
}

TEST_F(ScriptPasses, TitleMayBeEmpty) {
    TestDialog dialog;
    std::strcpy(dialog.record.caption, "Old");
    RunScript(dialog.Window(), "Title=", ScriptPass::Display);
    EXPECT_STREQ(dialog.record.caption, "");
}

// A ".\" prefix is dropped, and drive, root and system-absolute paths stay as written. A bare name
// or no value goes under the program folder, quotes are removed and variables expanded. Each
// result lands in the settings, in the dialog and as the dialog's only choice.
TEST_F(ScriptPasses, PathForms) {
    EnvGuard folder("VELMORA_TEST_FOLDER", "C:\\Temp");
    std::string programFiles = ProgramFiles();
    struct Case {
        const char* line;
        std::string destination;
    } cases[] = {
        {"Path=.\\Data", "Data"},
        {"Path=D:\\Data", "D:\\Data"},
        {"Path=\\Data", "\\Data"},
        {"Path=App", programFiles + "App"},
        {"Path=", programFiles},
        {"Path", programFiles},
        {"Path=\"D:\\My Data\"", "D:\\My Data"},
        {"Path=\"App\"", programFiles + "App"},
        {"Path=\".\\Data\"", "Data"},
        {"Path=%VELMORA_TEST_FOLDER%\\App", "C:\\Temp\\App"},
        {"Path=/opt/app", "/opt/app"},  // absolute on this system
    };
    for (const Case& c : cases) {
        ResetScriptState();
        TestDialog dialog;
        RunScript(dialog.Window(), c.line, ScriptPass::Display);
        EXPECT_EQ(std::string(sfxSettings.scriptDestination), c.destination) << c.line;
        EXPECT_EQ(std::string(dialog.record.destination), c.destination) << c.line;
        EXPECT_EQ(dialog.Choices(), std::vector<std::string>{c.destination}) << c.line;
    }
}

// Each Path adds a choice in script order, and the last one becomes the proposed destination.
TEST_F(ScriptPasses, EveryPathLineAddsItsChoices) {
    TestDialog dialog;
    RunScript(dialog.Window(), "Path=D:\\A\nPath=D:\\B\n", ScriptPass::Display);
    EXPECT_STREQ(dialog.record.destination, "D:\\B");
    EXPECT_EQ(dialog.Choices(), (std::vector<std::string>{"D:\\A", "D:\\B"}));
}

// Silent with no value or a non-number gives 2, and a number gives itself. A 0 clears 2 but leaves
// 1, so "Silent=1" then "Silent=0" ends at 1, and this holds in every pass.
TEST_F(ScriptPasses, SilentValues) {
    struct Case {
        const char* script;
        int32_t before;
        int32_t after;
    } cases[] = {
        {"Silent", 0, 2},   {"Silent=1", 0, 1}, {"Silent=0", 2, 0}, {"Silent=x", 0, 2},
        {"Silent=5", 0, 5}, {"Silent=", 0, 2},  {"Silent=0", 1, 1}, {"Silent=1\nSilent=0", 0, 1},
    };
    for (const Case& c : cases) {
        for (ScriptPass pass : allPasses) {
            ResetScriptState();
            sfxSettings.silentMode = c.before;
            RunScript(nullptr, c.script, pass);
            EXPECT_EQ(sfxSettings.silentMode, c.after)
                << c.script << " pass " << static_cast<int>(pass);
        }
    }
}

// Starting with both switches on: no value or 1 leaves only overwriteAll, 2 leaves only
// skipExisting, and 0 clears both.
TEST_F(ScriptPasses, OverwriteValues) {
    struct Case {
        const char* script;
        bool overwriteAll;
        bool skipExisting;
    } cases[] = {
        {"Overwrite", true, false},    {"Overwrite=1", true, false}, {"Overwrite=2", false, true},
        {"Overwrite=0", false, false}, {"Overwrite=7", true, true},  // unchanged from before
    };
    for (const Case& c : cases) {
        ResetScriptState();
        sfxSettings.overwriteAll = true;
        sfxSettings.skipExisting = true;
        RunScript(nullptr, c.script, ScriptPass::Shortcuts);
        EXPECT_EQ(sfxSettings.overwriteAll, c.overwriteAll) << c.script;
        EXPECT_EQ(sfxSettings.skipExisting, c.skipExisting) << c.script;
    }
}

// In Init, TempMode sets silent mode 2 even though Silent=0 comes earlier in the script; the
// second case shows that an existing mode 1 is not raised.
TEST_F(ScriptPasses, TempModeSetsSilentInInitOnly) {
    const char* script = "Silent=0\r\nTempMode\r\n";
    RunScript(nullptr, script, ScriptPass::Init);
    EXPECT_TRUE(sfxSettings.tempMode);
    EXPECT_EQ(sfxSettings.silentMode, 2);
    RunScript(nullptr, script, ScriptPass::Display);
    EXPECT_EQ(sfxSettings.silentMode, 0);  // Silent=0 undoes it by the end of Display

    ResetScriptState();
    sfxSettings.silentMode = 1;
    RunScript(nullptr, "TempMode", ScriptPass::Init);
    EXPECT_EQ(sfxSettings.silentMode, 1);
}

// TMPDIR points the temporary folder at a fresh directory. Since QuzSFX0 already exists the first
// free name is QuzSFX1, and a TempMode with no value asks nothing.
TEST_F(ScriptPasses, TempFolderProposesTheFirstFreeName) {
    TempDir temp;
    EnvGuard tmpdir("TMPDIR", ToSystemPath(temp.Path()).c_str());
    ASSERT_TRUE(temp.MakeFolder("QuzSFX0"));
    TestDialog dialog;
    RunScript(dialog.Window(), "TempMode", ScriptPass::TempFolder);
    EXPECT_EQ(std::string(dialog.record.destination), temp.Join("QuzSFX1"));
    EXPECT_EQ(std::string(ProposedTempFolder()), temp.Join("QuzSFX1"));
    EXPECT_TRUE(dialog.questions.empty());
    EXPECT_TRUE(temp.IsFolder("QuzSFX1"));  // made at once, so that no one else takes the name
}

// The value splits into question and caption. A comma outside quotes separates first, so "a@b,c"
// asks "a@b" with caption "c". "Install now?@Setup" splits at "@", but "Q@" keeps the "@" in the
// question with an empty caption, and "\n" becomes a line break. A yes answer neither declines nor
// ends the dialog.
TEST_F(ScriptPasses, TempModeQuestions) {
    TempDir temp;
    EnvGuard tmpdir("TMPDIR", ToSystemPath(temp.Path()).c_str());
    struct Case {
        const char* script;
        const char* asked;
    } cases[] = {
        {"TempMode=Install now?@Setup", "Install now?|Setup"},
        {"TempMode=First line\\nSecond line,Setup", "First line\nSecond line|Setup"},
        {"TempMode=Q@", "Q@|"},
        {"TempMode=a@b,c", "a@b|c"},
        {"TempMode=\"x,y\",z@w", "x,y|z@w"},
        {"TempMode=Question only", "Question only|"},
    };
    for (const Case& c : cases) {
        ResetScriptState();
        TestDialog dialog;
        dialog.answers = {true};
        RunScript(dialog.Window(), c.script, ScriptPass::TempFolder);
        EXPECT_EQ(dialog.questions, std::vector<std::string>{c.asked}) << c.script;
        EXPECT_FALSE(sfxSettings.tempDeclined);
        EXPECT_FALSE(dialog.record.ended);
    }
}

// A no answer marks the temporary install declined, sets the shared cancel state to 1 and ends the
// dialog with result 1.
TEST_F(ScriptPasses, TempModeAnsweredNoCancels) {
    TempDir temp;
    EnvGuard tmpdir("TMPDIR", ToSystemPath(temp.Path()).c_str());
    TestDialog dialog;
    dialog.answers = {false};
    RunScript(dialog.Window(), "TempMode=Install now?@Setup", ScriptPass::TempFolder);
    EXPECT_TRUE(sfxSettings.tempDeclined);
    EXPECT_EQ(uiState.cancelState, 1);
    EXPECT_TRUE(dialog.record.ended);
    EXPECT_EQ(dialog.record.endResult, 1);
}

// Silent mode taken from the command line skips the question, so nothing can be declined.
TEST_F(ScriptPasses, TempModeQuestionSkippedAfterSilentSwitch) {
    TempDir temp;
    EnvGuard tmpdir("TMPDIR", ToSystemPath(temp.Path()).c_str());
    sfxSettings.silentMode = 1;
    sfxSettings.silentFromCommandLine = true;
    TestDialog dialog;
    RunScript(dialog.Window(), "TempMode=Install now?@Setup", ScriptPass::TempFolder);
    EXPECT_TRUE(dialog.questions.empty());
    EXPECT_FALSE(sfxSettings.tempDeclined);
}

// Only the License pass reads License, and the last block wins; the caption comes from the first
// line's value because the second line has none.
TEST_F(ScriptPasses, LicenseTakesTheBlockAndTheCaption) {
    const char* script = "License=Terms\r\n{\r\nRead me  \r\n}\r\nLicense\r\n{\r\nSecond\r\n}\r\n";
    TestDialog dialog;
    RunScript(dialog.Window(), script, ScriptPass::Display);
    EXPECT_EQ(sfxSettings.licenseText, nullptr);
    RunScript(dialog.Window(), script, ScriptPass::License);
    ASSERT_NE(sfxSettings.licenseText, nullptr);
    EXPECT_STREQ(sfxSettings.licenseText, "Second\r\n");  // the last License decides
    EXPECT_STREQ(dialog.record.caption, "Terms");         // an empty value keeps the caption
}

// SavePath takes effect in Init but not in Display, and the ExtSign line beside it is read without
// upsetting it.
TEST_F(ScriptPasses, SavePathAndExtSign) {
    RunScript(nullptr, "SavePath\nExtSign=anything", ScriptPass::Display);
    EXPECT_FALSE(sfxSettings.savePath);
    RunScript(nullptr, "SavePath\nExtSign=anything", ScriptPass::Init);
    EXPECT_TRUE(sfxSettings.savePath);
}

TEST_F(ScriptPasses, RememberedDestinationIsProposedWithBoth) {
    TempDir config;
    EnvGuard xdg("XDG_CONFIG_HOME", ToSystemPath(config.Path()).c_str());
    const char* script = "SavePath\r\nPath=C:\\Program Files\\App\r\n";

    // First run: nothing remembered; the user chooses D:\Apps.
    TestDialog first;
    RunScript(first.Window(), script, ScriptPass::Init);
    RunScript(first.Window(), script, ScriptPass::Display);
    EXPECT_STREQ(first.record.destination, "C:\\Program Files\\App");
    SaveChosenPath("D:\\Apps");

    // Next run proposes the choice and lists both.
    ResetScriptState();
    TestDialog second;
    RunScript(second.Window(), script, ScriptPass::Init);
    RunScript(second.Window(), script, ScriptPass::Display);
    // The second run proposes the saved folder while scriptDestination keeps the script's own
    // path, and the choices list the script's path first.
    EXPECT_STREQ(second.record.destination, "D:\\Apps");
    EXPECT_STREQ(sfxSettings.scriptDestination, "C:\\Program Files\\App");
    EXPECT_EQ(second.Choices(), (std::vector<std::string>{"C:\\Program Files\\App", "D:\\Apps"}));

    // Without SavePath the remembered folder is not used.
    ResetScriptState();
    TestDialog third;
    RunScript(third.Window(), "Path=C:\\Program Files\\App", ScriptPass::Display);
    EXPECT_STREQ(third.record.destination, "C:\\Program Files\\App");
}

// The earlier passes run the same Delete script in the same folder, and keep.txt must survive all
// of them.
TEST_F(ScriptPasses, DeleteActsInTheDeletePassOnly) {
    TempDir dest;
    ASSERT_TRUE(dest.WriteFile("keep.txt", "x"));
    FolderGuard inside(ToSystemPath(dest.Path()));
    for (ScriptPass pass :
         {ScriptPass::Init, ScriptPass::Display, ScriptPass::License, ScriptPass::TempFolder})
        RunScript(nullptr, "Delete=*.*", pass);
    EXPECT_TRUE(dest.Exists("keep.txt"));
    RunScript(nullptr, "Delete=*.*", ScriptPass::Delete);
    EXPECT_FALSE(dest.Exists("keep.txt"));
}
