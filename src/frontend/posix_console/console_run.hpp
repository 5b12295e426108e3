#pragma once
// What the run sequence shows and asks on the console: the title as a heading, the
// text, the licence (page by page on a terminal), the destination with what the script
// will do there (confirmed or changed on a terminal), and the summary at the end.

#include <cstddef>

#include "foundation/strings.hpp"
#include "setup/posix/dialog_record.hpp"
#include "setup/run_sequence.hpp"

struct ConsoleRun {
    DialogRecord start;  // the start dialog's record: title, destination, ended
    bool headingShown;
    int32_t linesShown;  // heading and text lines on the screen before the licence
    const char* target;         // --target, or null
    char problem[FormatLimit];  // the summary message after errors
};

// Sets the hooks of frontEnd to this front end's, with run as their context.
void ConnectConsoleRun(ConsoleRun& run, RunFrontEnd& frontEnd);

// The folder to install into, in the module's form (backslashes), into destination
// (size bytes): --target, or the script's or current folder, shown with what the script
// does there and, on a terminal without silent or temporary mode, confirmed or changed.
// false when the user quit (cancelState is then 1).
bool ChooseDestination(ConsoleRun& run, char* destination, size_t size);

// The lines that --noexec leaves out, logged before the extraction.
void LogLeftOut();
