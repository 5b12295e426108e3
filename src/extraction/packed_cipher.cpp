#include "extraction/packed_cipher.hpp"

// Decryption arrives with the key derivation; until then no cipher can be made, and
// encrypted entries are reported as entries this build cannot unpack.

bool KeyPackedCipher(AesCipher** cipher, const char* password, const uint8_t* salt,
                     bool version36OrLater) {
    (void)cipher;
    (void)password;
    (void)salt;
    (void)version36OrLater;
    return false;
}

void DecryptPacked(AesCipher* cipher, uint8_t* buffer, uint32_t length) {
    (void)cipher;
    (void)buffer;
    (void)length;
}

void FreePackedCipher(AesCipher* cipher) { (void)cipher; }
