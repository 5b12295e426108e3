/*
 * Seal copies a header, pads and encrypts it with the stored key, and puts the plain salt in
 * front. Decrypt builds a key and IV from the password and the given salt, then decrypts in place.
 */
#include "header_protection.hpp"

#include "integrity/aes128.hpp"
#include "password_source.hpp"

Bytes EncryptedHeaderProtection::Seal(const Bytes& header) const {
    Bytes body = header;
    AesEncryptor encryptor(key_);
    encryptor.EncryptPadded(body);
    // Salt first, so the output length is 8 plus the padded size, as SealedSize reports.
    Bytes sealed(salt_.begin(), salt_.end());
    sealed.insert(sealed.end(), body.begin(), body.end());
    return sealed;
}

PasswordHeaderDecryptor::~PasswordHeaderDecryptor() { WipePassword(password_); }

void PasswordHeaderDecryptor::Decrypt(const uint8_t salt[8], uint8_t* data, size_t size) const {
    Salt s;
    for (size_t i = 0; i < s.size(); ++i) s[i] = salt[i];
    CipherKey key = CipherKeyFor(password_, &s, keepInput_);
    AesCipher cipher;
    cipher.AesInit(key.key, key.iv);
    cipher.DecryptInPlace(data, static_cast<int32_t>(size));
}
