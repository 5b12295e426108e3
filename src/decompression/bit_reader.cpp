#include "decompression/bit_reader.hpp"

#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/strings.hpp"

BitReader::BitReader() : bytePos(0), bitPos(0), buffer(nullptr) {
    const size_t size = size_t(kInputBufferSize) + size_t(kInputPadding);
    buffer = static_cast<uint8_t*>(MemAlloc(size));
    if (buffer == nullptr) errorReporter.OutOfMemory();
    // Zeroed so that stale reads past the valid data are the same on every run.
    MemFill(buffer, 0, size);
}

BitReader::~BitReader() { MemFree(buffer); }
