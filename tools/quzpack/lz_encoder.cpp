#include "lz_encoder.hpp"

#include <algorithm>

#include "bit_writer.hpp"
#include "filter_programs.hpp"
#include "filter_record.hpp"
#include "lz_block_coder.hpp"
#include "lz_lazy_parser.hpp"
#include "lz_match_finder.hpp"
#include "lz_optimal_parser.hpp"
#include "lz_table_writer.hpp"

struct LzEncoderState::Impl {
    LzMatchFinder finder;
    LzCodingState coding;
    std::vector<uint8_t> tables;  // lengths of the current table set (when coding.haveTables)
    bool started = false;
    // The decoder's filter numbers as the stream defined them: kind and last block length.
    std::vector<uint32_t> filterKinds;
    std::vector<uint32_t> filterLengths;
    uint32_t lastFilter = 0;
};

LzEncoderState::LzEncoderState() : impl(new Impl) {}
LzEncoderState::~LzEncoderState() = default;
void LzEncoderState::Reset() { impl->started = false; }
bool LzEncoderState::ContinuesStream() const { return impl->started; }

namespace {

// What each level does. Search time is spent where the cache misses of the search
// structures buy compression: the fast level searches a 256 KiB window two links deep and
// leaves long matches out of the chains; the lazy levels search hash rows (one row per
// look, no chain of misses), stop looking further once a match is long enough, and
// search shallower behind a good one; the optimal levels walk deep chains. Smaller blocks let the
// tables follow the data (a table set costs little next to what it saves on mixed input).
struct LevelParams {
    MatchSearchLimits limits;
    bool lazy;
    bool optimal;
    uint32_t optimalPasses;
    uint32_t blockBytes;
    uint32_t maxLazy;  // see LzLazyParams
    uint32_t goodLength;
    uint32_t insertLimit;
    uint32_t searchWindow;  // farthest match distance searched
    MatchIndex index;
};

constexpr uint32_t kAll = 0xFFFFFFFFu;

LevelParams ParamsFor(int level) {
    switch (std::clamp(level, 1, 5)) {
    case 1:
        return {{2, 32}, false, false, 0, 1u << 18, kAll, kAll, 16, 1u << 18, MatchIndex::Chains};
    case 2:
        return {{16, 64, 8}, true, false, 0, 1u << 18, 32, 8, 64, 0x400000, MatchIndex::Rows};
    case 3:
        return {{48, 128, 16}, true, false, 0, 1u << 18, 64, 16, kAll, 0x400000, MatchIndex::Rows};
    case 4:
        return {{48, 64}, false, true, 1, 1u << 19, kAll, kAll, kAll, 0x400000, MatchIndex::Chains};
    default:
        return {{128, 128}, false, true, 2,        1u << 19,
                kAll,       kAll,  kAll, 0x400000, MatchIndex::Chains};
    }
}

// Bits of code 256 followed by the "new tables" bit, in the current tables.
uint64_t SwitchBits(const std::vector<uint8_t>& tables) {
    return uint64_t(tables[lzformat::kEndOfBlock]) + 1;
}

class FileEncoder {
public:
    FileEncoder(LzEncoderState::Impl& state, const LevelParams& params, bool solid,
                bool streamGoesOn, LzEncoderStats* stats,
                const std::vector<FilterBlock>* filterBlocks,
                const std::function<void(uint64_t)>& progress)
        : state_(state),
          params_(params),
          solid_(solid),
          streamGoesOn_(streamGoesOn),
          stats_(stats != nullptr ? *stats : ignored_),
          filterBlocks_(filterBlocks),
          progress_(progress),
          // The decoder reads tables at the start of a file unless a solid file finds some.
          headerDue_(!solid || !state.coding.haveTables) {}

    std::vector<uint8_t> Encode(const uint8_t* data, size_t size) {
        return EncodePiece(data, size, true);
    }

