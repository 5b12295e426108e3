#pragma once
// The encryption direction of the archive's cipher: AES-128 in CBC mode over whole 16-byte
// units, zero padding at the end of a stream, keys from the module's password derivation
// (so the packer and the module cannot disagree on it), and random salts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "byte_sink.hpp"
#include "le_bytes.hpp"
#include "foundation/strings.hpp"

using Salt = std::array<uint8_t, 8>;

// Key and initialisation vector of a password; wiped when destroyed.
struct CipherKey {
    uint8_t key[16] = {};
    uint8_t iv[16] = {};
    CipherKey() = default;
    CipherKey(const CipherKey& other);
    CipherKey& operator=(const CipherKey& other);
    ~CipherKey();
};

// Longest password the module's prompt accepts, in bytes of its narrow text.
const size_t kMaxPasswordBytes = kPasswordBufferSize - 1;

// True when the module can be given this password: not empty, at most 127 bytes, no NUL.
bool IsUsablePassword(const std::string& password);

// The module's derivation (through its key cache). keepInput: method version 36 and later;
// salt may be null. Throws PackError for a password the module could not take.
CipherKey CipherKeyFor(const std::string& password, const Salt* salt, bool keepInput);

// Eight bytes from the system's random source (getrandom, else /dev/urandom). Throws
// PackError when neither gives them: a predictable salt is never used.
Salt RandomSalt();

// The size of size bytes after zero padding to whole 16-byte units.
inline uint64_t PaddedSize(uint64_t size) { return (size + 15) & ~uint64_t(15); }

class AesEncryptor {
public:
    AesEncryptor(const uint8_t key[16], const uint8_t iv[16]);
    explicit AesEncryptor(const CipherKey& key) : AesEncryptor(key.key, key.iv) {}
    ~AesEncryptor();
    AesEncryptor(const AesEncryptor&) = delete;
    AesEncryptor& operator=(const AesEncryptor&) = delete;

    // Encrypts length bytes in place; length must be a multiple of 16 (else PackError). The
    // chain continues across calls, as the module's decryption does.
    void EncryptCbc(uint8_t* data, size_t length);

    // Zero-pads data to whole units and encrypts it.
    void EncryptPadded(Bytes& data);

private:
    uint32_t roundKeys_[11][4];
    uint32_t chain_[4];
};

// A pipeline stage that encrypts what flows through it: whole units go on at once, a
// partial unit waits for more, and Finish pads it with zeros and sends it.
class EncryptingSink : public ByteSink {
public:
    EncryptingSink(const CipherKey& key, ByteSink& target) : encryptor_(key), target_(target) {}
    ~EncryptingSink() override;
    void Put(const uint8_t* data, size_t size) override;
    void Finish();

private:
    AesEncryptor encryptor_;
    ByteSink& target_;
    uint8_t pending_[16] = {};
    size_t pendingSize_ = 0;
};
