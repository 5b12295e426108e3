// The Linux console front end's own words: its questions, the licence pager, the progress
// line, the closing summary and the listing's heading. They are not string-table messages,
// but a translation table replaces them the same way: each is looked up with the category
// 'c' and no context, so their keys never meet a message's or a dialog's.
#pragma once

#include <cstdint>

// Indexes into consoleTexts; the numbers mean nothing outside the module (the key of a
// text is made from the text itself).
enum ConsoleTextId : uint32_t {
    ConsoleTesting,           // "Testing %s"
    ConsoleProgress,          // the progress line
    ConsoleExtractedSummary,  // the closing summary after an extraction
    ConsoleTestedSummary,     // the closing summary after --check
    ConsoleSummaryInto,       // " into %s"
    ConsoleSummaryErrors,     // "; %d errors: %s"
    ConsoleSummaryCancelled,  // "; cancelled"
    ConsoleArchivePassword,   // password question for encrypted headers
    ConsoleFilePassword,      // password question for one file
    ConsoleNextVolumeChoice,  // what the next-volume question offers
    ConsoleReplaceQuestion,   // the replace question
    ConsoleReplaceChoice,     // the answers to the replace question
    ConsoleNewName,           // "New name: "
    ConsoleRetryChoice,       // "[r]etry or [c]ancel: "
    ConsoleYesNo,             // " [y/N] " after a question of the script
    ConsolePagerMore,         // the licence pager's prompt
    ConsoleAcceptLicense,     // "Do you accept the license?"
    ConsoleLicenseCaption,    // "License", when the script gives no title
    ConsoleRunBefore,         // the review of the script's lines before extracting
    ConsoleDeleteInDestination,
    ConsoleMakeShortcut,
    ConsoleRunAfter,
    ConsoleDestination,        // "Destination: "
    ConsoleDestinationChoice,  // what the destination question offers
    ConsoleNoexecLeftOut,      // the heading of --noexec's list of left-out lines
    ConsoleNoneLeftOut,        // "  (none)"
    ConsoleListingHeading,     // the column heading of --list
    ConsoleListingTotals,      // "%u files, %u folders" under the listing
    ConsoleVersion,            // the --version line
    ConsoleUsage,              // the first line of --help
    // The paragraphs of --help after its first line: long texts, no conversions.
    ConsoleUsageFirstLong,
    ConsoleUsageWhat = ConsoleUsageFirstLong,
    ConsoleUsageOptions,
    ConsoleUsageCheckTarget,
    ConsoleUsageNoexecQuiet,
    ConsoleUsageRest,
    ConsoleUsageExitCodes,
    ConsoleUsageExitCodesMore,
    ConsoleUsageExitCodesLast,
    ConsoleTextCount
};

extern const char* const consoleTexts[ConsoleTextCount];

// What a translator needs to know beyond the text (the answer letters stay, columns keep
// their width), or null.
extern const char* const consoleTextNotes[ConsoleTextCount];

// The longest text the paragraphs of --help take, terminator included; the other texts
// take what a MessageText slot holds.
constexpr uint32_t kConsoleLongTextSize = 1024;
inline bool IsLongConsoleText(uint32_t id) { return id >= ConsoleUsageFirstLong; }

// The text of id, translated, in the next of MessageText's eight rotating slots.
const char* ConsoleText(ConsoleTextId id);
// A long text (IsLongConsoleText), translated into out (cut to size - 1 bytes).
void ConsoleLongText(ConsoleTextId id, char* out, uint32_t size);