    // The next piece of the file (the whole file when `last` comes with the first call);
    // returns the packed bytes completed so far. Only the last piece may be empty.
    std::vector<uint8_t> EncodePiece(const uint8_t* data, size_t size, bool last) {
        const uint32_t start = state_.finder.Append(data, size);
        const uint32_t end = start + uint32_t(size);
        uint32_t pos = start;
        // One token and one symbol per byte at most (plus the filter records): the buffers
        // are sized once and reused by every block.
        const size_t most = size < params_.blockBytes ? size : params_.blockBytes;
        tokens_.reserve(most);
        symbols_.reserve(most + 1);
        out_.Reserve(most / 2);
        do {
            const uint32_t chunkEnd =
                end - pos > params_.blockBytes ? pos + params_.blockBytes : end;
            tokens_.clear();
            Parse(pos, chunkEnd, tokens_);
            symbols_.clear();
            SymbolizeTokens(tokens_, state_.coding, symbols_);
            InsertFilterRecords(tokens_, pos - start, symbols_);
            WriteBlock(symbols_, first_ && !headerDue_, last && chunkEnd == end);
            first_ = false;
            headerDue_ = true;
            pos = chunkEnd;
            if (progress_) progress_(pos - start);
        } while (pos < end);
        return last ? out_.Finish() : out_.TakeBytes();
    }

private:
    // Puts a record before the symbol that covers each filter block's first byte; the
    // record's start offset is the distance from that symbol's first byte. The places are
    // found first, then the symbols move up in place from the back: a block is never
    // copied to another vector.
    void InsertFilterRecords(const std::vector<LzToken>& tokens, uint32_t fileOffset,
                             std::vector<CodedSymbol>& symbols) {
        if (filterBlocks_ == nullptr || nextBlock_ >= filterBlocks_->size()) return;
        recordPlaces_.clear();
        for (size_t k = 0; k < tokens.size() && nextBlock_ < filterBlocks_->size(); ++k) {
            const uint32_t length = tokens[k].length == 0 ? 1 : tokens[k].length;
            while (nextBlock_ < filterBlocks_->size() &&
                   (*filterBlocks_)[nextBlock_].fileOffset < fileOffset + length) {
                const FilterBlock& block = (*filterBlocks_)[nextBlock_++];
                records_.push_back(FilterRecordFor(block, block.fileOffset - fileOffset));
                recordPlaces_.push_back(k);
                stats_.filterRecords++;
            }
            fileOffset += length;
        }
        if (recordPlaces_.empty()) return;
        size_t from = symbols.size();
        symbols.resize(symbols.size() + recordPlaces_.size());
        size_t to = symbols.size();
        uint32_t record = uint32_t(records_.size());
        for (size_t p = recordPlaces_.size(); p-- > 0;) {
            while (from > recordPlaces_[p]) symbols[--to] = symbols[--from];
            symbols[--to] = FilterRecordSymbol(--record);
        }
    }

    std::vector<uint8_t> FilterRecordFor(const FilterBlock& block, uint32_t startOffset) {
        LzEncoderState::Impl& s = state_;
        uint32_t number = 0;
        while (number < s.filterKinds.size() && s.filterKinds[number] != block.kind) ++number;
        const bool isNew = number == s.filterKinds.size();
        FilterRecordFields f;
        if (isNew) {
            f.code = filterprograms::StandardProgramCode(block.kind);
            s.filterKinds.push_back(block.kind);
            s.filterLengths.push_back(0);
        }
        f.explicitNumber = isNew || number != s.lastFilter;
        f.numberCode = number + 1;
        f.startOffset = startOffset;
        f.explicitLength = isNew || s.filterLengths[number] != block.length;
        f.blockLength = block.length;
        // Registers left out start at 0.
        f.registers[0] = block.r0;
        f.registers[1] = block.r1;
        f.registerMask = (block.r0 != 0 ? 1u : 0u) | (block.r1 != 0 ? 2u : 0u);
        s.lastFilter = number;
        s.filterLengths[number] = block.length;
        return EncodeFilterRecord(f);
    }

