/*
 * Holds the English console texts, indexed by ConsoleTextId, with a parallel table of notes for
 * translators. ConsoleText hands a short text to TranslatedText, which finds the translation
 * through a key made from the English text itself. ConsoleLongText handles the --help paragraphs:
 * it writes the translation into a buffer the caller supplies, because those paragraphs are too
 * long for a rotating slot. Both calls look texts up under the category 'c', so the same table
 * entry serves whichever of the two asks for it.
 */
#include "foundation/console_texts.hpp"

#include "foundation/message_text.hpp"

// The entries must stay in the order of ConsoleTextId. A surplus entry fails to compile, but a
// missing one would leave the last slots null without any error. Adjacent literals join into one
// entry, so each --help paragraph spanning several lines is still a single text. The format
// conversions are part of the key, so a translation must keep the same conversions in the same
// order.
const char* const consoleTexts[ConsoleTextCount] = {
    "Testing %s",
    "%3d%%  %s of %s  %s/s  %s",
    "Extracted %u files, %u folders, %s in %d.%d s",
    "Tested %u files, %u folders, %s in %d.%d s",
    " into %s",
    "; %d errors: %s",
    "; cancelled",
    "Enter the password for the archive %s: ",
    "Enter the password for %s: ",
    "Press Enter to try again, type another name, or q to give up: ",
    "%s exists. Replace it with the file of %u %s, %s %04d-%02d-%02d %02d:%02d:%02d?\n",
    "[y]es, [n]o, [a]ll, non[e], [r]ename, [c]ancel: ",
    "New name: ",
    "[r]etry or [c]ancel: ",
    " [y/N] ",
    "-- more: Enter for the next page, q to stop reading -- ",
    "Do you accept the license?",
    "License",
    "run before extracting",
    "delete in the destination",
    "make a shortcut",
    "run after extracting",
    "Destination: ",
    "Press Enter to install there, type another folder, or q to quit: ",
    "--noexec: only the files are extracted; these script lines are not carried out:",
    "  (none)",
    "        Size       Packed  Modified             Attr   Method   Name",
    "%u files, %u folders",
    "%s module %s (Linux console)\n",
    "usage: %s [OPTIONS] [--] [-s] [ARGUMENTS FOR THE SETUP PROGRAMS]\n\n",
    "Extracts the archive this program carries and runs its setup: the text, the licence,\n"
    "the destination folder (asked for on a terminal), the files, then the programs the\n"
    "archive's script names. -s runs silently: nothing is shown or asked.\n\n",
    "Options (only as the first arguments; -- ends them):\n"
    "  --help          this text; nothing is extracted\n"
    "  --version       the module's version\n"
    "  --list          list the entries, the title and the totals; nothing is written\n",
    "  --check         test every entry (unpack and check it) without writing anything\n"
    "  --target DIR    extract into DIR (made when missing) instead of the script's or\n"
    "                  the current folder; also --target=DIR\n",
    "  --noexec        extract only: the script's Presetup, Delete, Shortcut and Setup\n"
    "                  lines and its temporary folder are left out\n"
    "  --quiet         no progress and no per-file lines; errors still go to standard error\n\n",
    "Every other argument keeps its meaning: -s and the rest are handed to the programs\n"
    "of the script's Setup and Presetup lines.\n\n",
    "Exit codes:\n"
    "  0    success\n"
    "  1    warning: nothing extracted, a volume or the destination missing, a password\n"
    "       not given, an unknown method\n"
    "  2    fatal error: the archive could not be read to its end\n",
    "  3    damaged data: a checksum failed (the damaged files are not kept)\n"
    "  5    write error (for example, the disk is full)\n"
    "  6    the archive could not be opened\n"
    "  7    the command line was not understood; nothing was done\n",
    "  8    out of memory\n"
    "  9    a file or folder could not be created\n"
    "  255  cancelled by the user\n",
};

// Entry i describes consoleTexts[i]; null means a translator needs nothing beyond the text. The
// order and the count must match the enum as well.
const char* const consoleTextNotes[ConsoleTextCount] = {
    nullptr,
    "percent, bytes done, bytes in all, speed, the entry at work",
    "files, folders, bytes, seconds and tenths",
    "files, folders, bytes, seconds and tenths",
    nullptr,
    "number of errors, the problem",
    nullptr,
    nullptr,
    nullptr,
    "the user types q; keep the letter",
    "name, size, the word \"bytes\", the words \"modified on\", date and time",
    "the user types the letters in brackets; keep them",
    nullptr,
    "the user types r or c; keep the letters",
    "the user types y for yes; keep the letters",
    "the user types q; keep the letter",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "the user types q; keep the letter",
    "--noexec is the option's name; keep it",
    nullptr,
    "column headings over numbers 12 wide, a date 19 wide, attributes 5 and the method 7; "
    "keep each heading's right edge (Size, Packed) or left edge (the others)",
    nullptr,
    "the product's name and its version",
    "the program's name; the words in capitals name what the user writes",
    "--help; keep -s",
    "--help; keep the options and the column where their texts start",
    "--help; keep the options and the column where their texts start",
    "--help; keep the options, the script's command names and the column where the texts start",
    "--help; keep -s, Setup and Presetup",
    "--help; keep the numbers",
    "--help; keep the numbers",
    "--help; keep the numbers",
};

// id indexes the table directly, so it must be below ConsoleTextCount. The English text is passed
// as is, since the lookup key is made from it.
const char* ConsoleText(ConsoleTextId id) { return TranslatedText(consoleTexts[id], 'c'); }

// Translate writes at most size bytes into out. The 'c' category is the same as ConsoleText's, so
// a translation table keys both kinds alike.
void ConsoleLongText(ConsoleTextId id, char* out, uint32_t size) {
    // No conversions in these: the text is written as it is, never formatted.
    Translate(consoleTexts[id], out, size, nullptr, 'c');
}
