#pragma once
// The data pipe's cipher for encrypted file data, kept behind three calls so that the
// pipe owns it by pointer and makes it only when an encrypted file comes along.

#include <cstdint>

struct AesCipher;

// Keys *cipher (made on first use) for a file: password, 8-byte salt or null, and the
// hashing mode of method version 36 and later. false when no cipher could be made.
bool KeyPackedCipher(AesCipher** cipher, const char* password, const uint8_t* salt,
                     bool version36OrLater);

// Decrypts length bytes (a multiple of 16) in place, continuing the CBC chain.
void DecryptPacked(AesCipher* cipher, uint8_t* buffer, uint32_t length);

// Wipes and frees the cipher; null is ignored.
void FreePackedCipher(AesCipher* cipher);
