/*
 * Derives the list of texts the self-extracting module can translate and checks user translation
 * tables against it. ModuleTranslationSlots gives each text a key from its source, context and
 * category. TranslationTemplate writes every slot out as a table ready to edit.
 * CheckTranslationTable reads a table the way the module parses it and reports keys, escapes,
 * lengths and printf conversions that would go wrong. TableBytes and TableBytesForWindows turn a
 * table into the bytes placed after the module: the byte order mark is removed, the marker line
 * goes first and, when a code page is named, the text is converted for the Windows module.
 */
#include "translation_table.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "dialog_texts.hpp"
#include "foundation/console_texts.hpp"
#include "foundation/message_table.hpp"
#include "foundation/message_table_loader.hpp"
#include "foundation/message_text.hpp"
#include "pack_error.hpp"
#include "packer_platform.hpp"

namespace {

const size_t kMessageLimit = MessageSlotSize - 1;
const size_t kDialogTextLimit = 1023;
const size_t kSizeEntryLimit = 511;

std::string KeyOf(const std::string& text, const char* context, char category) {
    char key[9];
    TranslationKey(text.c_str(), context, category, key);
    return key;
}

TranslationSlot Slot(const std::string& source, const std::string& context, char category,
                     const std::string& note, size_t limit) {
    // An empty context is passed to TranslationKey as null rather than as an empty string.
    return TranslationSlot{KeyOf(source, context.empty() ? nullptr : context.c_str(), category),
                           source,
                           context,
                           category,
                           note,
                           limit};
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool IsHex(char c) { return IsLowerHex(c) || (c >= 'A' && c <= 'F'); }

// The printf conversions of a message, in order ("%%" is none).
std::string Conversions(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        while (j < text.size() && std::strchr("-+ #0123456789.*lhI", text[j]) != nullptr) ++j;
        if (j >= text.size()) {
            result += '?';
            break;
        }
        if (text[j] != '%') result += text.substr(i, j - i + 1) + ' ';
        i = j;
    }
    return result;
}

bool ContainsSignature(const std::string& bytes) {
    // The signature's closing zero byte is part of the searched pattern, so a table holding only
    // the leading characters is not reported.
    static const char kSignature[] = {'Q', 'u', 'z', '!', 0x1A, 0x07, 0x00};
    return bytes.find(std::string(kSignature, sizeof kSignature)) != std::string::npos;
}

// The table's lines, split at "\n", "\r\n" or "\r"; line numbers are index + 1.
std::vector<std::string> TableLines(const std::string& table) {
    std::vector<std::string> lines;
    size_t at = 0;
    // A "\r\n" pair counts as one break, and a final break adds no empty line: "a\n\nb" gives "a",
    // "", "b", and "a\r\n" gives only "a".
    while (at < table.size()) {
        size_t end = table.find_first_of("\r\n", at);
        if (end == std::string::npos) end = table.size();
        lines.push_back(table.substr(at, end - at));
        if (end < table.size() && table[end] == '\r' && end + 1 < table.size() &&
            table[end + 1] == '\n')
            ++end;
        at = end + 1;
    }
    return lines;
}

}  // namespace

// Each table starts with this line. TableBytes prepends it when it is missing, and both the
// checker and the Windows conversion skip every line that contains it.
std::string TableMarkerLine() { return std::string("**") + "*messages***"; }

