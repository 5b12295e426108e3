#include "frontend/posix_console/module_usage.hpp"

#include "foundation/product_version.hpp"
#include "foundation/strings.hpp"
#include "frontend/posix_console/console_ui.hpp"

void PrintModuleUsage(const char* program) {
    char line[FormatLimit];
    FormatN(line, sizeof(line),
            "usage: %s [OPTIONS] [--] [-s] [ARGUMENTS FOR THE SETUP PROGRAMS]\n\n", program);
    ConsoleWrite(line);
    ConsoleWrite(
        "Extracts the archive this program carries and runs its setup: the text, the licence,\n"
        "the destination folder (asked for on a terminal), the files, then the programs the\n"
        "archive's script names. -s runs silently: nothing is shown or asked.\n"
        "\n"
        "Options (only as the first arguments; -- ends them):\n"
        "  --help          this text; nothing is extracted\n"
        "  --version       the module's version\n"
        "  --list          list the entries, the title and the totals; nothing is written\n"
        "  --check         test every entry (unpack and check it) without writing anything\n"
        "  --target DIR    extract into DIR (made when missing) instead of the script's or\n"
        "                  the current folder; also --target=DIR\n"
        "  --noexec        extract only: the script's Presetup, Delete, Shortcut and Setup\n"
        "                  lines and its temporary folder are left out\n"
        "  --quiet         no progress and no per-file lines; errors still go to standard error\n"
        "\n"
        "Every other argument keeps its meaning: -s and the rest are handed to the programs\n"
        "of the script's Setup and Presetup lines.\n"
        "\n"
        "Exit codes:\n"
        "  0    success\n"
        "  1    warning: nothing extracted, a volume or the destination missing, a password\n"
        "       not given, an unknown method\n"
        "  2    fatal error: the archive could not be read to its end\n"
        "  3    damaged data: a checksum failed (the damaged files are not kept)\n"
        "  5    write error (for example, the disk is full)\n"
        "  6    the archive could not be opened\n"
        "  7    the command line was not understood; nothing was done\n"
        "  8    out of memory\n"
        "  9    a file or folder could not be created\n"
        "  255  cancelled by the user\n");
}

void PrintModuleVersion() {
    char line[FormatLimit];
    FormatN(line, sizeof(line), "%s module %s (Linux console)\n", kProductName, kProductVersion);
    ConsoleWrite(line);
}
