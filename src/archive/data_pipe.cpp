/*
 * Carries one entry's packed bytes from the archive or a memory block into the decompressor's
 * buffer, and its unpacked bytes out to a file or memory block, keeping byte counts and CRC-32s.
 * Reset clears the per-file state; the caller then sets packedLeft, the endpoints and the cipher
 * before reading. ReadPackedData bounds each read by packedLeft, adds bytes to packedCrc for parts
 * that continue, switches volume when a part runs out and decrypts whole 16-byte units in place.
 * CopyStoredData joins the two sides for stored entries.
 */
#include "archive/data_pipe.hpp"

#include "archive/archive_file.hpp"
#include "archive/volumes.hpp"
#include "archive/packed_cipher.hpp"
#include "foundation/disk_file.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/strings.hpp"
#include "foundation/crc32.hpp"
#include "foundation/ui_operations.hpp"

namespace {

// Largest single read or write handed to a DiskFile, whose counts are signed 32-bit.
// A multiple of 16, so that an encrypted read stays aligned to whole units.
const uint32_t kLargestTransfer = 0x40000000;

const uint32_t kCipherUnit = 16;

}  // namespace

DataPipe::DataPipe() : packedCipher(nullptr), readObserver(nullptr) { Reset(); }

DataPipe::~DataPipe() { FreePackedCipher(packedCipher); }

void DataPipe::Reset() {
    memoryOutput = false;
    memoryCapacity = 0;
    memoryPosition = nullptr;
    packedLeft = 0;
    showProgress = true;
    testOnly = false;
    skipCrc = false;
    source = nullptr;
    destination = nullptr;
    splitHeader = nullptr;
    continuesInNext = false;
    volumeFailed = false;
    archiveLength = 0;
    packedRead = 0;
    unpackedWritten = 0;
    // CRC-32 starts from all ones.
    unpackedCrc = 0xFFFFFFFF;
    packedCrc = 0xFFFFFFFF;
    decryptionMethod = 0;
    shownName = nullptr;
    memoryInput = false;
    memoryInputData = nullptr;
    memoryInputLeft = 0;
}

void DataPipe::SetEndpoints(ArchiveFile* archive, DiskFile* file) {
    if (archive != nullptr) source = archive;
    if (file != nullptr) destination = file;
}

bool DataPipe::SetPackedCipher(uint32_t methodVersion, const char* password, bool version36OrLater,
                               const uint8_t* salt) {
    // Cleared first, so an early return or a plaintext entry leaves decryption off.
    decryptionMethod = 0;
    // No cipher exists for method versions below 29: such data is never decrypted
    // (a stale key from an earlier file would only turn it into other garbage).
    if (password == nullptr || password[0] == 0 || methodVersion < 29) return true;
    // KeyPackedCipher may create the cipher through the pointer; the pipe keeps it and the
    // destructor frees it.
    if (!KeyPackedCipher(&packedCipher, password, salt, version36OrLater)) return false;
    decryptionMethod = methodVersion;
    return true;
}

void DataPipe::SetMemoryOutput(uint8_t* buffer, int32_t capacity) {
    memoryOutput = true;
    memoryPosition = buffer;
    memoryCapacity = capacity < 0 ? 0 : capacity;
}

void DataPipe::SetMemoryInput(const uint8_t* data, int64_t size) {
    memoryInput = true;
    memoryInputData = data;
    memoryInputLeft = size < 0 ? 0 : size;
}

int32_t DataPipe::ReadFromSource(uint8_t* buffer, uint32_t count) {
    if (memoryInput) {
        uint32_t n = count;
        // Copies at most what is left: 10 bytes left and count 64 returns 10.
        if (memoryInputLeft < static_cast<int64_t>(n)) n = static_cast<uint32_t>(memoryInputLeft);
        MemCopy(buffer, memoryInputData, n);
        memoryInputData += n;
        memoryInputLeft -= n;
        return static_cast<int32_t>(n);
    }
    return source->Read(buffer, static_cast<int32_t>(count));
}

void DataPipe::UpdatePackedCrc(const uint8_t* bytes, int32_t count) {
    const EntryHeader* header = splitHeader;
    // Without a split header, the archive's current file header decides whether packed bytes
    // count.
    if (header == nullptr && source != nullptr) header = &source->fileHeader;
    if (header != nullptr && (header->blockFlags & EntryFlag::ContinuesInNext) != 0)
        packedCrc = Crc32(packedCrc, bytes, static_cast<uint32_t>(count));
}

