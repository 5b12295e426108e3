// Expansion of environment variables written as %name% in script values.
#pragma once

#include <cstdint>

// Expands every %name% whose variable is set (ExpandEnvironmentStringsA on Win32); a
// name that is not set stays as written, percent signs included. out (size bytes) is
// always terminated; a result that does not fit is cut.
void ExpandEnvironment(const char* source, char* out, uint32_t size);

// The portable expander behind the POSIX half: looks names up with GetEnvironmentText.
void ExpandEnvironmentPortable(const char* source, char* out, uint32_t size);
