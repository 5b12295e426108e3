// LzDecoder: set-up, the start of a file and the main loop over LZ symbols.
#include "decompression/lz_decoder.hpp"

#include "decompression/lz_match_copy.hpp"
#include "decompression/ppm_model.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/strings.hpp"

LzDecoder::LzDecoder(DataPipe* dataPipe)
    : pipe(dataPipe),
      validEnd(0),
      refillMark(0),
      ppmEscapeByte(2),
      haveTables(false),
      lastDistance(0),
      lastLength(0),
      decodePos(0),
      flushedPos(0),
      codingMode(CodingLz),
      window(nullptr),
      expectedSize(0),
      writtenSize(0),
      lastLowDist(0),
      lowDistRepeat(0),
      ppm(nullptr) {
    for (uint32_t& distance : recentDistances) distance = 0;
    MemFill(prevLengths, 0, sizeof(prevLengths));
    // Decoding before the first table set would read these: start them empty.
    const uint8_t none[1] = {0};
    BuildHuffmanTable(none, 1, &mainTable);
    BuildHuffmanTable(none, 1, &distTable);
    BuildHuffmanTable(none, 1, &lowDistTable);
    BuildHuffmanTable(none, 1, &repLenTable);
    BuildHuffmanTable(none, 1, &lengthCodeTable);
}

LzDecoder::~LzDecoder() {
    MemFree(window);
    MemDelete(ppm);
}

void LzDecoder::InitWindow() {
    if (window == nullptr) {
        window = static_cast<uint8_t*>(MemAlloc(kWindowSize));
        if (window == nullptr) errorReporter.OutOfMemory();
        // Matches may reach before a file's first byte; make that read defined.
        MemFill(window, 0, kWindowSize);
    }
    ResetForFile(false);
}

void LzDecoder::ResetForFile(bool solid) {
    if (!solid) {
        haveTables = false;
        for (uint32_t& distance : recentDistances) distance = 0;
        lastLength = 0;
        lastDistance = 0;
        MemFill(prevLengths, 0, sizeof(prevLengths));
        decodePos = 0;
        flushedPos = 0;
        ppmEscapeByte = 2;
        ResetFilters();
    }
    // The window, the block kind, the PPMd model and the low-distance state carry over
    // even into a non-solid file.
    input.bytePos = 0;
    input.bitPos = 0;
    writtenSize = 0;
    validEnd = 0;
    refillMark = 0;
}

void LzDecoder::DecodeFile(uint32_t methodVersion, bool solid) {
    if (methodVersion != 29 && methodVersion != 36) return;
    if (window == nullptr) return;  // InitWindow was not called: nothing to decode into
    ResetForFile(solid);
    if (!RefillInput()) return;
    if ((!solid || !haveTables) && !ReadCodeTables()) return;
    RunMainLoop();
}

void LzDecoder::CopyMatch(uint32_t length, uint32_t distance) {
    decodePos = CopyWindowMatch(window, decodePos & kWindowMask, length, distance);
}

// Pushes a new distance in front of the four recent ones.
static inline void PushDistance(uint32_t* recent, uint32_t distance) {
    recent[3] = recent[2];
    recent[2] = recent[1];
    recent[1] = recent[0];
    recent[0] = distance;
}