std::vector<TranslationSlot> ModuleTranslationSlots() {
    std::vector<TranslationSlot> slots;
    for (uint32_t i = 0; i < builtInMessageCount; ++i)
        slots.push_back(Slot(builtInMessages[i].text, "", 's',
                             "message " + std::to_string(builtInMessages[i].id), kMessageLimit));
    slots.push_back(
        Slot("", "", 's',
             "the text of message ids without one; keep it empty, or such messages are shown",
             kMessageLimit));
    for (uint32_t i = 0; i < consoleMessageCount; ++i)
        slots.push_back(Slot(
            consoleMessages[i].text, "", 's',
            "message " + std::to_string(consoleMessages[i].id) + " as the Linux module shows it",
            kMessageLimit));
    // Console texts take category 'c' and the template heads them "Linux console". Long ones are
    // allowed kConsoleLongTextSize - 1 bytes.
    for (uint32_t i = 0; i < ConsoleTextCount; ++i)
        slots.push_back(Slot(consoleTexts[i], "", 'c',
                             consoleTextNotes[i] != nullptr
                                 ? std::string("console (") + consoleTextNotes[i] + ")"
                                 : std::string("console"),
                             IsLongConsoleText(i) ? kConsoleLongTextSize - 1 : kMessageLimit));
    // Each dialog contributes first a size slot with an empty source, then its texts in
    // kDialogTexts order. The template relies on this order to print one heading per dialog.
    for (size_t d = 0; d < kDialogNameCount; ++d) {
        const std::string dialog = kDialogNames[d];
        slots.push_back(
            Slot("", dialog, '$',
                 dialog + " size: \"WIDTH*HEIGHT\" in percent, \"100*100\" keeps the template",
                 kSizeEntryLimit));
        for (size_t i = 0; i < kDialogTextCount; ++i)
            if (dialog == kDialogTexts[i].dialog)
                slots.push_back(Slot(kDialogTexts[i].text, dialog, '$', dialog, kDialogTextLimit));
    }
    // The checker matches the context "LTR" to require that this entry reads "LTR" or "RTL".
    slots.push_back(Slot("LTR", "LTR", '$', "layout: \"RTL\" lays every dialog out right to left",
                         kDialogTextLimit));
    return slots;
}

// This is the inverse of the escape decoding in CheckTranslationTable: a tab becomes \t and a
// quote becomes \", so a template entry reads back as its source.
std::string EscapeTableText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string TranslationTemplate() {
    std::string out = TableMarkerLine() + "\n";
    out +=
        "# Velmora SFX translation table. Each entry is key=\"translation\"; the line above it\n"
        "# quotes the original. Escapes: \\n \\r \\t \\\" \\\\. Lines starting with # are "
        "comments.\n"
        "# Write the table in UTF-8. The Windows module shows its users' ANSI code page: name it\n"
        "# in a line \"# codepage: 1252\" (1251 Cyrillic, 932 Japanese, 1256 Arabic, 1255 "
        "Hebrew)\n"
        "# and quzpack converts the table for that module. The Linux module reads UTF-8.\n";
    // The start value "-" differs from every category-and-context pair, so the first slot always
    // opens a heading.
    std::string lastGroup = "-";
    for (const TranslationSlot& slot : ModuleTranslationSlots()) {
        const std::string group = slot.category + slot.context;
        if (group != lastGroup) {
            const std::string heading = slot.category == 'c'   ? std::string("Linux console")
                                        : slot.context.empty() ? std::string("messages")
                                                               : slot.context;
            out += "\n# ---- " + heading + " ----\n";
            lastGroup = group;
        }
        std::string source = slot.source;
        std::string value = source;
        // Size slots have no source, so their value defaults to "100*100", which keeps the dialog
        // template. The empty message slot keeps an empty value.
        if (slot.source.empty() && slot.category == '$') value = "100*100";
        if (slot.source.empty())
            out += "# " + slot.note + "\n";
        else
            out += "# " + slot.note + ": \"" + EscapeTableText(source) + "\"\n";
        out += slot.key + "=\"" + EscapeTableText(value) + "\"\n";
    }
    return out;
}

