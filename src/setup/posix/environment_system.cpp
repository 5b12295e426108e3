// POSIX has no expansion call of its own: the portable expander does the work.
#include "setup/environment.hpp"

void ExpandEnvironment(const char* source, char* out, uint32_t size) {
    ExpandEnvironmentPortable(source, out, size);
}
