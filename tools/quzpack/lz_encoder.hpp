#pragma once
// The LZ encoder: packed data of method version 29 for the module's LzDecoder.
//
// Streams use the whole code set: literals, long matches (with the extra length the
// decoder adds at distances of 0x2000 and 0x40000 and more), short matches, the four
// recent distances, the repeat of the last match (258), low-distance codes with their
// repeat (16), block ends with and without new tables, table sets delta-coded against
// the previous ones where that is shorter, and codes limited to 15 bits. Matches reach
// back over the whole 4 MiB window (256 KiB at level 1), also into earlier files of a
// solid stream.
//
// Use:
//   std::vector<uint8_t> packed = EncodeLz(data, size, level, nullptr);
//       one file, decoded with solid = false.
//   LzEncoderState state;
//   for each file: packed = EncodeLz(data, size, level, &state);
//       the first call after construction (or Reset) starts a stream: decode it with
//       solid = false; every later call continues it: decode with solid = true, in the
//       same order. state.ContinuesStream() says which the next call will be.
// Every file, also an empty one, gets a stream of its own (an empty packed stream would
// make the decoder read stale input as tables). Levels: 1 fast (greedy, short chains)
// to 5 best (optimal parsing with deep search); out-of-range levels are clamped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "filter_transforms.hpp"

// What the encoder wrote, added up over the calls that are given the same record.
struct LzEncoderStats {
    uint64_t literals = 0;
    uint64_t longMatches = 0;
    uint64_t longMatchesLengthened = 0;  // at distances of 0x2000 or more
    uint64_t shortMatches = 0;
    uint64_t recentMatches[4] = {0, 0, 0, 0};
    uint64_t lastMatchRepeats = 0;  // code 258
    uint64_t lowDistRepeats = 0;    // low-distance code 16
    uint64_t tableSets = 0;
    uint64_t deltaTableSets = 0;
    uint64_t tablesKeptAcrossFiles = 0;  // solid files that began in the previous tables
    uint64_t blockEndsWithTables = 0;    // code 256 followed by a new table set
    uint64_t fileEnds = 0;
    uint64_t filterRecords = 0;
};

struct LzEncoderOptions {
    int level = 3;
    // Input bytes coded with one table set; 0 takes the level's default. Tests use small
    // values to get streams with many table sets.
    uint32_t blockBytes = 0;
    LzEncoderStats* stats = nullptr;  // optional
    // Blocks of the (already transformed) data whose inverse filter the decoder must run,
    // in file order; each gets a filter record (code 257) right before the symbol that
    // covers its first byte. Filter programs are defined once per stream and reused.
    const std::vector<FilterBlock>* filterBlocks = nullptr;
    // Told the input bytes coded so far after each block (a progress line); optional.
    std::function<void(uint64_t)> progress;
};

class LzEncoderState {
public:
    LzEncoderState();
    ~LzEncoderState();
    LzEncoderState(const LzEncoderState&) = delete;
    LzEncoderState& operator=(const LzEncoderState&) = delete;

    // The next call starts a new stream.
    void Reset();

    // True when the next call continues the stream (its file is solid).
    bool ContinuesStream() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

std::vector<uint8_t> EncodeLz(const uint8_t* data, size_t size, int level,
                              LzEncoderState* solidStateOrNull);
std::vector<uint8_t> EncodeLz(const uint8_t* data, size_t size, const LzEncoderOptions& options,
                              LzEncoderState* solidStateOrNull);

// One file coded in pieces, for files too large to hold in memory: each piece joins the
// search history (which keeps the last window, so matches reach across pieces) and the
// packed bytes come out as they are completed. The stream is a lone file's (decode with
// solid = false); no filters.
//   LzPieceEncoder encoder(level);
//   for each piece: out.Put(encoder.Encode(piece, size, isLastPiece));
// Only the last piece may be empty (a file that ends on a piece boundary).
class LzPieceEncoder {
public:
    explicit LzPieceEncoder(int level);
    ~LzPieceEncoder();
    LzPieceEncoder(const LzPieceEncoder&) = delete;
    LzPieceEncoder& operator=(const LzPieceEncoder&) = delete;

    std::vector<uint8_t> Encode(const uint8_t* data, size_t size, bool last);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
