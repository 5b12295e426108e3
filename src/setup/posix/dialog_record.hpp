// POSIX stand-in for a dialog window: the front end (console or tests) owns one record
// per dialog and passes its address wherever a window is expected. The script and the
// program runner write into it; the front end shows what it holds.
#pragma once

#include <cstdint>

#include "foundation/strings.hpp"

struct DialogRecord {
    static const int32_t kMaxChoices = 16;

    char caption[kNameBufferSize];
    char destination[kNameBufferSize];           // the destination box's text
    char choices[kMaxChoices][kNameBufferSize];  // the destination box's list; extras dropped
    int32_t choiceCount;
    bool ended;  // EndDialogWith was called
    int32_t endResult;
    bool hidden;
    // Answers a Yes/No question; null answers No (as a message box that cannot be shown).
    bool (*askYesNo)(void* context, const char* question, const char* caption);
    void* askContext;
};
