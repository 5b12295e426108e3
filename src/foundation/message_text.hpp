// Message texts: the string table of the module, the eight rotating result slots of
// MessageText, and the lookup of translations in a decoded translation table.
#pragma once

#include <cstdint>

// String-table ids. The numbers are fixed: translation tables and resource editors refer
// to them. Ids from MsgSeekError on have no text in the table; MessageText yields the
// empty text (or its translation) for them, and callers never show an empty message.
enum MessageId : uint32_t {
    MsgSelectDestination = 100,     // "Select destination folder"
    MsgExtracting = 101,            // "Extracting %s"
    MsgSkipping = 102,              // "Skipping %s"
    MsgUnexpectedEnd = 103,         // "Unexpected end of archive"
    MsgFileHeaderCorrupt = 104,     // "The file "%s" header is corrupt"
    MsgCommentHeaderCorrupt = 105,  // "The archive comment header is corrupt"
    MsgCommentCorrupt = 106,        // "The archive comment is corrupt"
    MsgNotEnoughMemory = 107,       // "Not enough memory"
    MsgUnknownMethod = 108,         // "Unknown method in %s"
    MsgCannotOpen = 109,            // "Cannot open %s"
    MsgCannotCreate = 110,          // "Cannot create %s"
    MsgCannotCreateFolder = 111,    // "Cannot create folder %s"
    MsgEncryptedCrcFailed = 112,    // "CRC failed in the encrypted file %s (wrong password ?)"
    MsgCrcFailed = 113,             // "CRC failed in %s"
    MsgPackedCrcFailed = 114,       // "Packed data CRC failed in %s"
    MsgWrongPassword = 115,         // "Wrong password for %s"
    MsgWriteError = 116,            // "Write error in the file %s. Probably the disk is full"
    MsgReadError = 117,             // "Read error in the file %s"
    MsgFileCloseError = 118,        // "File close error"
    MsgVolumeAbsent = 119,          // "The required volume is absent"
    MsgUnknownFormat = 120,         // "The archive is either in unknown format or damaged"
    MsgExtractingFrom = 121,        // "Extracting from %s"
    MsgNextVolume = 123,            // "Next volume"
    MsgArchiveHeaderCorrupt = 124,  // "The archive header is corrupt"
    MsgClose = 125,                 // "Close"
    MsgError = 126,                 // "Error"
    MsgErrorsEncountered = 127,     // closing summary after errors
    MsgBytes = 128,                 // "bytes"
    MsgModifiedOn = 129,            // "modified on"
    MsgFolderNotAccessible = 130,   // "folder is not accessible"
    MsgFilesNotCreated = 131,       // closing summary for a create error
    MsgFilesCorrupt = 132,          // closing summary for a CRC error
    MsgAllFiles = 133,              // "All files"
    MsgDefaultTextFirst = 150,      // the start dialog's default text, six pieces 150..155
    MsgDefaultTextLast = 155,

    // Asked for by callers, deliberately without text.
    MsgSeekError = 516,
    MsgNothingExtracted = 835,
    MsgCannotSetSecurity = 996,
    MsgReserved1030 = 1030,
    MsgRepairingName = 1110,
    MsgServiceHeaderCrc = 1135,
    MsgServiceMethod = 1136,
    MsgServiceDataCrc = 1137,
};

// Longest text a string-table entry or a MessageText result holds (plus the terminator).
constexpr uint32_t MessageSlotSize = 256;

// The decoded translation table: lines separated by 0x0C, ended by a zero byte. Empty
// (text null) until start-up loads a table from the module file; then kept to the end.
struct MessageTable {
    char* text;
    int32_t size;
};
extern MessageTable messageTable;

// Looks text up in the translation table. The key is the CRC-32 of category, context (may
// be null) and source, complemented and printed as eight lower-case hex digits. out gets
// the translation when the table has one, otherwise a copy of source; out may be source.
// Results longer than outSize - 1 bytes are cut.
void Translate(const char* source, char* out, uint32_t outSize, const char* context, char category);

// Writes the eight-digit key of (category, context, text) into key (9 bytes).
void TranslationKey(const char* text, const char* context, char category, char* key);

// The text of a string-table id, translated, in the next of eight rotating slots: the
// result stays valid until eight further calls. Missing ids give the empty text.
const char* MessageText(uint32_t id);

// source translated with category and no context, in the next of the same eight slots;
// a translation whose printf conversions differ from the source's is not taken.
const char* TranslatedText(const char* source, char category);

// Platform half: the string-table text of id into buffer (size bytes, always
// terminated); empty when the id has no text.
void LoadMessageSource(uint32_t id, char* buffer, uint32_t size);