// The main loop keeps the decode position, the reader and the fields it tests on every
// symbol in locals (stores into the window could otherwise alias them) and writes them
// back around every call that uses the members: refills, flushes, block ends, filter
// records, PPMd steps.
void LzDecoder::RunMainLoop() {
    uint8_t* const win = window;
    FastBitReader in;
    input.Load(in);
    uint32_t pos = decodePos;
    int32_t mark = refillMark;
    uint32_t flushed = flushedPos;
    int32_t mode = codingMode;

// Written out as macros so that the reader's fields stay in registers (a lambda that
// captures them by reference keeps them in memory).
#define LZ_SAVE_STATE()                \
    do {                               \
        input.Store(in);               \
        decodePos = pos & kWindowMask; \
    } while (0)
#define LZ_LOAD_STATE()       \
    do {                      \
        input.Load(in);       \
        pos = decodePos;      \
        mark = refillMark;    \
        flushed = flushedPos; \
        mode = codingMode;    \
    } while (0)

    for (;;) {
        pos &= kWindowMask;
        if (in.BytePos() > mark) {
            LZ_SAVE_STATE();
            const bool refilled = RefillInput();
            LZ_LOAD_STATE();
            if (!refilled) break;
        }
        uint32_t freeBytes = flushed == pos ? kWindowSize : (flushed - pos) & kWindowMask;
        if (freeBytes <= kFlushMargin) {
            LZ_SAVE_STATE();
            FlushWindow();
            if (writtenSize > expectedSize) return;  // the rest would be dropped anyway
            LZ_LOAD_STATE();
            freeBytes = flushed == pos ? kWindowSize : (flushed - pos) & kWindowMask;
        }
        if (mode == CodingPpm) {
            LZ_SAVE_STATE();
            const bool goOn = DecodePpmStep();
            LZ_LOAD_STATE();
            if (!goOn) break;
            continue;
        }
        // Literals in a row skip the checks above while those are sure to pass: the
        // position needs no wrap and more than kFlushMargin bytes stay free before each.
        uint32_t literalRun = freeBytes > kFlushMargin ? freeBytes - kFlushMargin : 1;
        if (literalRun > kWindowSize - pos) literalRun = kWindowSize - pos;

    next_symbol:
        in.Refill();
        const uint32_t symbol = DecodeSymbol(in, mainTable);
        if (symbol < kSymbolEndOfBlock) {
            win[pos++] = uint8_t(symbol);
            if (--literalRun > 0 && in.BytePos() <= mark) goto next_symbol;
            continue;
        }
        if (symbol >= kSymbolFirstLong) {
            const uint32_t slot = symbol - kSymbolFirstLong;
            uint32_t length = kLengthBase[slot] + kMinLongLength;
            if (kLengthExtraBits[slot] > 0) length += in.ReadBits(kLengthExtraBits[slot]);

            const uint32_t distSlot = DecodeSymbol(in, distTable);
            in.Refill();
            uint32_t distance = kDistSlots.base[distSlot] + 1;
            const uint32_t bits = kDistSlots.extraBits[distSlot];
            if (bits > 0) {
                if (distSlot <= kLastDirectDistSlot) {
                    distance += in.ReadBits(bits);
                } else {
                    // High bits direct, the low four from the low-distance code.
                    if (bits > 4) distance += in.ReadBits(bits - 4) << 4;
                    if (lowDistRepeat > 0) {
                        --lowDistRepeat;
                        distance += uint32_t(lastLowDist);
                    } else {
                        const uint32_t low = DecodeSymbol(in, lowDistTable);
                        if (low == kLowDistRepeat) {
                            lowDistRepeat = kLowDistRepeat - 1;
                            distance += uint32_t(lastLowDist);
                        } else {
                            distance += low;
                            lastLowDist = int32_t(low);
                        }
                    }
                }
            }
            length += LengthAdjustment(distance);
            PushDistance(recentDistances, distance);
            lastDistance = distance;
            lastLength = length;
            pos = CopyWindowMatch(win, pos, length, distance);
            continue;
        }
        if (symbol >= kSymbolFirstShort) {  // distance 1..256
            const uint32_t slot = symbol - kSymbolFirstShort;
            const uint32_t distance =
                kShortDistBase[slot] + 1u + in.ReadBits(kShortDistExtraBits[slot]);
            PushDistance(recentDistances, distance);
            lastDistance = distance;
            lastLength = kShortMatchLength;
            pos = CopyWindowMatch(win, pos, kShortMatchLength, distance);
            continue;
        }
        if (symbol >= kSymbolFirstRecent) {  // one of the four recent distances, moved to the front
            const uint32_t index = symbol - kSymbolFirstRecent;
            const uint32_t distance = recentDistances[index];
            for (uint32_t i = index; i > 0; --i) recentDistances[i] = recentDistances[i - 1];
            recentDistances[0] = distance;
            const uint32_t slot = DecodeSymbol(in, repLenTable);
            uint32_t length = kLengthBase[slot] + kMinRecentLength;
            if (kLengthExtraBits[slot] > 0) length += in.ReadBits(kLengthExtraBits[slot]);
            lastDistance = distance;
            lastLength = length;
            // A recent distance of 0 (none yet) copies each byte onto itself.
            pos = CopyWindowMatch(win, pos, length, distance);
            continue;
        }
        if (symbol == kSymbolRepeatLast) {
            if (lastLength != 0) pos = CopyWindowMatch(win, pos, lastLength, lastDistance);
            continue;
        }
        LZ_SAVE_STATE();
        const bool goOn = symbol == kSymbolEndOfBlock ? ReadBlockEnd() : ReadFilterRecord();
        LZ_LOAD_STATE();
        if (!goOn) break;
    }
#undef LZ_SAVE_STATE
#undef LZ_LOAD_STATE
    input.Store(in);
    decodePos = pos & kWindowMask;
    FlushWindow();
}
