#pragma once
// Decryption of block headers (main-header flag 0x0080): every header after the
// main header is stored as an 8-byte salt followed by the header in encrypted
// 16-byte units.

#include <cstdint>

class ArchiveFile;
struct AesCipher;

// Keys the archive's header cipher with its password and headerSalt, asking for
// the password when none is known yet (a refused prompt ends the run). false when
// the cipher cannot be made (no memory, or no decryption in this build).
bool KeyHeaderCipher(ArchiveFile& archive);

// Decrypts count bytes (a multiple of 16) in place, continuing the chain.
void DecryptHeaderBytes(AesCipher* cipher, uint8_t* data, int32_t count);

// Frees a cipher made by KeyHeaderCipher; null is ignored.
void FreeHeaderCipher(AesCipher* cipher);