    void Parse(uint32_t from, uint32_t to, std::vector<LzToken>& tokens) {
        if (params_.optimal) {
            LzOptimalParams optimal{params_.limits, params_.optimalPasses};
            ParseOptimal(state_.finder, from, to, state_.coding, optimal, state_.tables, tokens);
        } else {
            ParseLazy(state_.finder, from, to, state_.coding,
                      LzLazyParams{params_.limits, params_.lazy, params_.maxLazy,
                                   params_.goodLength, params_.insertLimit},
                      tokens);
        }
    }

    // One block: optionally the switch to new tables, the table set, the symbols and the
    // block end. `mayReuse`: the decoder already holds tables (a solid file's start).
    // The symbols' low-distance codes are assigned here (for new tables, or for the
    // ones kept), in place.
    void WriteBlock(std::vector<CodedSymbol>& symbols, bool mayReuse, bool lastBlock) {
        LzCodingState& coding = state_.coding;

        // New tables reset the low-distance state before the block's first symbol.
        std::vector<CodedSymbol>& fresh = symbols;
        int32_t freshLast = 0;
        int32_t freshRepeat = 0;
        AssignLowDistCodes(fresh, freshLast, freshRepeat);
        fresh.push_back(BlockEndSymbol());
        const std::vector<uint8_t> freshTables = TableLengthsFor(CountFrequencies(fresh));

        if (mayReuse) {
            // Assigning again from another state gives what the symbols would have had
            // from the start: the codes depend only on which symbols need one and their
            // low bits. Rare (a solid file's start), so a copy is fine.
            std::vector<CodedSymbol> reused(fresh.begin(), fresh.end() - 1);
            int32_t reusedLast = coding.lastLowDist;
            int32_t reusedRepeat = coding.lowDistRepeat;
            AssignLowDistCodes(reused, reusedLast, reusedRepeat);
            reused.push_back(BlockEndSymbol());
            const uint64_t reuseBits = CodedBits(reused, state_.tables);
            const uint64_t freshBits = SwitchBits(state_.tables) + 7 +
                                       TableSetBits(freshTables, coding.prevLengths) +
                                       CodedBits(fresh, freshTables);
            if (reuseBits <= freshBits) {
                coding.lastLowDist = reusedLast;
                coding.lowDistRepeat = reusedRepeat;
                reused.pop_back();
                Count(reused);
                stats_.tablesKeptAcrossFiles++;
                WriteSymbols(out_, reused, state_.tables, &records_);
                WriteBlockEnd(state_.tables, lastBlock);
                return;
            }
            // Leave the old tables at once: code 256 with "new tables follow".
            WriteSymbols(out_, {BlockEndSymbol()}, state_.tables);
            out_.WriteBits(1, 1);
            stats_.blockEndsWithTables++;
        }
        stats_.tableSets++;
        if (WriteTableSet(out_, freshTables, coding.prevLengths)) stats_.deltaTableSets++;
        coding.prevLengths = freshTables;
        state_.tables = freshTables;
        coding.lastLowDist = freshLast;
        coding.lowDistRepeat = freshRepeat;
        fresh.pop_back();
        Count(fresh);
        WriteSymbols(out_, fresh, freshTables, &records_);
        WriteBlockEnd(freshTables, lastBlock);
    }

    // Code 256 and its control bits: "1" more tables follow in this file; "0 x" the file
    // ends, x = 1 when the next file must read new tables. A stream that goes on keeps
    // its tables (the next file decides whether to switch); a lone file sets x.
    void WriteBlockEnd(const std::vector<uint8_t>& tables, bool lastBlock) {
        WriteSymbols(out_, {BlockEndSymbol()}, tables);
        if (!lastBlock) {
            out_.WriteBits(1, 1);
            stats_.blockEndsWithTables++;
            return;
        }
        stats_.fileEnds++;
        out_.WriteBits(0, 1);
        out_.WriteBits(streamGoesOn_ ? 0 : 1, 1);
        state_.coding.haveTables = streamGoesOn_;
    }

