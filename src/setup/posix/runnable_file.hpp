// POSIX: files as programs. Paths are system paths (slashes).
#pragma once

// A regular file this process may execute.
bool IsExecutableFile(const char* path);

// Gives a file below the current folder that starts like a program ("#!" or the ELF
// signature) and belongs to this user the user's execute bit. true when it was changed.
bool MakeRunnable(const char* path);
