#pragma once
// DataPipe: the road of packed bytes from the archive (or memory) through the
// cipher to the decompressor, and of unpacked bytes from the decompressor to
// the output file (or a memory block), with running CRC-32s and byte counts.
//
// Coding contract with the decompressor (and with CopyStoredData):
//  - The caller sets packedLeft, the endpoints, the cipher and the flags before
//    the first read of a file.
//  - ReadPackedData may deliver fewer bytes than asked. It delivers 0 when the
//    file's packed bytes are used up (and 0 again on every later call) or the
//    archive ends early; -1 when the source is closed or a volume switch failed.
//  - With an encrypted file the count asked for must be a multiple of 16 and
//    the buffer must hold that many bytes: decryption works on whole 16-byte
//    units and may touch up to 15 bytes after the delivered count.
//  - A file continued in further volumes arrives as one stream; the volume
//    switch happens inside ReadPackedData.
//  - WriteUnpackedData takes any count, also 0, and never fails towards the
//    caller (a write error ends the process inside DiskFile::Write).

#include <cstdint>

class ArchiveFile;
class DiskFile;
struct EntryHeader;
struct AesCipher;

class DataPipe {
public:
    DataPipe();
    ~DataPipe();
    DataPipe(const DataPipe&) = delete;
    DataPipe& operator=(const DataPipe&) = delete;

    // Every flag false except showProgress (memory output and memory input
    // included), counters 0, CRCs all ones, no endpoints, no split header, no
    // decryption. Callers that want memory output set it after the reset.
    void Reset();

    // Sets the endpoints that are given (non-null); leaves the other as it is.
    void SetEndpoints(ArchiveFile* archive, DiskFile* file);

    // Keys the packed cipher for a file of method version `methodVersion`.
    // Decryption is on when the password is not empty and the version is 29
    // or later; `salt` is 8 bytes or null. Returns false when decryption was
    // asked for but this build cannot decrypt (the caller reports the entry
    // as one it cannot unpack).
    bool SetPackedCipher(uint32_t methodVersion, const char* password, bool version36OrLater,
                         const uint8_t* salt);

    // Unpacked bytes go to memory until the next Reset; writes that would not fit
    // in the remaining capacity are dropped whole (the counters and CRC still grow).
    void SetMemoryOutput(uint8_t* buffer, int32_t capacity);

    // Packed bytes come from memory instead of an archive (tests, fuzzing,
    // benchmarks). packedLeft still limits what one file may read.
    void SetMemoryInput(const uint8_t* data, int64_t size);

    // Packed bytes delivered; 0 when none are left; -1 on failure.
    int32_t ReadPackedData(uint8_t* buffer, uint32_t count);

    // Takes all count bytes (to memory, to the file unless testOnly, to the CRC
    // unless skipCrc).
    void WriteUnpackedData(const uint8_t* buffer, uint32_t count);

    // Copies a stored file of `size` unpacked bytes; packed bytes beyond the
    // declared size are read and dropped.
    void CopyStoredData(int64_t size);

    // Size of the reads of CopyStoredData (a multiple of 16, as the cipher needs).
    static const uint32_t kStoredChunk = 65536;

    // ---- fields ----
    bool memoryOutput;
    int32_t memoryCapacity;
    uint8_t* memoryPosition;

    int64_t packedLeft;

    bool showProgress;
    bool testOnly;
    bool skipCrc;

    ArchiveFile* source;
    DiskFile* destination;
    EntryHeader* splitHeader;  // null: the source's file EntryHeader decides packedCrc

    AesCipher* packedCipher;  // owned; made on the first keyed file

    bool continuesInNext;
    bool volumeFailed;

    int64_t archiveLength;
    int64_t packedRead;
    int64_t unpackedWritten;

    uint32_t unpackedCrc;
    uint32_t packedCrc;

    uint32_t decryptionMethod;  // 0: packed bytes are plain

    // The name the extraction shows for the current file (ANSI code page), for messages
    // about its parts at volume switches; null: the header's own name is converted.
    const char* shownName;

    // Memory input (not part of the archive road).
    bool memoryInput;
    const uint8_t* memoryInputData;
    int64_t memoryInputLeft;

    // Observer of packed reads (asked count, delivered count); null in the
    // module. Tests and the fuzzer use it to check the read sizes.
    void (*readObserver)(DataPipe* pipe, uint32_t asked, int32_t delivered);

private:
    // Reads from the current source into buffer; -1 when it is closed.
    int32_t ReadFromSource(uint8_t* buffer, uint32_t count);
    // Adds freshly read (still encrypted) bytes to packedCrc when the part's
    // header says the file continues in the next volume.
    void UpdatePackedCrc(const uint8_t* bytes, int32_t count);
    void ShowReadProgress();
};
