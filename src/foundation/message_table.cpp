// The module's messages by string-table id. Keep in step with resources/strings.rc.
#include "foundation/message_table.hpp"

// Texts with %s are printf formats that callers fill in. Ids are not contiguous (122 and 134 to
// 149 have no entry), and a lookup returns the first entry with a matching id, so a duplicated id
// would hide its later text.
const BuiltInMessageEntry builtInMessages[] = {
    {100, "Select destination folder"},
    {101, "Extracting %s"},
    {102, "Skipping %s"},
    {103, "Unexpected end of archive"},
    {104, "The file \"%s\" header is corrupt"},
    {105, "The archive comment header is corrupt"},
    {106, "The archive comment is corrupt"},
    {107, "Not enough memory"},
    {108, "Unknown method in %s"},
    {109, "Cannot open %s"},
    {110, "Cannot create %s"},
    {111, "Cannot create folder %s"},
    {112, "CRC failed in the encrypted file %s (wrong password ?)"},
    {113, "CRC failed in %s"},
    {114, "Packed data CRC failed in %s"},
    {115, "Wrong password for %s"},
    {116, "Write error in the file %s. Probably the disk is full"},
    {117, "Read error in the file %s"},
    {118, "File close error"},
    {119, "The required volume is absent"},
    {120, "The archive is either in unknown format or damaged"},
    {121, "Extracting from %s"},
    {123, "Next volume"},
    {124, "The archive header is corrupt"},
    {125, "Close"},
    {126, "Error"},
    {127,
     "Errors encountered while performing the operation\nLook at the information window for more "
     "details"},
    {128, "bytes"},
    {129, "modified on"},
    {130, "folder is not accessible"},
    {131,
     "Some files could not be created.\nPlease close all applications, reboot Windows and restart "
     "this installation"},
    {132,
     "Some installation files are corrupt.\nPlease download a fresh copy and retry the "
     "installation"},
    {133, "All files"},
    {150, "<ul><li>Press <b>Install</b> button to start extraction.</li><br><br>"},
    {151, "<li>Use <b>Browse</b> button to select the destination"},
    {152, "folder from the folders tree. It can be also entered"},
    {153, "manually.</lI><br><br>"},
    {154, "<lI>If the destination folder does not exist, it will be"},
    {155, "created automatically before extraction.</lI></ul>"},
};

// The count is taken from the array itself, so adding an entry needs no other change.
const uint32_t builtInMessageCount = sizeof(builtInMessages) / sizeof(builtInMessages[0]);

// The console front end shows no information window and runs where rebooting Windows
// means nothing: these texts take the place of the ones above there.
const BuiltInMessageEntry consoleMessages[] = {
    {127,
     "Errors encountered while performing the operation\nSee the messages above for more details"},
    {131,
     "Some files could not be created.\nPlease close the programs that use them and restart this "
     "installation"},
};

const uint32_t consoleMessageCount = sizeof(consoleMessages) / sizeof(consoleMessages[0]);

// Linear search over the table; an id without an entry, such as 122, gives null.
const char* BuiltInMessage(uint32_t id) {
    for (uint32_t i = 0; i < builtInMessageCount; i++) {
        if (builtInMessages[i].id == id) return builtInMessages[i].text;
    }
    return nullptr;
}

// With size 0 nothing is written, since there is no room even for the terminator.
void CopyBuiltInMessage(uint32_t id, char* buffer, uint32_t size, bool forConsole) {
    if (size == 0) return;
    uint32_t length = 0;
    const char* text = nullptr;
    // Console texts are consulted only when forConsole is set, and the loop ends at the first
    // match; every other id falls back to the built-in table.
    for (uint32_t i = 0; forConsole && i < consoleMessageCount && text == nullptr; i++) {
        if (consoleMessages[i].id == id) text = consoleMessages[i].text;
    }
    if (text == nullptr) text = BuiltInMessage(id);
    if (text != nullptr) {
        // The copy stops at size - 1 bytes: with size 4, id 125 "Close" becomes "Clo".
        while (text[length] != 0 && length < size - 1) {
            buffer[length] = text[length];
            length++;
        }
    }
    // The terminator is always written; an unknown id leaves length at 0, so the buffer becomes
    // empty.
    buffer[length] = 0;
}
