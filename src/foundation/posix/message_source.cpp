// The native module has no resources: its string table is compiled in, with the console
// front end's own texts where the window texts would not fit it.
#include "foundation/message_table.hpp"
#include "foundation/message_text.hpp"

void LoadMessageSource(uint32_t id, char* buffer, uint32_t size) {
    CopyBuiltInMessage(id, buffer, size, true);
}
