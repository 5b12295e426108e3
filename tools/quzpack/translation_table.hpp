#pragma once
// Translation tables for self-extractors: the template of every key the module looks up,
// the check of a table a translator wrote, and the bytes placed between module and
// archive. A table is text: a marker line, then lines key="translation"; other lines are
// ignored by the module (the template writes comments as lines starting with '#').

#include <string>
#include <vector>

// One text the module can look up, with its key.
struct TranslationSlot {
    std::string key;      // eight lower-case hex digits
    std::string source;   // the text as the module holds it ("" for a size entry)
    std::string context;  // dialog name, "LTR", or "" for a message or a console text
    char category;        // 's' message, 'c' console text, '$' dialog, size or layout
    std::string note;     // what it is, for the template's comment
    size_t limit;         // the longest translation the module uses whole, in bytes
};

// Every key: messages (and the empty text of ids without one, and the Linux module's own
// forms of some), the Linux console's own texts, dialog captions and control texts, the
// dialogs' size entries and the layout entry.
std::vector<TranslationSlot> ModuleTranslationSlots();

// The marker line that starts every table.
std::string TableMarkerLine();

// A table with every key, each with the source text quoted in a comment above it and
// the source text as its translation, so that untouched entries change nothing.
std::string TranslationTemplate();

// Text as a table writes it: backslash escapes for line breaks, tabs, quotes, backslashes.
std::string EscapeTableText(const std::string& text);

struct TableCheck {
    std::vector<std::string> warnings;  // the table works, but not as its author may think
    std::vector<std::string> errors;    // packing it would harm the self-extractor
};

// Checks a table as read from its file: malformed lines, bad escapes, unknown, duplicate
// and upper-case keys, over-long texts, size and layout entries, message formats.
TableCheck CheckTranslationTable(const std::string& table);

// The bytes to place after the module: the table without a UTF-8 byte-order mark, with a
// marker line put in front when it has none.
std::string TableBytes(const std::string& table);
// The table without a UTF-8 byte-order mark, which would hide the key of its first line.
std::string WithoutByteOrderMark(const std::string& table);

// The code page a table names for the Windows module in a comment line such as
// "# codepage: 1251"; 0 when it names none.
unsigned TableCodePage(const std::string& table);

// The bytes to place after a Windows module, which shows texts in the system's ANSI code
// page: a UTF-8 table that names a code page is converted to it (comment lines left out,
// every backslash a double-byte character ends in escaped so the module reads it back);
// other tables as TableBytes gives them. Throws PackError for a character the code page
// lacks. notes gets what the author should know (a UTF-8 table without a code page).
std::string TableBytesForWindows(const std::string& table, std::vector<std::string>& notes);
