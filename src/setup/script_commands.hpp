// The script commands that need more than a few lines, shared by RunScript and the tests.
#pragma once

#include <cstdint>

// Delete: removes what value names inside the current folder (the destination).
void RunDeleteCommand(const char* value);

// The work of Delete in folder; folderIsRoot arms the guard against wildcards in a root.
void DeleteMatching(const char* folder, const char* value, bool folderIsRoot);

// Whether a Delete value stays inside the destination: a relative path without drive,
// root, stream or parent-folder parts. Anything else deletes nothing.
bool IsSafeDeleteValue(const char* value);

// Whether the folder is a root for the Delete guard (shorter than 4 characters or not
// longer than its root with a trailing backslash).
bool IsRootFolder(const char* folder);

// Path: the destination the value proposes (out: 1024 bytes), before LoadSavedPath.
void BuildProposedDestination(const char* value, char* out);

// Path: proposes the destination in the start dialog and records it in the settings.
void RunPathCommand(void* window, const char* value);

// Appends a trailing backslash unless text is not empty and already ends in one; cut to
// size - 1 bytes.
void AddTrailingBackslash(char* text, uint32_t size);
