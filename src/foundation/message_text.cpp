// MessageText and Translate: every text the module shows passes through here, so that a
// translation table stored in the module file can replace it.
#include "foundation/message_text.hpp"

#include "foundation/strings.hpp"
#include "foundation/crc32.hpp"

MessageTable messageTable = {nullptr, 0};

namespace {

constexpr uint32_t SlotCount = 8;
char messageSlots[SlotCount][MessageSlotSize];
uint32_t slotCounter = 0;

constexpr char LineSeparator = 0x0C;
constexpr char QuoteChar = '"';

// Copies at most outSize - 1 bytes of source and terminates; nothing to do when the
// caller translates in place and the text already fits.
void CopyCut(const char* source, uint32_t length, char* out, uint32_t outSize) {
    if (length > outSize - 1) length = outSize - 1;
    if (out != source) MemMove(out, source, length);
    out[length] = 0;
}

uint32_t Crc32Text(uint32_t crc, const char* text) {
    return Crc32(crc, reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(StrLen(text)));
}

// Skips to the next printf conversion ("%%" is none); its letter, or 0 at the end.
char NextConversion(const char*& text) {
    for (;;) {
        while (*text != 0 && *text != '%') text++;
        if (*text == 0) return 0;
        text++;
        while (*text != 0 && StrChr("-+ #0123456789.*lhI", *text) != nullptr) text++;
        if (*text == 0) return '?';
        const char letter = *text++;
        if (letter != '%') return letter;
    }
}

// Messages are format strings: a translation whose conversions differ from the
// original's would read arguments that were never passed.
bool SameConversions(const char* original, const char* translation) {
    for (;;) {
        const char a = NextConversion(original);
        if (a != NextConversion(translation)) return false;
        if (a == 0) return true;
    }
}

}  // namespace

void TranslationKey(const char* text, const char* context, char category, char* key) {
    uint32_t crc = Crc32(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(&category), 1);
    if (context != nullptr) crc = Crc32Text(crc, context);
    crc = ~Crc32Text(crc, text);
    static const char digits[] = "0123456789abcdef";
    for (int i = 7; i >= 0; i--) {
        key[i] = digits[crc & 0xF];
        crc >>= 4;
    }
    key[8] = 0;
}

void Translate(const char* source, char* out, uint32_t outSize, const char* context,
               char category) {
    if (outSize == 0) return;
    const char* table = messageTable.text;
    if (table == nullptr || messageTable.size <= 0) {
        CopyCut(source, static_cast<uint32_t>(StrLen(source)), out, outSize);
        return;
    }

    char key[9];
    TranslationKey(source, context, category, key);

    // Entries match only at the very start of a line; keys are compared byte for byte,
    // so an upper-case key in the table never matches. The walk stops at the table's
    // terminator or its recorded size, whichever comes first.
    const char* end = table + messageTable.size;
    const char* line = table;
    while (line < end && *line != 0) {
        if (end - line >= 10 && MemEqual(line, key, 8) && line[8] == '=' && line[9] == QuoteChar) {
            const char* start = line + 10;
            const char* stop = start;
            const char* lastQuote = nullptr;
            while (stop < end && *stop != 0 && *stop != LineSeparator) {
                if (*stop == QuoteChar) lastQuote = stop;
                stop++;
            }
            // A line without a closing quote runs to its end (separator excluded).
            if (lastQuote != nullptr) stop = lastQuote;
            CopyCut(start, static_cast<uint32_t>(stop - start), out, outSize);
            return;
        }
        while (line < end && *line != 0 && *line != LineSeparator) line++;
        while (line < end && *line == LineSeparator) line++;
    }
    CopyCut(source, static_cast<uint32_t>(StrLen(source)), out, outSize);
}

namespace {

char* NextSlot() {
    slotCounter = (slotCounter + 1) % SlotCount;
    return messageSlots[slotCounter];
}

// Messages are format strings: a translation whose conversions differ from the
// original's is not taken.
const char* TranslateSlot(char* slot, char category) {
    char translated[MessageSlotSize];
    Translate(slot, translated, MessageSlotSize, nullptr, category);
    if (SameConversions(slot, translated)) StrCopyBounded(slot, translated, MessageSlotSize);
    return slot;
}

}  // namespace

const char* TranslatedText(const char* source, char category) {
    char* slot = NextSlot();
    StrCopyBounded(slot, source, MessageSlotSize);
    return TranslateSlot(slot, category);
}

const char* MessageText(uint32_t id) {
    char* slot = NextSlot();
    slot[0] = 0;
    LoadMessageSource(id, slot, MessageSlotSize);
    return TranslateSlot(slot, 's');
}