void DataPipe::ShowReadProgress() {
    if (memoryInput || source == nullptr || !showProgress) return;
    // The position shown is the block start plus the packed bytes read so far.
    ShowProgress(archiveLength, source->blockStart + packedRead);
}

int32_t DataPipe::ReadPackedData(uint8_t* buffer, uint32_t count) {
    const uint32_t asked = count;
    // Keeps the total within int32_t for the returned count.
    if (count > kLargestTransfer) count = kLargestTransfer;
    uint32_t total = 0;
    bool readFailed = false;

    if (count > 0) {
        for (;;) {
            uint32_t n = count;
            // With packedLeft 0, n is 0 and no read happens, so a used-up entry delivers 0 on
            // every call.
            if (packedLeft < static_cast<int64_t>(n))
                n = packedLeft > 0 ? static_cast<uint32_t>(packedLeft) : 0;
            // Checked on every pass, including after a volume switch.
            if (!memoryInput && (source == nullptr || !source->IsOpen())) {
                if (readObserver != nullptr) readObserver(this, asked, -1);
                return -1;
            }
            int32_t r = n > 0 ? ReadFromSource(buffer + total, n) : 0;
            if (r < 0) {
                readFailed = true;
                break;
            }
            UpdatePackedCrc(buffer + total, r);
            packedRead += r;
            total += static_cast<uint32_t>(r);
            count -= static_cast<uint32_t>(r);
            packedLeft -= r;
            // When this part is used up and the entry continues, the next volume is opened. The
            // loop then fills the rest of the request from it.
            if (packedLeft == 0 && continuesInNext && !memoryInput) {
                if (!SwitchToNextVolume(*source, this)) {
                    volumeFailed = true;
                    if (readObserver != nullptr) readObserver(this, asked, -1);
                    return -1;
                }
                if (count > 0) continue;
            }
            break;
        }
    }

    ShowReadProgress();

    if (decryptionMethod != 0 && !readFailed && total > 0) {
        // Whole units only, never beyond the range the caller asked for.
        uint32_t length = (total + kCipherUnit - 1) & ~(kCipherUnit - 1);
        uint32_t limit = asked & ~(kCipherUnit - 1);
        if (length > limit) length = limit;
        DecryptPacked(packedCipher, buffer, length);
    }

    errorReporter.CheckBreak();

    int32_t result = static_cast<int32_t>(total);
    // A failure after some bytes arrived still returns those bytes; -1 only when nothing was
    // delivered.
    if (readFailed && total == 0) result = -1;
    if (readObserver != nullptr) readObserver(this, asked, result);
    return result;
}

void DataPipe::WriteUnpackedData(const uint8_t* buffer, uint32_t count) {
    if (memoryOutput) {
        if (memoryCapacity >= 0 && count <= static_cast<uint32_t>(memoryCapacity)) {
            MemCopy(memoryPosition, buffer, count);
            memoryPosition += count;
            memoryCapacity -= static_cast<int32_t>(count);
        }
    } else if (!testOnly && destination != nullptr) {
        // Splits large writes because Write takes a signed 32-bit count: 0x50000000 bytes go as
        // 0x40000000 then 0x10000000.
        for (uint32_t done = 0; done < count;) {
            uint32_t piece = count - done;
            if (piece > kLargestTransfer) piece = kLargestTransfer;
            destination->Write(buffer + done, static_cast<int32_t>(piece));
            done += piece;
        }
    }
    unpackedWritten += count;
    // The CRC covers every byte passed in, including bytes the memory output dropped.
    if (!skipCrc) unpackedCrc = Crc32(unpackedCrc, buffer, count);
    errorReporter.CheckBreak();
}

void DataPipe::CopyStoredData(int64_t size) {
    uint8_t* buffer = static_cast<uint8_t*>(MemAlloc(kStoredChunk));
    if (buffer == nullptr) errorReporter.OutOfMemory();
    int64_t remaining = size < 0 ? 0 : size;
    for (;;) {
        int32_t r = ReadPackedData(buffer, kStoredChunk);
        if (r <= 0) break;
        uint32_t w = static_cast<uint32_t>(r);
        // Writes no more than the declared size. Extra packed bytes are read and thrown away until
        // ReadPackedData returns 0 or -1. Example: size 100 with 120 packed bytes writes 100, then
        // the next read returns 0.
        if (remaining < static_cast<int64_t>(w)) w = static_cast<uint32_t>(remaining);
        WriteUnpackedData(buffer, w);
        remaining -= w;
    }
    MemFree(buffer);
}
