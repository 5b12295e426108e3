#include "archive/packed_cipher.hpp"

#include "foundation/memory.hpp"
#include "integrity/aes128.hpp"

bool KeyPackedCipher(AesCipher** cipher, const char* password, const uint8_t* salt,
                     bool version36OrLater) {
    if (*cipher == nullptr) *cipher = MemNew<AesCipher>();
    if (*cipher == nullptr) return false;
    // Every keying restarts the CBC chain at the derived vector.
    (*cipher)->SetupKey(password, salt, version36OrLater, false);
    return true;
}

void DecryptPacked(AesCipher* cipher, uint8_t* buffer, uint32_t length) {
    if (cipher == nullptr || length == 0) return;
    cipher->DecryptInPlace(buffer, static_cast<int32_t>(length));
}

void FreePackedCipher(AesCipher* cipher) { MemDelete(cipher); }  // the destructor wipes the keys
