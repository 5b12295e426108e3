// The program runner: how commands and shortcut targets are split, the saved
// destination, the temporary folder, and real program runs on this system.
#include "script_fixture.hpp"

#include "support/temp_dir.hpp"
#include "setup/command_arguments.hpp"
#include "setup/program_runner.hpp"
#include "setup/shell_calls.hpp"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

std::string Nullable(const char* text) { return text != nullptr ? text : "<none>"; }

// The split list must end with a null item after its count entries, as an argv does; the items are
// copied out before FreeArguments releases them.
std::vector<std::string> Arguments(const char* text) {
    ArgumentList list;
    EXPECT_TRUE(SplitArguments(text, &list, 0));
    std::vector<std::string> out(list.items, list.items + list.count);
    EXPECT_EQ(list.items[list.count], nullptr);
    FreeArguments(&list);
    return out;
}

// A small program that writes each argument it receives on a line of its own into
// args.txt in the current folder.
void WriteRecorder(const TempDir& dir, const std::string& name) {
    // The recorder is a shell script that writes args.txt relative to the folder it runs in, so
    // each test enters dest before running it.
    ASSERT_TRUE(dir.WriteFile(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\n"));
    ASSERT_EQ(chmod(ToSystemPath(dir.Join(name)).c_str(), 0755), 0);
}

void Run(const std::string& command, bool waitAlways) {
    std::vector<char> buffer(CommandLineSize, 0);
    command.copy(buffer.data(), CommandLineSize - 1);
    RunProgram(buffer.data(), waitAlways);
}

}  // namespace

// program is the name without quotes, and rawProgram is the name as written up to its closing
// quote. For "My App\setup.exe" -q, rawProgram keeps the opening quote, and parameters keep the
// space after the closing quote (" -q"). Unquoted, the separating space is dropped. With
// slashStartsParameters set, /opt/app/setup.sh splits at its second slash, but a leading slash
// (/x) never starts parameters. Without it, only whitespace splits.
TEST(ProgramRunner, SplitCommand) {
    // windows: a "/" right after the name starts the parameters; posix: it never does.
    struct Case {
        const char* line;
        bool slashStartsParameters;
        const char* program;
        const char* raw;
        const char* parameters;
    } cases[] = {
        {"setup.exe /s", true, "setup.exe", "setup.exe", "/s"},
        {"setup.exe/s", true, "setup.exe", "setup.exe", "/s"},
        {"setup.exe", true, "setup.exe", "setup.exe", "<none>"},
        {"\"My App\\setup.exe\" -q", true, "My App\\setup.exe", "\"My App\\setup.exe", " -q"},
        {"\"C:\\x\\setup.exe\"/s", true, "C:\\x\\setup.exe", "\"C:\\x\\setup.exe", "/s"},
        {"\"unterminated name", true, "unterminated name", "\"unterminated name", "<none>"},
        {"a b c", true, "a", "a", "b c"},
        {"tools\\run.exe -x /y", true, "tools\\run.exe", "tools\\run.exe", "-x /y"},
        {"/x", true, "/x", "/x", "<none>"},
        {"", true, "", "", "<none>"},
        {"/opt/app/setup.sh", true, "/opt", "/opt", "/app/setup.sh"},
        {"/opt/app/setup.sh", false, "/opt/app/setup.sh", "/opt/app/setup.sh", "<none>"},
        {"/opt/app/setup.sh -q /x", false, "/opt/app/setup.sh", "/opt/app/setup.sh", "-q /x"},
        {"bin/run/s", false, "bin/run/s", "bin/run/s", "<none>"},
        {"\"/opt/my app/run\" -q", false, "/opt/my app/run", "\"/opt/my app/run", " -q"},
    };
    for (const Case& c : cases) {
        // Being static, one object serves every row, so a field that a call failed to set would
        // still hold the previous row's value and fail the check.
        static ProgramCommand command;
        SplitProgramCommand(c.line, &command, c.slashStartsParameters);
        EXPECT_STREQ(command.program, c.program) << c.line;
        EXPECT_STREQ(command.rawProgram, c.raw) << c.line;
        EXPECT_EQ(Nullable(command.parameters), c.parameters) << c.line;
    }
}

// A tail without a leading space gets one inserted (-q plus /s gives -q /s). A tail that starts
// with a space is appended as it is, and an empty tail changes nothing.
TEST(ProgramRunner, CommandTailIsAppended) {
    struct Case {
        const char* line;
        const char* tail;
        const char* result;
    } cases[] = {
        {"setup.exe", " /s /D=x", "setup.exe /s /D=x"},
        {"setup.exe -q", "/s", "setup.exe -q /s"},
        {"setup.exe", "", "setup.exe"},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(CommandLineSize, 0);
        std::strcpy(buffer.data(), c.line);
        AppendCommandTail(buffer.data(), c.tail);
        EXPECT_STREQ(buffer.data(), c.result);
    }
    // The line is CommandLineSize-2 characters long and its last byte starts as 'x'. The resulting
    // length of CommandLineSize-1 means exactly one character of the tail fitted, and a terminator
    // was written into the final byte.
    std::vector<char> full(CommandLineSize, 'x');
    full[CommandLineSize - 2] = 0;
    AppendCommandTail(full.data(), " /s");
    EXPECT_EQ(std::strlen(full.data()), CommandLineSize - 1);
}

// Backslashes are literal unless they come before a quote. In "a\\" b the pair before the quote
// yields one backslash and the quote closes the argument. "" inside quotes yields a literal quote,
// and an empty quoted pair gives one empty argument. Semicolons and $ are ordinary characters with
// no shell meaning, and blank text gives no arguments.
TEST(ProgramRunner, ArgumentsAsWindowsProgramsReadThem) {
    struct Case {
        const char* text;
        std::vector<std::string> arguments;
    } cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\\\"b", {"a\"b"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"a\\b\\\\c", {"a\\b\\\\c"}},
        {"\"\"", {""}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"x;rm -rf $HOME", {"x;rm", "-rf", "$HOME"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Arguments(c.text), c.arguments) << c.text;
}

// The rows fit a choice by first letter in either case: D for the desktop, P for programs, S for
// the start menu and T for startup. An empty or unknown letter falls back to the desktop.
TEST(ProgramRunner, ShortcutFolders) {
    EXPECT_EQ(ShortcutFolderOf("D"), CsidlDesktopDirectory);
    EXPECT_EQ(ShortcutFolderOf("desk"), CsidlDesktopDirectory);
    EXPECT_EQ(ShortcutFolderOf(""), CsidlDesktopDirectory);
    EXPECT_EQ(ShortcutFolderOf("x"), CsidlDesktopDirectory);
    EXPECT_EQ(ShortcutFolderOf("p"), CsidlPrograms);
    EXPECT_EQ(ShortcutFolderOf("S"), CsidlStartMenu);
    EXPECT_EQ(ShortcutFolderOf("Tray"), CsidlStartup);
}

// An unquoted text is matched against files in the current folder, and the longest prefix naming
// one becomes the target. Leading spaces of the rest are dropped, and a slash right after the name
// starts the arguments. With no matching file, the whole text is the target. A quoted target ends
// at its closing quote, or at the end of the text when there is none, and the arguments keep the
// space after the quote.
TEST(ProgramRunner, ShortcutTargets) {
    TempDir dest;
    for (const char* name : {"app.exe", "My App.exe", "a", "a b"})
        ASSERT_TRUE(dest.WriteFile(name, "x"));
    // TempDir paths use the module's backslash form, and ToSystemPath turns them into system
    // paths. Entering dest lets the bare names above be found.
    FolderGuard inside(ToSystemPath(dest.Path()));
    struct Case {
        const char* text;
        const char* target;
        const char* arguments;
    } cases[] = {
        {"app.exe", "app.exe", ""},
        {"app.exe -x", "app.exe", "-x"},
        {"app.exe   -x -y", "app.exe", "-x -y"},
        {"app.exe/x", "app.exe", "/x"},
        {"My App.exe -q", "My App.exe", "-q"},
        {"a b c", "a b", "c"},  // the longest existing name wins
        {"missing -x", "missing -x", ""},
        {"\"tools\\run.exe\" -x", "tools\\run.exe", " -x"},
        {"\"unterminated", "unterminated", ""},
        {"\"", "", ""},
    };
    for (const Case& c : cases) {
        std::vector<char> target(CommandLineSize), arguments(CommandLineSize);
        SplitShortcutTarget(c.text, target.data(), arguments.data());
        EXPECT_STREQ(target.data(), c.target) << c.text;
        EXPECT_STREQ(arguments.data(), c.arguments) << c.text;
    }
}

// Each colon, backslash and slash becomes one %, so C: followed by a backslash gives %%. The size
// bounds the output including its terminator, so a size of 4 keeps three characters.
TEST(ProgramRunner, SavedPathValueNames) {
    char name[1024];
    SavedPathValueName("C:\\Program Files\\App", name, sizeof(name));
    EXPECT_STREQ(name, "C%%Program Files%App");
    SavedPathValueName("\\\\srv/share", name, sizeof(name));
    EXPECT_STREQ(name, "%%srv%share");
    SavedPathValueName("abcdef", name, 4);
    EXPECT_STREQ(name, "abc");
}

// Saved paths are stored under XDG_CONFIG_HOME, pointed here at a temporary folder. Each value is
// keyed by the script's destination, and saving only happens while savePath is set.
TEST_F(ScriptTest, SavedPathRoundTrip) {
    TempDir config;
    EnvGuard xdg("XDG_CONFIG_HOME", ToSystemPath(config.Path()).c_str());
    std::strcpy(sfxSettings.scriptDestination, "C:\\Program Files\\App");
    SaveChosenPath("D:\\Apps");  // SavePath off: nothing is kept
    EXPECT_FALSE(config.Exists("velmora-sfx\\saved-paths"));

    sfxSettings.savePath = true;
    SaveChosenPath("D:\\Apps");
    std::strcpy(sfxSettings.scriptDestination, "E:\\Other\tTab\nLine");
    SaveChosenPath("F:\\Odd\\");
    std::strcpy(sfxSettings.scriptDestination, "C:\\Program Files\\App");
    // Saving again under an existing key replaces its value, so the store holds two lines for
    // three saves.
    SaveChosenPath("D:\\Apps2");  // replaces the first value

    char path[1024] = "C:\\Program Files\\App";
    LoadSavedPath(path);
    EXPECT_STREQ(path, "D:\\Apps2");
    // The tab and newline in this key, and the trailing backslash in its value, survive the round
    // trip.
    char odd[1024] = "E:\\Other\tTab\nLine";
    LoadSavedPath(odd);
    EXPECT_STREQ(odd, "F:\\Odd\\");
    char unknown[1024] = "C:\\Unknown";
    LoadSavedPath(unknown);
    EXPECT_STREQ(unknown, "C:\\Unknown");

    std::string store = config.ReadFile("velmora-sfx\\saved-paths");
    // A store line is key, tab, value and newline, with the value's backslashes doubled. The count
    // of two newlines shows that the newline inside the odd key is not written raw.
    EXPECT_NE(store.find("C%%Program Files%App\tD:\\\\Apps2\n"), std::string::npos) << store;
    EXPECT_EQ(std::count(store.begin(), store.end(), '\n'), 2) << store;

    // Loading obeys savePath as well: with it off, even a known key leaves the buffer unchanged.
    sfxSettings.savePath = false;
    LoadSavedPath(path);
    EXPECT_STREQ(path, "D:\\Apps2");
    char again[1024] = "C:\\Program Files\\App";
    LoadSavedPath(again);
    EXPECT_STREQ(again, "C:\\Program Files\\App");
}

// ProposeTempFolder picks QuzSFX0 first under TMPDIR. RemoveTempFolder acts only on the folder
// this run proposed, never on another folder of the same form or on the folder the run started in.
TEST_F(ScriptTest, TempFolderIsRemovedOnlyWhenItIsThisRuns) {
    TempDir temp;
    EnvGuard tmpdir("TMPDIR", ToSystemPath(temp.Path()).c_str());
    char proposed[1024];
    ASSERT_TRUE(ProposeTempFolder(proposed));
    EXPECT_EQ(std::string(proposed), temp.Join("QuzSFX0"));
    ASSERT_TRUE(temp.MakeFolder("QuzSFX0\\sub"));
    ASSERT_TRUE(temp.WriteFile("QuzSFX0\\sub\\file.txt", "x"));
    ASSERT_TRUE(temp.MakeFolder("QuzSFX7"));

    {
        // A folder of the same form that this run did not propose stays.
        FolderGuard inside(ToSystemPath(temp.Join("QuzSFX7")));
        RemoveTempFolder();
        EXPECT_TRUE(temp.IsFolder("QuzSFX7"));
    }
    {
        // Declined: nothing is removed.
        FolderGuard inside(ToSystemPath(temp.Join("QuzSFX0")));
        sfxSettings.tempDeclined = true;
        RemoveTempFolder();
        EXPECT_TRUE(temp.IsFolder("QuzSFX0"));
        sfxSettings.tempDeclined = false;
    }
    {
        FolderGuard inside(ToSystemPath(temp.Join("QuzSFX0")));
        // Removal takes the folder's contents with it, and leaves the current folder at the
        // folder's parent so that the deleted folder is not left as the working folder.
        RemoveTempFolder();
        EXPECT_FALSE(temp.Exists("QuzSFX0"));
        char current[4096];
        ASSERT_NE(getcwd(current, sizeof(current)), nullptr);
        EXPECT_EQ(ToModulePath(current), temp.Path());
    }
    {
        // The folder the run started in is never taken for it.
        FolderGuard inside(ToSystemPath(temp.Path()));
        RemoveTempFolder();
        EXPECT_TRUE(temp.IsFolder("QuzSFX7"));
    }
}

// QuzSFX0 is a dangling link, so the next free name, QuzSFX1, is created at once by the proposal
// itself rather than later.
TEST_F(ScriptTest, TempFolderIsMadeAsItIsProposed) {
    // The temporary folder may be shared with other users: a name that is only free when
    // proposed could be taken, or planted as a link, before Install enters it.
    TempDir temp;
    EnvGuard tmpdir("TMPDIR", ToSystemPath(temp.Path()).c_str());
    std::string elsewhere = ToSystemPath(temp.Join("elsewhere"));
    ASSERT_EQ(symlink(elsewhere.c_str(), ToSystemPath(temp.Join("QuzSFX0")).c_str()), 0);
    char proposed[1024];
    ASSERT_TRUE(ProposeTempFolder(proposed));
    EXPECT_EQ(std::string(proposed), temp.Join("QuzSFX1"));
    EXPECT_TRUE(temp.IsFolder("QuzSFX1"));

    // A second TempMode line: the first, still empty, folder gives way.
    ASSERT_TRUE(ProposeTempFolder(proposed));
    EXPECT_EQ(std::string(proposed), temp.Join("QuzSFX1"));
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"QuzSFX0", "QuzSFX1"}));

    // Declined, or cancelled before Install: the empty folder goes, from wherever the run is.
    FolderGuard start(ToSystemPath(temp.Path()));
    sfxSettings.tempDeclined = true;
    RemoveTempFolder();
    // The link stays, and its target was never created, so nothing was made through it.
    EXPECT_EQ(temp.List(), std::vector<std::string>{"QuzSFX0"});
    EXPECT_FALSE(temp.Exists("elsewhere"));
}