TableCheck CheckTranslationTable(const std::string& given) {
    const std::string table = WithoutByteOrderMark(given);
    TableCheck check;
    std::map<std::string, const TranslationSlot*> known;
    const std::vector<TranslationSlot> slots = ModuleTranslationSlots();
    // The map points into slots, which lives until the function returns. If two slots share a key,
    // the map keeps the later one.
    for (const TranslationSlot& slot : slots) known[slot.key] = &slot;

    const size_t zero = table.find('\0');
    if (zero != std::string::npos)
        check.errors.push_back("the table holds a zero byte at offset " + std::to_string(zero) +
                               "; the module would stop reading there");
    if (ContainsSignature(table))
        check.errors.push_back(
            "the table holds an archive signature; the module would take it for its archive");
    // The size check measures only what comes before a zero byte, plus the marker line that
    // TableBytes adds when the table lacks it.
    const std::string bytes = TableBytes(table.substr(0, zero));
    if (bytes.size() > static_cast<size_t>(kTableMaxSize))
        check.warnings.push_back("the table is " + std::to_string(bytes.size()) +
                                 " bytes; the module reads only the first " +
                                 std::to_string(kTableMaxSize) + ", later entries are lost");

    std::set<std::string> seen;
    const std::string marker = TableMarkerLine();
    const std::vector<std::string> lines = TableLines(table);
    for (size_t lineNumber = 1; lineNumber <= lines.size(); ++lineNumber) {
        const std::string& line = lines[lineNumber - 1];
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        // Empty lines, comments and any line holding the marker are skipped without a warning,
        // including lines after a zero byte.
        if (line.empty() || line[0] == '#' || line.find(marker) != std::string::npos) continue;

        // An entry starts with eight hex digits. Upper-case digits pass this test so that the
        // warning below can name them.
        bool keyShape = line.size() >= 8;
        bool lowerKey = keyShape;
        for (size_t i = 0; i < 8 && i < line.size(); ++i) {
            keyShape = keyShape && IsHex(line[i]);
            lowerKey = lowerKey && IsLowerHex(line[i]);
        }
        if (!keyShape) {
            check.warnings.push_back(where +
                                     "neither an entry nor a comment (the module ignores it)");
            continue;
        }
        if (line.size() < 10 || line[8] != '=' || line[9] != '"') {
            check.warnings.push_back(
                where + "a key must be followed by =\" (the module ignores this line)");
            continue;
        }
        std::string key = line.substr(0, 8);
        if (!lowerKey) {
            check.warnings.push_back(
                where + "key " + key +
                " has upper-case digits and never matches; write it in lower case");
            continue;
        }
        // The text as the module decodes it, escapes included.
        std::string text;
        const std::string raw = line.substr(10);
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size() &&
                std::strchr("nrt\"\\", raw[i + 1]) != nullptr) {
                const char next = raw[++i];
                text += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
                continue;
            }
            if (raw[i] == '\\')
                check.warnings.push_back(
                    where + "\"\\" + (i + 1 < raw.size() ? raw.substr(i + 1, 1) : std::string()) +
                    "\" is no escape; the backslash stays (write \\\\ for a backslash)");
            text += raw[i];
        }
        // The last quote of the decoded text closes it, so an escaped quote before it stays: raw
        // Hallo \"Welt\"" decodes to Hallo "Welt"" and is cut to Hallo "Welt".
        const size_t quote = text.rfind('"');
        if (quote == std::string::npos) {
            check.warnings.push_back(where +
                                     "no closing quote; the text runs to the end of the line");
        } else {
            if (quote + 1 < text.size())
                check.warnings.push_back(where + "text after the closing quote is ignored");
            text.resize(quote);
        }
        // A repeated key gets only this warning and none of the checks below, since the module
        // uses the first entry.
        if (!seen.insert(key).second) {
            check.warnings.push_back(where + "key " + key +
                                     " appears again; the module uses the first entry only");
            continue;
        }
        auto found = known.find(key);
        if (found == known.end()) {
            check.warnings.push_back(where + "key " + key + " is not one the module looks up");
            continue;
        }
        const TranslationSlot& slot = *found->second;
        if (text.size() > slot.limit)
            check.warnings.push_back(where + "the text is " + std::to_string(text.size()) +
                                     " bytes; the module shows only the first " +
                                     std::to_string(slot.limit));
        // Only context-free slots with a source, meaning the messages and console texts, carry
        // printf conversions. A changed or reordered conversion is an error, not a warning.
        if (slot.context.empty() && !slot.source.empty() &&
            Conversions(text) != Conversions(slot.source))
            check.errors.push_back(where + "the translation of \"" + EscapeTableText(slot.source) +
                                   "\" must keep its % conversions (" + Conversions(slot.source) +
                                   ") in order");
        if (slot.context == "LTR" && text != "LTR" && text != "RTL")
            check.warnings.push_back(where + "the layout entry must be \"LTR\" or \"RTL\"");
        // A size entry needs digits on both sides of exactly one star. stoul reads at most six
        // digits of each side so the number cannot overflow, and "0*100" warns.
        if (slot.source.empty() && slot.category == '$') {
            size_t star = text.find('*');
            bool digits = star != std::string::npos && star > 0 && star + 1 < text.size();
            for (size_t i = 0; digits && i < text.size(); ++i)
                digits = i == star || (text[i] >= '0' && text[i] <= '9');
            if (!digits)
                check.warnings.push_back(
                    where + "a size entry is WIDTH*HEIGHT in percent, such as \"120*100\"");
            else if (std::stoul(text.substr(0, std::min<size_t>(star, 6))) == 0 ||
                     std::stoul(text.substr(star + 1, 6)) == 0)
                check.warnings.push_back(where + "a size of 0 percent hides the dialog");
        }
    }
    return check;
}

