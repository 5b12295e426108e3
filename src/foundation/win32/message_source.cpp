// The Win32 module reads its string table from its own resources, so a resource editor
// can change the texts. Builds linked without the resource script (the unit tests) fall
// back to the same texts compiled in; an id missing from both stays empty.
#include <windows.h>

#include "foundation/message_table.hpp"
#include "foundation/message_text.hpp"

void LoadMessageSource(uint32_t id, char* buffer, uint32_t size) {
    if (size == 0) return;
    if (LoadStringA(GetModuleHandleA(nullptr), id, buffer, static_cast<int>(size)) > 0) return;
    CopyBuiltInMessage(id, buffer, size);
}
