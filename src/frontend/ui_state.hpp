#pragma once
// Helpers shared by the front ends that implement the user-interface operations
// (ui/ui_operations.hpp), so that all of them keep the same rules.

#include <cstdint>

#include "foundation/ui_operations.hpp"

// The password kept from the first question of the process, if any, into out.
bool TakeKeptPassword(char* out, int32_t size);
// A password the user entered with OK: a non-empty one is kept for the process and
// copied to out (true); an empty one gives false and an empty out, cancelState unchanged.
bool AcceptPassword(const char* entered, char* out, int32_t size);
// The user cancelled the password question: out is wiped, cancelState becomes 1.
void CancelPassword(char* out, int32_t size);

// overwriteAll answers Yes, skipExisting No, without a question; true when decided.
bool ReplaceDecidedBySettings(char* answer, const char* name);
// Writes the answer with its side effects: Yes clears the existing file's attributes,
// Cancel sets cancelState to 1.
void SetReplaceAnswer(char* answer, char value, const char* name);
// "Yes to all" (overwrite) or "No to all" for the rest of the run.
void ReplaceForAll(bool overwrite);
