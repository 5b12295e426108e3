#pragma once
// POSIX half: turns a module name pair into the path handed to the system. The wide
// name (when used) becomes UTF-8; backslashes, the separator inside the module, become
// slashes.

#include <cstddef>

#include "foundation/strings.hpp"

// Room for 1023 UTF-16 units as UTF-8 (up to 3 bytes each) plus the terminator.
const size_t kSystemPathSize = 4096;

// true when the name fits; out is empty otherwise.
bool SystemPath(const char* name, const wchar16* wideName, bool useWide, char* out);

// Whether the wide name is to be used (NtMajorVersion() non-zero, wide name non-empty).
bool UseWideName(const wchar16* wideName);

// A path from the system (slashes) in the module's form (backslashes), in place.
void ToModuleSeparators(char* path);