// The line is split with the Windows argument rules, so "b c" stays one argument, and the command
// tail is appended as further arguments. Shell syntax reaches the program literally and nothing
// runs it, which the missing pwned files prove. args.txt is read right after RunScript returns, so
// the run waited for the program.
TEST_F(ScriptTest, PresetupWaitsAndReceivesItsArguments) {
    TempDir dest;
    WriteRecorder(dest, "prep");
    FolderGuard inside(ToSystemPath(dest.Path()));
    std::strcpy(sfxSettings.commandTail, " /s /D=x");
    RunScript(nullptr, "Presetup=prep a \"b c\" x;touch${IFS}pwned $(touch pwned2)",
              ScriptPass::Presetup);
    EXPECT_EQ(dest.ReadFile("args.txt"),
              "a\nb c\nx;touch${IFS}pwned\n$(touch\npwned2)\n/s\n/D=x\n");
    EXPECT_FALSE(dest.Exists("pwned"));
    EXPECT_FALSE(dest.Exists("pwned2"));
}

TEST_F(ScriptTest, PresetupSkipsMissingProgramsAndFindsExe) {
    TempDir dest;
    WriteRecorder(dest, "tool.exe");
    FolderGuard inside(ToSystemPath(dest.Path()));
    RunScript(nullptr, "Presetup=missing.exe one", ScriptPass::Presetup);
    EXPECT_FALSE(dest.Exists("args.txt"));
    RunScript(nullptr, "Presetup=tool first", ScriptPass::Presetup);
    EXPECT_EQ(dest.ReadFile("args.txt"), "first\n");
}