    void Count(const std::vector<CodedSymbol>& symbols) {
        for (const CodedSymbol& s : symbols) {
            if (s.main < 256) {
                stats_.literals++;
            } else if (s.main == lzformat::kEndOfBlock || s.main == lzformat::kFilterRecord) {
                continue;  // counted where they are written
            } else if (s.main == lzformat::kRepeatLast) {
                stats_.lastMatchRepeats++;
            } else if (s.main < lzformat::kFirstShort) {
                stats_.recentMatches[s.main - lzformat::kFirstRecent]++;
            } else if (s.main < lzformat::kFirstLong) {
                stats_.shortMatches++;
            } else {
                stats_.longMatches++;
                if (s.adjustment > 0) stats_.longMatchesLengthened++;
            }
            if (s.low == int8_t(lzformat::kLowDistRepeat)) stats_.lowDistRepeats++;
        }
    }

    LzEncoderState::Impl& state_;
    const LevelParams params_;
    const bool solid_;
    const bool streamGoesOn_;
    LzEncoderStats ignored_;
    LzEncoderStats& stats_;
    const std::vector<FilterBlock>* filterBlocks_;
    const std::function<void(uint64_t)>& progress_;
    size_t nextBlock_ = 0;
    std::vector<std::vector<uint8_t>> records_;
    std::vector<LzToken> tokens_;       // the block being coded, parsed
    std::vector<CodedSymbol> symbols_;  // and as symbols
    std::vector<size_t> recordPlaces_;  // the symbols a block's filter records go before
    BitWriter out_;
    bool headerDue_;
    bool first_ = true;
};

}  // namespace

std::vector<uint8_t> EncodeLz(const uint8_t* data, size_t size, const LzEncoderOptions& options,
                              LzEncoderState* solidStateOrNull) {
    LevelParams params = ParamsFor(options.level);
    if (options.blockBytes != 0) params.blockBytes = options.blockBytes;

    std::unique_ptr<LzEncoderState> lone;
    LzEncoderState* state = solidStateOrNull;
    if (state == nullptr) {
        lone.reset(new LzEncoderState);
        state = lone.get();
    }
    LzEncoderState::Impl& impl = *state->impl;
    const bool solid = impl.started;
    if (!solid) {
        // A non-solid start: the decoder forgets distances, tables and their delta base.
        const uint32_t hint =
            solidStateOrNull != nullptr ? 0x400000u : uint32_t(std::min<size_t>(size, 0x400000));
        impl.finder.Reset(std::min(hint, params.searchWindow), params.index);
        impl.coding = LzCodingState();
        impl.tables.clear();
        impl.filterKinds.clear();  // the decoder forgets its filters too
        impl.filterLengths.clear();
        impl.lastFilter = 0;
        impl.started = true;
    }
    FileEncoder encoder(impl, params, solid, solidStateOrNull != nullptr, options.stats,
                        options.filterBlocks, options.progress);
    return encoder.Encode(data, size);
}

std::vector<uint8_t> EncodeLz(const uint8_t* data, size_t size, int level,
                              LzEncoderState* solidStateOrNull) {
    LzEncoderOptions options;
    options.level = level;
    return EncodeLz(data, size, options, solidStateOrNull);
}

struct LzPieceEncoder::Impl {
    explicit Impl(int level)
        : params(ParamsFor(level)),
          encoder(Start(state, params), params, false, false, nullptr, nullptr, noProgress) {}

    // A new lone stream whose history spans the level's whole search window.
    static LzEncoderState::Impl& Start(LzEncoderState& state, const LevelParams& params) {
        state.impl->finder.Reset(params.searchWindow, params.index);
        state.impl->started = true;
        return *state.impl;
    }

    LzEncoderState state;
    const LevelParams params;
    const std::function<void(uint64_t)> noProgress;  // the caller reports per piece
    FileEncoder encoder;
};

LzPieceEncoder::LzPieceEncoder(int level) : impl_(new Impl(level)) {}
LzPieceEncoder::~LzPieceEncoder() = default;

std::vector<uint8_t> LzPieceEncoder::Encode(const uint8_t* data, size_t size, bool last) {
    return impl_->encoder.EncodePiece(data, size, last);
}
