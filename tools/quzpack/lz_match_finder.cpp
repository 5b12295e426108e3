#include "lz_match_finder.hpp"

#include <algorithm>
#include <cstring>

#include "lz_format.hpp"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kWindow = lzformat::kWindowSize;
constexpr uint32_t kHash3Bits = 16;
// Slide once the buffer holds this much: keep between one and two windows of history.
constexpr uint32_t kSlideAt = 16 * kWindow;

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint32_t Hash3(const uint8_t* p) {
    return ((uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) * 2654435761u) >> (32 - kHash3Bits);
}

inline uint32_t Hash4(const uint8_t* p, uint32_t bits) {
    return (Load32(p) * 2654435761u) >> (32 - bits);
}

inline uint32_t Hash8(const uint8_t* p, uint32_t bits) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return uint32_t((v * 0xCF1BBCDCB7A56463ull) >> (64 - bits));
}

// Rows keep the nearest 4-byte match in a small table of their own.
constexpr uint32_t kNear4Bits = 16;
// Histories of this many positions (lone files over 2 MiB, solid streams) are searched by
// rows when the level asks for them. Below, the chains' tables stay in the processor's
// cache, where walking them costs little and, deep enough, finds more than a row of the
// latest 16 (about 0.5% smaller archives of files from 256 KiB to 2 MiB).
constexpr uint32_t kRowsFrom = kWindow;

inline uint32_t Key2(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// Shortest length a match at this distance must have to be codable.
inline uint32_t MinLength(uint32_t distance) {
    if (distance <= 256) return 2;
    return lzformat::kMinLongLength + lzformat::LengthAdjustment(distance);
}

}  // namespace

// Small tables until Reset sizes them for the input.
LzMatchFinder::LzMatchFinder() { Reset(0); }

void LzMatchFinder::Reset(uint32_t historyHint, MatchIndex index) {
    uint32_t slots = 1u << 16;
    while (slots < historyHint && slots < kWindow) slots <<= 1;
    chainMask_ = slots - 1;
    hash4Bits_ = 16;
    while ((1u << hash4Bits_) < slots / 4 && hash4Bits_ < 20) ++hash4Bits_;
    buffer_.clear();
    head2_.assign(1u << 16, kNone);
    head3_.assign(1u << kHash3Bits, kNone);
    index_ =
        index == MatchIndex::Rows && slots >= kRowsFrom ? MatchIndex::Rows : MatchIndex::Chains;
    if (index_ == MatchIndex::Chains) {
        head4_.Assign(1u << hash4Bits_, kNone);
        chain_.Assign(slots, kNone);
        rows_.Reset(0);
    } else {
        head4_.Assign(1u << kNear4Bits, kNone);
        chain_.Assign(0, kNone);
        rows_.Reset(slots);
        rowHashBits_ = rows_.HashBits();
    }
}

uint32_t LzMatchFinder::Append(const uint8_t* data, size_t size) {
    if (buffer_.size() + size > kSlideAt) Slide();
    const uint32_t start = uint32_t(buffer_.size());
    buffer_.insert(buffer_.end(), data, data + size);
    // Room for the 8-byte loads of MatchLength past the end.
    buffer_.reserve(buffer_.size() + 8);
    return start;
}

void LzMatchFinder::Slide() {
    // Drop whole windows so that pos & chainMask_ is unchanged for the kept positions.
    const uint32_t keepFrom = buffer_.size() > kWindow ? uint32_t(buffer_.size()) - kWindow : 0;
    const uint32_t shift = keepFrom & ~(kWindow - 1);
    if (shift == 0) return;
    buffer_.erase(buffer_.begin(), buffer_.begin() + shift);
    auto rebase = [shift](uint32_t& pos) {
        pos = (pos == kNone || pos < shift) ? kNone : pos - shift;
    };
    for (uint32_t& pos : head2_) rebase(pos);
    for (uint32_t& pos : head3_) rebase(pos);
    for (uint32_t& pos : head4_) rebase(pos);
    for (uint32_t& pos : chain_) rebase(pos);
    rows_.Rebase(shift);
}

inline void LzMatchFinder::PrefetchNext(const uint8_t* p, uint32_t left) const {
    if (index_ == MatchIndex::Rows) {
        if (left >= 9) rows_.Prefetch(Hash8(p + 1, rowHashBits_));
    } else if (left >= 5) {
        __builtin_prefetch(&head4_[Hash4(p + 1, hash4Bits_)]);
    }
}

