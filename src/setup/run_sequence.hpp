// The run of a module, from the script's first pass to the exit code, written once for
// both front ends. A front end calls the three phases at its own moments: the console one
// after the other; the start dialog when it opens, when Install is pressed and after it
// has closed. What the front end shows and asks comes through RunFrontEnd.
//
//   OpenRun     script read; passes Init, Display (the text shown), License (accepted or
//               the run ends), TempFolder
//   InstallRun  destination made and entered (or "folder is not accessible"), remembered;
//               passes Presetup and Delete, the extraction, the pass Shortcuts unless the
//               run was cancelled; after errors the summary chosen by the exit code
//   FinishRun   pass Setup unless the run was cancelled or an error was counted; the
//               temporary folder removed, secrets wiped; the exit code
//
// With extractOnly set (the Linux module's --noexec) the passes that run programs or
// change the system (TempFolder, Presetup, Delete, Shortcuts, Setup) are left out.
// ExamineRun lists or tests the archive instead of a run: no pass is carried out.
#pragma once

#include <cstdint>

#include "extraction/settings.hpp"

// Steps of a run, in the order they can happen; a front end may show them, the tests
// record them.
enum class RunStep : int32_t {
    Init,
    Display,
    License,
    TempFolder,
    Presetup,
    Delete,
    Extraction,
    Shortcuts,
    Summary,
    Setup,
    TempFolderRemoval,
};

struct RunFrontEnd {
    void* window;   // what the script's commands refer to (the start dialog's window or record)
    void* context;  // handed back to every hook

    // The text area's text: the script's Text, or null for the front end's default text
    // (offered after Init, when the script has not filled the area). Called only when the
    // run is not silent. May be null: nothing is shown.
    void (*showText)(void* context, const char* text);
    // Runs the License pass and asks; true when accepted or when there is no licence.
    // Not called in silent mode 1.
    bool (*acceptLicense)(void* context);
    // The destination could not be made or entered: text names the folder and the reason.
    void (*reportFolderNotAccessible)(void* context, const char* text);
    // Errors were counted during Install: the summary message.
    void (*showSummary)(void* context, const char* text);
    // A step is about to run. May be null.
    void (*stepStarting)(void* context, RunStep step);
    // ExamineRun: the script's title (empty without one). May be null.
    void (*showTitle)(void* context, const char* title);
};

// The opening. false when the run ends here (the licence was declined).
bool OpenRun(const RunFrontEnd& frontEnd);

// How Install ended.
enum class InstallOutcome : int32_t {
    FolderNotAccessible,  // nothing extracted; the exit code is the warning
    Done,                 // no error counted
    DoneWithErrors,       // the summary was shown
};

// Install into destination (made when missing, then the current folder).
InstallOutcome InstallRun(const RunFrontEnd& frontEnd, const char* destination);

// The end of the run; startShown is false when the start dialog could not be shown at all
// (nothing happened, and the run counts as a fatal error). Returns the exit code.
int32_t FinishRun(const RunFrontEnd& frontEnd, bool startShown);

// Lists (ExtractionMode::List) or tests (ExtractionMode::Test) the module's archive
// without a run: the script is read only for its title, nothing is written and no
// program is started. Returns the exit code an extraction would give.
int32_t ExamineRun(const RunFrontEnd& frontEnd, ExtractionMode mode);

// The summary message after errors, chosen by the exit code.
uint32_t SummaryMessageId(int32_t exitCode);
