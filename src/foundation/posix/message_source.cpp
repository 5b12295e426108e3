// The native module has no resources: its string table is compiled in.
#include "foundation/message_table.hpp"
#include "foundation/message_text.hpp"

void LoadMessageSource(uint32_t id, char* buffer, uint32_t size)
{
    CopyBuiltInMessage(id, buffer, size);
}
