#pragma once
// A block header as an archive with encrypted headers stores it: the salt, then the
// header encrypted in whole 16-byte units. The block's data is not part of it: callers
// append it as it is.

#include <cstdint>
#include <string>

#include "quzpack/encryption.hpp"
#include "support/archive_bytes.hpp"

inline archive_bytes::Bytes EncryptedHeaderBytes(archive_bytes::Block block,
                                                 const std::string& password, uint8_t saltByte) {
    block.data.clear();
    archive_bytes::Bytes header = archive_bytes::Build(block);
    header.resize((header.size() + 15) / 16 * 16, 0);
    Salt salt;
    salt.fill(saltByte);
    AesEncryptor encryptor(CipherKeyFor(password, &salt, true));
    encryptor.EncryptCbc(header.data(), header.size());
    archive_bytes::Bytes out(salt.begin(), salt.end());
    archive_bytes::PutBytes(out, header);
    return out;
}