void LzMatchFinder::Insert(uint32_t pos) {
    const uint8_t* p = buffer_.data() + pos;
    const uint32_t left = uint32_t(buffer_.size()) - pos;
    PrefetchNext(p, left);
    if (left >= 2) head2_[Key2(p)] = pos;
    if (left >= 3) head3_[Hash3(p)] = pos;
    if (index_ == MatchIndex::Rows) {
        if (left >= 4) head4_[Hash4(p, kNear4Bits)] = pos;
        if (left >= 8) rows_.Insert(Hash8(p, rowHashBits_), pos);
    } else if (left >= 4) {
        const uint32_t h = Hash4(p, hash4Bits_);
        chain_[pos & chainMask_] = head4_[h];
        head4_[h] = pos;
    }
}

void LzMatchFinder::Skip(uint32_t pos) { Insert(pos); }

uint32_t LzMatchFinder::MatchLength(uint32_t pos, uint32_t distance, uint32_t maxLength) const {
    const uint8_t* a = buffer_.data() + pos;
    const uint8_t* b = a - distance;
    uint32_t length = 0;
    while (length + 8 <= maxLength) {
        uint64_t x, y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) return length + uint32_t(__builtin_ctzll(x ^ y) >> 3);
        length += 8;
    }
    while (length < maxLength && a[length] == b[length]) ++length;
    return length;
}

uint32_t LzMatchFinder::FindMatches(uint32_t pos, const MatchSearchLimits& limits, LzMatch* out) {
    const uint32_t size = uint32_t(buffer_.size());
    uint32_t maxLength = size - pos;
    if (maxLength > lzformat::kMaxMatch) maxLength = lzformat::kMaxMatch;
    uint32_t count = 0;
    if (maxLength < 2) {
        Insert(pos);
        return 0;
    }
    const uint8_t* p = buffer_.data() + pos;
    uint32_t best = 1;
    auto consider = [&](uint32_t candidate) {
        if (candidate == kNone || candidate >= pos) return false;
        const uint32_t distance = pos - candidate;
        if (distance > chainMask_ + 1) return false;
        const uint32_t length = MatchLength(pos, distance, maxLength);
        if (length > best && length >= MinLength(distance)) {
            // Lengths only grow, so a longer match replaces none of the listed ones.
            best = length;
            out[count++] = LzMatch{length, distance};
            return length >= limits.niceLength || length == maxLength;
        }
        return false;
    };

    // The next position is searched or skipped right after this one: start loading its
    // hash slot now.
    PrefetchNext(p, maxLength);
    const uint32_t key2 = Key2(p);
    bool done = consider(head2_[key2]);
    head2_[key2] = pos;
    if (maxLength < 3) return count;
    const uint32_t key3 = Hash3(p);
    if (!done) done = consider(head3_[key3]);
    head3_[key3] = pos;
    if (maxLength < 4) return count;
    if (index_ == MatchIndex::Rows) {
        const uint32_t near = Hash4(p, kNear4Bits);
        if (!done) done = consider(head4_[near]);
        head4_[near] = pos;
        if (maxLength < 8) return count;
        const uint32_t hash = Hash8(p, rowHashBits_);
        uint32_t candidates[HashRows::kWays];
        const uint32_t found = done ? 0 : rows_.Find(hash, limits.rowDepth, candidates);
        // Start every candidate's load before the first comparison waits for one.
        for (uint32_t i = 0; i < found; ++i) __builtin_prefetch(&buffer_[candidates[i]]);
        for (uint32_t i = 0; i < found && count < kMaxMatchesPerPosition; ++i) {
            const uint32_t candidate = candidates[i];
            if (candidate >= pos || pos - candidate > chainMask_ + 1) continue;
            if (p[best] == buffer_[candidate + best] && consider(candidate)) break;
        }
        rows_.Insert(hash, pos);
        return count;
    }
    const uint32_t key4 = Hash4(p, hash4Bits_);
    const uint32_t first = head4_[key4];
    uint32_t candidate = first;
    for (uint32_t depth = 0;
         !done && depth < limits.chainDepth && candidate != kNone && count < kMaxMatchesPerPosition;
         ++depth) {
        if (candidate >= pos || pos - candidate > chainMask_ + 1) break;
        // The next link is loaded before this candidate's bytes so that the two cache
        // misses overlap.
        const uint32_t next = chain_[candidate & chainMask_];
        // Cheap filter: the byte that would make the match longer must agree.
        if (p[best] == buffer_[candidate + best] && consider(candidate)) break;
        candidate = next;
    }
    chain_[pos & chainMask_] = first;
    head4_[key4] = pos;
    return count;
}
