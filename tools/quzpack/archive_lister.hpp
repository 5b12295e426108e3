#pragma once
// Reads the block chain of one archive file (or one volume, or a self-extractor) as the
// packer writes it, for `quzpack l` and for the self-extractor builder, and prints it.
//
// A second reader on purpose: it is written from the format's layout independently of the
// module's ArchiveFile (sharing only the named constants), so that a misreading in either
// shows up when the packer's listing and the module's extraction disagree in the tests.
// It also reads what the module skips (every field of every block, for the listing).

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "le_bytes.hpp"
#include "time_encoding.hpp"

// Decrypts one protected header: a fresh chain keyed from the password and salt.
class HeaderDecryptor {
public:
    virtual ~HeaderDecryptor() = default;
    virtual void Decrypt(const uint8_t salt[8], uint8_t* data, size_t size) const = 0;
};

struct ListedEntry {
    bool service = false;  // a service block ("CMT" ...)
    std::string name;      // UTF-8
    bool folder = false;
    uint16_t flags = 0;
    uint64_t size = 0;    // unpacked size
    uint64_t packed = 0;  // packed size of this part
    uint32_t dataCrc = 0;
    LocalTime time;
    uint32_t attributes = 0;
    uint8_t hostSystem = 0;
    uint8_t unpackVersion = 0;
    uint8_t method = 0;
    bool ppmd = false;  // the data is PPMd-coded (seen in unencrypted data only)
    bool headerCheckFailed = false;
    uint64_t dataOffset = 0;  // where the packed data starts in the file
};

struct ArchiveListing {
    uint64_t sfxOffset = 0;
    uint16_t mainFlags = 0;
    uint8_t encryptionVersion = 0;
    std::vector<ListedEntry> entries;
    bool hasComment = false;
    Bytes comment;  // the stored comment data (when stored plain)
    bool commentUtf16 = false;
    bool endFound = false;
    bool continuesInNext = false;
    int volumeNumber = -1;
    std::vector<std::string> problems;  // damaged or truncated parts met while reading
};

// Throws PackError when the file cannot be read or holds no archive, or when its headers
// are encrypted and no decryptor is given.
ArchiveListing ReadArchiveListing(const std::string& path, const HeaderDecryptor* decryptor);

// Index of the first signature within the first kSfxSearchSpan bytes of data, or -1.
int64_t FindSignature(const uint8_t* data, size_t size);

void PrintListing(const std::string& path, const ArchiveListing& listing, std::ostream& out);

// "DRHSA"-style attribute letters, "." for a clear bit.
std::string AttributeLetters(uint32_t attributes, bool folder);
// "stored", "m1" .. "m5", or the method number.
std::string MethodName(uint8_t method);
