// Splitting a command text into separate arguments by the rules Windows programs apply
// to their own command lines (blanks separate, quotes group, backslashes escape quotes).
// The POSIX half hands programs their arguments one by one, as a Windows program would
// have read them, and never through a command interpreter.
#pragma once

#include <cstdint>

struct ArgumentList {
    char* storage;  // all arguments, each terminated (owned)
    char** items;   // count + 1 entries, the last null (owned)
    int32_t count;
};

// Splits text into list (freed with FreeArguments). false when memory is short (the
// list is then empty). reserveFront leaves that many null entries before the first
// argument for the caller (the program name of an argument vector).
bool SplitArguments(const char* text, ArgumentList* list, int32_t reserveFront);
void FreeArguments(ArgumentList* list);
