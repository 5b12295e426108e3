// POSIX stand-in for a dialog window: the front end (console or tests) owns one record
// per dialog and passes its address wherever a window is expected. The script and the
// program runner write into it; the front end shows what it holds.
#pragma once

#include <cstdint>

struct DialogRecord {
    static const int32_t kTextSize = 1024;
    static const int32_t kMaxChoices = 16;

    char caption[kTextSize];
    char destination[kTextSize];                 // the destination box's text
    char choices[kMaxChoices][kTextSize];        // the destination box's list; extras dropped
    int32_t choiceCount;
    bool ended;                                  // EndDialogWith was called
    int32_t endResult;
    bool hidden;
    // Answers a Yes/No question; null answers No (as a message box that cannot be shown).
    bool (*askYesNo)(void* context, const char* question, const char* caption);
    void* askContext;
};