TEST_F(ScriptTest, SetupWaitsInTemporaryMode) {
    TempDir dest;
    WriteRecorder(dest, "setup.exe");
    FolderGuard inside(ToSystemPath(dest.Path()));
    sfxSettings.tempMode = true;
    TestDialog dialog;
    uiState.mainWindow = dialog.Window();
    // Reading args.txt straight after the call shows that Setup waited for the program in
    // temporary mode.
    RunScript(nullptr, "Setup=setup.exe /q", ScriptPass::Setup);
    EXPECT_EQ(dest.ReadFile("args.txt"), "/q\n");
    EXPECT_FALSE(dialog.record.hidden);  // hidden while waiting, shown again
}

// With the XDG variables unset, entries go below HOME: Desktop for D, .local/share/applications
// for P and S, .config/autostart for T. Each line gives the folder letter, the target with its
// arguments, a subfolder, a comment and a name.
TEST_F(ScriptTest, ShortcutsBecomeDesktopEntries) {
    TempDir home;
    TempDir dest;
    EnvGuard homeGuard("HOME", ToSystemPath(home.Path()).c_str());
    EnvGuard config("XDG_CONFIG_HOME", nullptr);
    EnvGuard data("XDG_DATA_HOME", nullptr);
    ASSERT_TRUE(dest.WriteFile("app.exe", "x"));
    ASSERT_EQ(chmod(ToSystemPath(dest.Join("app.exe")).c_str(), 0755), 0);
    ASSERT_TRUE(dest.MakeFolder("tools"));
    ASSERT_TRUE(dest.WriteFile("tools\\run.exe", "x"));
    ASSERT_EQ(chmod(ToSystemPath(dest.Join("tools\\run.exe")).c_str(), 0755), 0);
    ASSERT_TRUE(dest.WriteFile("readme.txt", "x"));
    FolderGuard inside(ToSystemPath(dest.Path()));
    std::string destSystem = ToSystemPath(dest.Path());

    const char* script =
        "Shortcut=D,app.exe,,My application,App\r\n"
        "Shortcut=P,\"tools\\run.exe\" -x \"a$b\" 100%,My Tools\r\n"
        "Shortcut=T,readme.txt,..\\..\\escape,Line\\nbreak\r\n"
        "Shortcut=S,app.exe,,,Named.LNK\r\n";
    RunScript(nullptr, script, ScriptPass::Shortcuts);

    std::string desktop = home.ReadFile("Desktop\\App.desktop");
    EXPECT_NE(desktop.find("\nName=App\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nComment=My application\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nExec=\"" + destSystem + "/app.exe\"\n"), std::string::npos)
        << desktop;
    EXPECT_NE(desktop.find("\nPath=" + destSystem + "\n"), std::string::npos) << desktop;

    std::string menu = home.ReadFile(".local\\share\\applications\\My Tools\\run.exe.desktop");
    // Following the desktop entry rules, every argument is quoted, $ inside quotes is escaped by a
    // backslash that is itself escaped, and % is doubled.
    EXPECT_NE(
        menu.find("\nExec=\"" + destSystem + "/tools/run.exe\" \"-x\" \"a\\\\$b\" \"100%%\"\n"),
        std::string::npos)
        << menu;

    // The subfolder stays below the autostart folder; a document opens through xdg-open.
    std::string autostart = home.ReadFile(".config\\autostart\\escape\\readme.txt.desktop");
    EXPECT_NE(autostart.find("\nExec=xdg-open \"" + destSystem + "/readme.txt\"\n"),
              std::string::npos)
        << autostart;
    // The literal backslash before n is escaped, so the comment is not read as a line break.
    EXPECT_NE(autostart.find("\nComment=Line\\\\nbreak\n"), std::string::npos) << autostart;
    EXPECT_FALSE(home.Exists("escape"));

    // Without a name, the entry is named after the target's last component. A name ending in .LNK
    // has that ending replaced by .desktop.
    EXPECT_TRUE(home.Exists(".local\\share\\applications\\Named.desktop"));
}

