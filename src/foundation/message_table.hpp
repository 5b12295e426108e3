// The module's string table compiled in. The Win32 resource string table
// (resources/strings.rc) holds the same ids and texts; a unit test keeps them identical.
#pragma once

#include <cstdint>

struct BuiltInMessageEntry {
    uint32_t id;
    const char* text;
};

extern const BuiltInMessageEntry builtInMessages[];
extern const uint32_t builtInMessageCount;

// The text for id, or null when the table has none.
const char* BuiltInMessage(uint32_t id);

// Texts of the console front end that replace window-minded ones (same ids).
extern const BuiltInMessageEntry consoleMessages[];
extern const uint32_t consoleMessageCount;

// Copies the text for id into buffer (size bytes, cut to fit, always terminated); the
// buffer becomes empty when the table has no text for id. forConsole takes the console's
// own text where it has one.
void CopyBuiltInMessage(uint32_t id, char* buffer, uint32_t size, bool forConsole = false);
