#pragma once
// Block types and flags of the archive format, shared by the reader (archive_file.hpp)
// and the packer (tools/quzpack) so that both always agree on every bit. Plain
// constants only: no OS or library dependencies, as the module includes it too.

#include <cstdint>

namespace BlockType {
const uint8_t Main = 0x73;
const uint8_t File = 0x74;
const uint8_t OldComment = 0x75;  // only its 6-byte fixed part is read
const uint8_t Legacy76 = 0x76;    // skipped; extraction stops at the next file
const uint8_t Legacy79 = 0x79;    // skipped; extraction stops at the next file
const uint8_t Service = 0x7A;
const uint8_t End = 0x7B;
}  // namespace BlockType

// Flags of any block.
const uint16_t kBlockHasDataSize = 0x8000;

// Main-header flags.
namespace MainFlag {
const uint16_t OldComment = 0x0002;
const uint16_t Solid = 0x0008;
const uint16_t NewNumbering = 0x0010;
const uint16_t EncryptedHeaders = 0x0080;
const uint16_t HasEncryptionVersion = 0x0200;
}  // namespace MainFlag

// File and service block flags.
namespace EntryFlag {
const uint16_t ContinuedFromPrevious = 0x0001;
const uint16_t ContinuesInNext = 0x0002;
const uint16_t Encrypted = 0x0004;
const uint16_t CrcCoversParsedOnly = 0x0008;
const uint16_t Solid = 0x0010;
const uint16_t FolderMask = 0x00E0;  // the window-size bits; all three set: a folder
const uint16_t LargeSizes = 0x0100;
const uint16_t UnicodeName = 0x0200;
const uint16_t HasSalt = 0x0400;
const uint16_t Versioned = 0x0800;
const uint16_t TimeExtension = 0x1000;
}  // namespace EntryFlag

// End-block flags.
namespace EndFlag {
const uint16_t NextVolume = 0x0001;
const uint16_t HasDataCrc = 0x0002;
const uint16_t ReservedSpace = 0x0004;
const uint16_t HasVolumeNumber = 0x0008;
}  // namespace EndFlag

const int kSignatureSize = 7;

// Where a self-extractor's archive may start. The signature is compared at the start of the
// file, then searched in the kSfxSearchRead bytes that follow the first kSignatureSize: it
// must start by offset kSfxLastArchiveStart and end within the first kSfxSearchSpan bytes.
// Sanitizer builds make a module several times larger than the window; they are
// configured with a wider one so that the end-to-end tests can run them (release
// modules never).
#ifndef VELMORA_SFX_SEARCH_WINDOW
#define VELMORA_SFX_SEARCH_WINDOW 0x80000
#endif
const int32_t kSfxSearchBuffer = VELMORA_SFX_SEARCH_WINDOW;
const int32_t kSfxSearchRead = kSfxSearchBuffer - 16;
const int32_t kSfxLastArchiveStart = kSfxSearchRead;             // 524,272 (release builds)
const int32_t kSfxSearchSpan = kSfxSearchRead + kSignatureSize;  // 524,279

// Packing methods: stored, then compressed from fastest to best.
const uint8_t kMethodStored = 0x30;
const uint8_t kMethodFastest = 0x31;
const uint8_t kMethodBest = 0x35;

// Versions of the packed-data format.
const uint8_t kUnpackVersion29 = 29;
const uint8_t kUnpackVersion36 = 36;  // also: keys from the password with a check of its own
const uint8_t kUnpackVersionNewest = kUnpackVersion36;
// Entries of versions before this mark folders by attribute 0x10 only.
const uint8_t kUnpackVersionFolderFlags = 20;

// The system that made an entry: up to Win32 the attributes are kept; from Unix on they are
// normalised to folder / file, and from kHostUnknown on also when the block is read.
namespace HostSystem {
const uint8_t MsDos = 0;
const uint8_t Os2 = 1;
const uint8_t Win32 = 2;
const uint8_t Unix = 3;
const uint8_t FirstUnknown = 6;
}  // namespace HostSystem
