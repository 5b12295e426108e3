#include "archive/header_cipher.hpp"

#include "archive/archive_file.hpp"
#include "archive/packed_cipher.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/ui_operations.hpp"

// Headers use the same cipher as file data; only the key's salt and the moment of
// keying differ (a fresh chain for every header).
bool KeyHeaderCipher(ArchiveFile& archive) {
    char* password = archive.Password();
    if (password[0] == 0) {
        if (!AskPassword(kPasswordForHeaders, archive.name, password, kPasswordBufferSize)) {
            archive.Close();
            errorReporter.Fatal(ExitCode::UserBreak);
        }
    }
    bool keepInput = archive.masterHeader.encryptionVersion >= 36;
    return KeyPackedCipher(&archive.headerCipher, password, archive.headerSalt, keepInput);
}

void DecryptHeaderBytes(AesCipher* cipher, uint8_t* data, int32_t count) {
    if (count > 0) DecryptPacked(cipher, data, static_cast<uint32_t>(count));
}

void FreeHeaderCipher(AesCipher* cipher) { FreePackedCipher(cipher); }