std::string WithoutByteOrderMark(const std::string& table) {
    // A table shorter than three bytes compares unequal and is returned unchanged.
    return table.compare(0, 3, "\xEF\xBB\xBF") == 0 ? table.substr(3) : table;
}

std::string TableBytes(const std::string& given) {
    const std::string table = WithoutByteOrderMark(given);
    const std::string marker = TableMarkerLine();
    // Applying TableBytes twice adds the marker only once.
    if (table.compare(0, marker.size(), marker) == 0) return table;
    return marker + "\n" + table;
}

namespace {

bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The length of the UTF-8 character that starts with byte c (1 for a stray byte).
size_t Utf8Length(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

}  // namespace

// Finds the first comment line made of "#", spaces, "codepage", then any spaces, colons or equal
// signs and digits: "# codepage: 1251" and "#codepage=932" both give their number. That first line
// decides the result even without digits, giving 0, as does a table with no such line. Reading
// digits stops once the value reaches 100000.
unsigned TableCodePage(const std::string& given) {
    const std::string table = WithoutByteOrderMark(given);
    for (const std::string& line : TableLines(table)) {
        size_t i = 0;
        if (line.empty() || line[0] != '#') continue;
        for (++i; i < line.size() && line[i] == ' '; ++i) {
        }
        if (line.compare(i, 8, "codepage") != 0) continue;
        for (i += 8; i < line.size() && (line[i] == ' ' || line[i] == ':' || line[i] == '='); ++i) {
        }
        unsigned codePage = 0;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && codePage < 100000; ++i)
            codePage = codePage * 10 + static_cast<unsigned>(line[i] - '0');
        return codePage;
    }
    return 0;
}

// Returns the bytes unchanged, with the marker, when the table is ASCII, names no code page
// (adding a note for the user) or names 65001. Otherwise it rebuilds the table.
std::string TableBytesForWindows(const std::string& given, std::vector<std::string>& notes) {
    const std::string table = WithoutByteOrderMark(given);
    const unsigned codePage = TableCodePage(table);
    if (IsAscii(table)) return TableBytes(table);
    if (codePage == 0) {
        notes.push_back(
            "the table has no \"# codepage: N\" line: the Windows module shows its bytes in "
            "the users' ANSI code page, so its UTF-8 text reads right only where that is UTF-8");
        return TableBytes(table);
    }
    const unsigned kUtf8CodePage = 65001;  // Windows set up for UTF-8: nothing to convert
    if (codePage == kUtf8CodePage) return TableBytes(table);
    const std::string marker = TableMarkerLine();
    std::string out = marker + "\n";
    const std::vector<std::string> lines = TableLines(table);
    for (size_t lineNumber = 1; lineNumber <= lines.size(); ++lineNumber) {
        const std::string& line = lines[lineNumber - 1];
        // The rebuilt table keeps only entry lines. Comments (including the codepage line), empty
        // lines and marker lines are dropped, and every line ends in a bare "\n".
        if (line.empty() || line[0] == '#' || line.find(marker) != std::string::npos) continue;
        for (size_t i = 0; i < line.size();) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c < 0x80) {
                out += line[i++];
                continue;
            }
            // Each UTF-8 character is converted on its own. A sequence cut short by the end of the
            // line is passed with only the bytes left, and any failed conversion throws PackError
            // naming the line.
            const size_t length = std::min(Utf8Length(c), line.size() - i);
            std::string converted;
            size_t bad = 0;
            if (!packer_platform::Utf8ToCodePage(line.substr(i, length), codePage, converted, bad))
                throw PackError(
                    "line " + std::to_string(lineNumber) + ": \"" + line.substr(i, length) +
                    "\" is not UTF-8 text or has no form in code page " + std::to_string(codePage));
            out += converted;
            // The second byte of a double-byte character may be a backslash: doubled,
            // the module's decoding gives back the one byte, whatever follows it.
            if (converted.size() > 1 && converted.back() == '\\') out += '\\';
            i += length;
        }
        out += "\n";
    }
    return out;
}
