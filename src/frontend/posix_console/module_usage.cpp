/*
 * Writes the module's help and version texts to the console, each formatted into a fixed
 * FormatLimit buffer before it is written.
 */
#include "frontend/posix_console/module_usage.hpp"

#include "foundation/console_texts.hpp"
#include "foundation/product_version.hpp"
#include "foundation/strings.hpp"
#include "frontend/posix_console/console_ui.hpp"

void PrintModuleUsage(const char* program) {
    char line[FormatLimit];
    FormatN(line, sizeof(line), ConsoleText(ConsoleUsage), program);
    ConsoleWrite(line);
    // The long usage paragraphs are written in id order, from ConsoleUsageFirstLong to the end of
    // the console text table.
    for (uint32_t id = ConsoleUsageFirstLong; id < ConsoleTextCount; ++id) {
        char paragraph[kConsoleLongTextSize];
        ConsoleLongText(static_cast<ConsoleTextId>(id), paragraph, sizeof(paragraph));
        ConsoleWrite(paragraph);
    }
}

void PrintModuleVersion() {
    char line[FormatLimit];
    FormatN(line, sizeof(line), ConsoleText(ConsoleVersion), kProductName, kProductVersion);
    ConsoleWrite(line);
}
