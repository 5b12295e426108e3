#pragma once
// LzDecoder: turns the packed data of a file (method versions 29 and 36) into its
// bytes. The stream is a sequence of blocks: LZ blocks code literals and matches into
// a 4 MiB sliding window with four canonical Huffman tables; PPMd blocks code bytes
// with a context model. The decoder pulls packed bytes from a DataPipe and pushes
// decoded bytes into it, and reports nothing itself: a failure stops decoding, hands
// on what is decoded, and the pipe's CRC tells the caller.
//
// Use: construct with the pipe, InitWindow once, then per file set expectedSize and
// call DecodeFile. Memory: the window and the 32 KiB input buffer, allocated once;
// the main loop allocates nothing (only filter records do).

#include <cstdint>

#include "decompression/bit_reader.hpp"
#include "decompression/filter_set.hpp"
#include "decompression/huffman.hpp"
#include "decompression/lz_code_tables.hpp"
#include "decompression/ppm_range_decoder.hpp"

class DataPipe;
class PpmModel;

constexpr uint32_t kWindowSize = 0x400000;
constexpr uint32_t kWindowMask = kWindowSize - 1;

// Longest LZ match: length slot 27 with all extra bits (224 + 31 + 3 = 258) plus the
// two bytes a distance of 0x40000 or more adds.
constexpr uint32_t kMaxLzMatch = 260;

// The main loop hands output on while at most this many window bytes are free. A
// match of kMaxLzMatch bytes then always leaves at least one free byte, so the decode
// position can never run onto the flushed position (which would read as "nothing
// waiting" and drop a window's worth of output).
constexpr uint32_t kFlushMargin = kMaxLzMatch;

// ---- refill margins (bytes of valid input that must lie ahead of bytePos) ----
// Main loop, before every symbol. Worst symbol: main code 15 bits + length extra 5 +
// distance code 15 + distance extra 14 + low-distance code 15 = 64 bits = 8 bytes. The
// main loop's reader loads 8 bytes from at most 8 bytes ahead of the position it has
// reached (15 bytes past it), and refills at the symbol's start and before the
// low-distance code (at most 5 bytes in), so all its loads stay below start + 21.
constexpr int32_t kMainLoopMargin = 30;
constexpr int32_t kWorstSymbolBytes = 8;
constexpr int32_t kMainLoopReach = 5 + (kFastLoadBytes - 1) + kFastLoadBytes;
static_assert(kMainLoopMargin >= kMainLoopReach, "main loop margin");
static_assert(kMainLoopMargin >= kWorstSymbolBytes + kPeekLoadBytes, "main loop margin for peeks");

// Table header, once at its start: up to 7 alignment bits, 2 flag bits and 20 lengths
// of at most 8 bits (the 15,z pairs) = 169 bits, 22 bytes, then one peek.
constexpr int32_t kTableHeaderMargin = 25;
static_assert(kTableHeaderMargin >= 22 + kPeekLoadBytes - 1, "table header margin");

// Before each of the 404 lengths: one code of at most 15 bits plus 7 count bits.
constexpr int32_t kTableLengthMargin = 5;
static_assert(kTableLengthMargin * 8 >= 15 + 7 + 8, "table length margin");

// Filter record bytes: one byte per check, refilled when fewer than 2 valid bytes remain.
constexpr int32_t kFilterByteMargin = 1;

// PPMd byte fetches refill when bytePos passes this (32768 - 30).
constexpr int32_t kPackedByteRefillPos = kInputBufferSize - kMainLoopMargin;

// Overruns past the valid data (a truncated stream reads stale bytes until a refill
// finds bytePos past validEnd): every reader refills-or-stops while bytePos <= validEnd,
// so the furthest any read reaches is a table header started at validEnd (22 bytes plus
// one peek) or a main-loop symbol started there (its reach plus the symbol's bytes).
// The buffer's zero padding covers both.
constexpr int32_t kWorstOverrunBytes = 22 + kPeekLoadBytes > kWorstSymbolBytes + kMainLoopReach
                                           ? 22 + kPeekLoadBytes
                                           : kWorstSymbolBytes + kMainLoopReach;
static_assert(kInputPadding >= kWorstOverrunBytes, "input padding");

enum CodingMode : int32_t { CodingLz = 0, CodingPpm = 1 };

class LzDecoder {
public:
    explicit LzDecoder(DataPipe* pipe);
    ~LzDecoder();
    LzDecoder(const LzDecoder&) = delete;
    LzDecoder& operator=(const LzDecoder&) = delete;

    // Allocates the window (out of memory ends the program), then resets as for a
    // non-solid file.
    void InitWindow();

    // Decodes one file. Versions other than 29 and 36 do nothing; solid continues the
    // previous file's stream. Set expectedSize first.
    void DecodeFile(uint32_t methodVersion, bool solid);

    void ResetForFile(bool solid);

    // ---- input side ----
    // Pulls more packed bytes; false when the stream ran past its valid data or the
    // pipe failed. A pipe with nothing left is not a failure.
    bool RefillInput();

    // One byte for the PPMd range decoder (the reader stands on a byte boundary).
    uint8_t ReadPackedByte() {
        if (input.bytePos > kPackedByteRefillPos) RefillInput();
        // A failed refill leaves bytePos where it is; never step past the buffer.
        if (input.bytePos >= kInputBufferSize) return 0;
        return input.buffer[input.bytePos++];
    }

    // Reads a block header: a PPMd block start or the LZ table set.
    bool ReadCodeTables();

    // ---- output side ----
    void FlushWindow();
    void WriteWindowRange(uint32_t start, uint32_t end);
    void EmitBytes(const uint8_t* bytes, uint32_t count);

    // ---- fields ----
    DataPipe* pipe;
    BitReader input;
    int32_t validEnd;
    int32_t refillMark;

    int32_t ppmEscapeByte;
    bool haveTables;

    HuffmanTable mainTable;
    HuffmanTable distTable;
    HuffmanTable lowDistTable;
    HuffmanTable repLenTable;
    HuffmanTable lengthCodeTable;

    uint32_t recentDistances[4];
    uint32_t lastDistance;
    uint32_t lastLength;

    uint32_t decodePos;
    uint32_t flushedPos;

    uint8_t prevLengths[kTableLengthCount];
    int32_t codingMode;

    uint8_t* window;  // kWindowSize bytes

    int64_t expectedSize;
    int64_t writtenSize;

    int32_t lastLowDist;
    int32_t lowDistRepeat;

    // Filter programs, waiting invocations and the machine that runs them.
    FilterSet filterSet;

    // PPMd: the model (made by the first block header that asks for one, kept across
    // files) and the range decoder of the current PPMd block.
    PpmModel* ppm;
    PpmRangeDecoder<LzDecoder> ppmCoder;

private:
    void RunMainLoop();

    // Code 256. False ends the file (or the stream could not go on).
    bool ReadBlockEnd();

    // Copies a match inside the window; used outside the main loop's own copy.
    void CopyMatch(uint32_t length, uint32_t distance);

    // Filter records (code 257, PPMd escape 3) and their hand-over.
    bool ReadFilterRecord();
    bool ReadFilterRecordPpm();
    bool SetUpFilter(uint8_t first, const uint8_t* record, uint32_t length);
    void ResetFilters();

    // PPMd blocks: the block start from a header, and one step of the PPMd loop.
    bool StartPpmBlock();
    int32_t DecodePpmByte();
    bool DecodePpmStep();
};
