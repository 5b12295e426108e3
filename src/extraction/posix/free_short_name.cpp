#include "extraction/output_file.hpp"

// POSIX file systems keep no generated short aliases, so a name that exists is always
// a real long name.
bool FreeShortName(const char* name, const wchar16* wideName) {
    (void)name;
    (void)wideName;
    return false;
}