TEST_F(ScriptTest, DocumentsOpenThroughXdgOpen) {
    TempDir bin;
    TempDir dest;
    // The fake xdg-open appends its arguments to the file named by VELMORA_TEST_OPENED, and comes
    // first on PATH so that it is found before any real one.
    ASSERT_TRUE(bin.WriteFile("xdg-open",
                              "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$VELMORA_TEST_OPENED\"\n"));
    ASSERT_EQ(chmod(ToSystemPath(bin.Join("xdg-open")).c_str(), 0755), 0);
    std::string path =
        ToSystemPath(bin.Path()) + ":" + (getenv("PATH") != nullptr ? getenv("PATH") : "");
    EnvGuard pathGuard("PATH", path.c_str());
    std::string opened = ToSystemPath(bin.Join("opened.txt"));
    EnvGuard openedGuard("VELMORA_TEST_OPENED", opened.c_str());
    ASSERT_TRUE(dest.WriteFile("readme.txt", "x"));
    ASSERT_TRUE(dest.WriteFile("driver.inf", "x"));
    FolderGuard inside(ToSystemPath(dest.Path()));

    RunScript(nullptr, "Presetup=readme.txt\r\nPresetup=driver.inf\r\nPresetup=missing.txt",
              ScriptPass::Presetup);
    std::string destSystem = ToSystemPath(dest.Path());
    // Each document is opened with its absolute system path as one argument, while the missing one
    // is skipped.
    EXPECT_EQ(bin.ReadFile("opened.txt"),
              destSystem + "/readme.txt\n" + destSystem + "/driver.inf\n");
}

TEST_F(ScriptTest, ExtractedProgramsWithoutExecuteBitStillRun) {
    TempDir dest;
    ASSERT_TRUE(dest.WriteFile("setup.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\n"));
    ASSERT_TRUE(dest.WriteFile("notes.txt", "plain text"));
    std::string script = ToSystemPath(dest.Join("setup.sh"));
    std::string notes = ToSystemPath(dest.Join("notes.txt"));
    ASSERT_EQ(chmod(script.c_str(), 0644), 0);
    ASSERT_EQ(chmod(notes.c_str(), 0644), 0);
    // Shell scripts still run without their execute bits, but notes.txt is not made executable,
    // and no xdg-open can be found on this PATH to open it.
    EnvGuard noOpener("PATH", "/nonexistent");  // no xdg-open: documents stay closed
    FolderGuard inside(ToSystemPath(dest.Path()));

    RunScript(nullptr, "Presetup=setup.sh --quiet\r\nPresetup=notes.txt", ScriptPass::Presetup);
    EXPECT_EQ(dest.ReadFile("args.txt"), "--quiet\n");
    struct stat info;
    ASSERT_EQ(stat(notes.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);  // not a program: left as it was
}
