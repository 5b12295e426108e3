#pragma once
// Encrypted block headers: each header after the main header is stored as an 8-byte salt
// in plain followed by the header encrypted in 16-byte units (zero padded), every header
// with a fresh CBC chain from the key of the password and that salt. The reading side
// (for listing) undoes the same.

#include <string>

#include "archive_lister.hpp"
#include "block_stream.hpp"
#include "encryption.hpp"

class EncryptedHeaderProtection : public HeaderProtection {
public:
    EncryptedHeaderProtection(const Salt& salt, const CipherKey& key) : salt_(salt), key_(key) {}
    size_t SealedSize(size_t headerSize) const override { return 8 + PaddedSize(headerSize); }
    Bytes Seal(const Bytes& header) const override;

private:
    Salt salt_;
    CipherKey key_;
};

// Decrypts headers with keys from the password and each header's salt (method version 29
// derivation, as the packer writes them; keepInput for version 36 and later).
class PasswordHeaderDecryptor : public HeaderDecryptor {
public:
    PasswordHeaderDecryptor(const std::string& password, bool keepInput)
        : password_(password), keepInput_(keepInput) {}
    ~PasswordHeaderDecryptor() override;
    void Decrypt(const uint8_t salt[8], uint8_t* data, size_t size) const override;

private:
    std::string password_;
    bool keepInput_;
};
